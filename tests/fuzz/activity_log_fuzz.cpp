// The activity log as it lies on disk: the tail reader that chains the next entry, and the reader
// that checks the chain and opens each box with the fixed audit key of the seeds. Then one entry
// is appended: a log that checked out before must still check out after it, and any log must
// end with the entry just added.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "shared/clock.hpp"
#include "shared/json.hpp"
#include "shared/text.hpp"
#include "vault/activity_log.hpp"
#include "vault/log_file.hpp"
#include "vault/signin_state.hpp"

using namespace tarnwick;
using namespace tarnwick::vault;

namespace {

struct FixedClock : Clock {
    std::uint64_t unix_now() const override { return 1790000000; }
};

const SignInState& admin() {
    static const SignInState state = [] {
        SignInState s;
        s.id = "p-admin";
        s.name = "Ann";
        s.role = "admin";
        s.audit = box_key_pair_from_secret(fuzz::fixed_bytes(fuzz::audit_secret_fill));
        return s;
    }();
    return state;
}

std::string vault_json_text() {
    return json::dump_compact(Json{{"format", "tarnwick-vault"},
                                   {"version", 1},
                                   {"public", Json{{"audit", base64_encode(admin().audit->public_key)}}}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::fs::path folder = fuzz::scratch_folder() / "folder";
    static const bool made = [&] {
        fuzz::write_file(folder / "vault.json", vault_json_text());
        return true;
    }();
    (void)made;
    const fuzz::fs::path log = audit_log_path(folder);
    fuzz::write_file(log, fuzz::as_text(data, size));

    const auto tail = read_log_tail(log);
    fuzz::check(tail.ok(), "a readable log could not be read from its end");
    if (size > 0) fuzz::check(tail->ends_with_line_end == (data[size - 1] == '\n'), "the tail misreads the last byte");

    const Json before = read_activity_log(folder, admin());
    fuzz::check(before.at("ok").get<bool>() == before.at("problems").empty(), "ok disagrees with the problems");

    const FixedClock clock;
    auto appended = append_audit_line(folder, Json{{"id", "p-admin"}, {"name", "Ann"}}, "fuzz", "target", Json(), clock);
    fuzz::check(appended.ok(), "an append to a writable log failed");
    // A log that is not UTF-8 reads as empty however much is appended to it.
    if (!text::is_valid_utf8(fuzz::as_text(data, size))) return 0;
    const Json after = read_activity_log(folder, admin());
    const auto& entries = after.at("entries");
    fuzz::check(!entries.empty() && entries.back().value("action", "") == "fuzz", "the appended entry is not the last one read");
    if (before.at("ok").get<bool>()) fuzz::check(after.at("ok").get<bool>(), "an append broke a log that checked out");
    return 0;
}
