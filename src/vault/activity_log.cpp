/*
 * Appends sealed entries to a hash-chained log and, on reading, walks the same chain to report
 * where it breaks. An append takes the process-wide lock, loads the public audit key, seals the
 * entry, then reads the log's tail to link the new line to the last one. Reading splits the text
 * into lines and passes each non-blank one to a single `Checker`, which carries the expected hash
 * and number from line to line, so lines must reach it in file order.
 */
#include "vault/activity_log.hpp"

#include <mutex>

#include "shared/files.hpp"
#include "shared/text.hpp"
#include "vault/crypto.hpp"
#include "vault/json_numbers.hpp"
#include "vault/keys.hpp"
#include "vault/log_file.hpp"
#include "vault/rights.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace {

// Stands in for the previous line's hash on the first entry; writer and `Checker` must start from
// the same value, or the first line would be reported.
const std::string zero_hash(64, '0');

// One append at a time in this process: two appends that read the same last line would both
// take the same seq and break the chain.
std::mutex& append_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Gives nothing for text that failed to parse as well, because a discarded value is not an object.
std::optional<std::uint64_t> seq_of(const Json& line) {
    if (!line.is_object()) return std::nullopt;
    const auto it = line.find("seq");
    if (it == line.end() || !is_non_negative_integer(*it)) return std::nullopt;
    return it->get<std::uint64_t>();
}

Result<Bytes> audit_public_key(const std::filesystem::path& folder) {
    auto vault = load_vault(folder);
    if (!vault) return vault.error();
    // A vault without "public" is looked up in this empty object, so the end iterator is never
    // dereferenced.
    const Json empty = Json::object();
    const auto found = vault->find("public");
    return decode_public_key(json::json_get_str(found == vault->end() ? empty : *found, "audit"));
}

// With no last line this gives seq 1 and the zero hash; after a line with seq 7 it gives seq 8 and
// the hash of that line's text as it stands, not of its re-serialised JSON.
std::string next_line(const LogTail& tail, const std::string& box) {
    std::string prev = zero_hash;
    std::uint64_t seq = 1;
    if (tail.last_line) {
        prev = sha256_hex(*tail.last_line);
        if (auto last = seq_of(Json::parse(*tail.last_line, nullptr, false))) seq = *last + 1;
    }
    return json::dump_compact(Json{{"box", box}, {"prev", prev}, {"seq", seq}});
}

}  // namespace

std::filesystem::path audit_log_path(const std::filesystem::path& folder) { return folder / "log" / "audit.log"; }

Result<void> append_audit_line(const std::filesystem::path& folder, const Json& user, std::string_view action,
                               std::string_view target, const Json& detail, const Clock& clock) {
    std::lock_guard serial(append_mutex());
    auto audit = audit_public_key(folder);
    if (!audit) return audit.error();
    const Json entry{{"action", action}, {"detail", detail}, {"t", clock.unix_now()}, {"target", target}, {"user", user}};
    const std::string box = base64_encode(box_seal(*audit, as_view(json::dump_compact(entry))));

    const std::filesystem::path path = audit_log_path(folder);
    if (auto made = files::make_folders(path.parent_path()); !made)
        return fail("Could not write the log: " + files::error_text(made.error()));
    const auto tail = read_log_tail(path);
    if (!tail) return fail("Could not write the log: " + tail.error().message);
    // A line cut short by a crash stays a line of its own instead of swallowing this one.
    std::string line = tail->ends_with_line_end ? "" : "\n";
    // The line end is added after hashing and stays outside the chain: the reader also hashes each
    // line without it.
    line += next_line(*tail, box) + "\n";
    if (auto appended = append_to_log(path, line); !appended)
        return fail("Could not write the log: " + appended.error().message);
    return {};
}

Result<void> log_activity(const std::filesystem::path& folder, const SignInState& state, std::string_view action,
                          std::string_view target, const Json& detail, const Clock& clock) {
    return append_audit_line(folder, signin_user(state), action, target, detail, clock);
}

namespace {

struct Checker {
    const SignInState& state;
    Json entries = Json::array();
    Json problems = Json::array();
    std::string expected_prev = zero_hash;
    std::uint64_t last_seq = 0;

    void problem(std::size_t line_number, std::optional<std::uint64_t> seq, std::string_view text) {
        Json p{{"line", line_number}, {"problem", text}};
        if (seq) p["seq"] = *seq;
        problems.push_back(std::move(p));
    }

    // Tries the current audit key first, then the earlier ones, so entries sealed before a key
    // change still open. The first key that opens the box decides: content that is neither an
    // object nor null makes the entry unreadable without trying further keys.
    std::optional<Json> open_box(const Json& line) const {
        auto box = vault_base64_decode(json::json_get_str(line, "box"));
        if (!box) return std::nullopt;
        std::vector<const BoxKeyPair*> keys;
        if (state.audit) keys.push_back(&*state.audit);
        for (const BoxKeyPair& earlier : state.earlier_audit) keys.push_back(&earlier);
        for (const BoxKeyPair* key : keys) {
            auto content = box_open(*key, *box);
            if (!content) continue;
            Json entry = Json::parse(content->text(), nullptr, false);
            if (entry.is_discarded() || !(entry.is_object() || entry.is_null())) return std::nullopt;
            // Null becomes an empty object so that the caller can set "seq" on it.
            return entry.is_null() ? Json::object() : entry;
        }
        return std::nullopt;
    }

    // With `last_seq` 4, seq 5 has its "prev" compared, seq 3 is out of order, and seq 8 reports
    // entries 5 to 7 missing. "prev" is compared only for the expected number, since after a gap
    // the line before is not the one it names. A line with a chain problem still has its box
    // opened and listed.
    void check_line(std::size_t number, std::string_view text) {
        const Json line = Json::parse(text, nullptr, false);
        if (line.is_discarded()) {
            problem(number, std::nullopt, msg::line_damaged);
            // The damaged line keeps its place in the chain: after seq 4 it counts as 5, so the
            // next line is expected to be 6.
            expected_prev = sha256_hex(text);
            ++last_seq;
            return;
        }
        // Numbering starts at 1, so 0 marks a missing or invalid seq and falls into the
        // out-of-order case.
        const std::uint64_t seq = seq_of(line).value_or(0);
        const std::uint64_t expected = last_seq + 1;
        if (seq == expected) {
            if (json::json_get_str(line, "prev") != expected_prev) problem(number, seq, msg::entry_before_changed);
        } else if (seq < expected) {
            problem(number, seq, msg::entries_out_of_order);
        } else {
            problem(number, seq, "Entries " + std::to_string(expected) + " to " + std::to_string(seq - 1) + " are missing.");
        }
        expected_prev = sha256_hex(text);
        if (auto entry = open_box(line)) {
            (*entry)["seq"] = seq;
            entries.push_back(std::move(*entry));
        } else {
            problem(number, seq, msg::entry_unreadable);
        }
        // Later lines are measured from this one, so a gap is reported once: 4, 8, 9 gives a
        // problem at 8 only.
        last_seq = seq;
    }
};

}  // namespace

Json read_activity_log(const std::filesystem::path& folder, const SignInState& state) {
    auto content = files::read_all_text(audit_log_path(folder));
    // Invalid sequences are replaced line by line rather than dropping the whole text: a single
    // edited byte must show up as a damaged entry, never as an empty log that checks out.
    std::string text = content ? text::to_valid_utf8(*content) : std::string();
    Checker checker{state};
    std::size_t number = 0, begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        const bool has_line_end = end != std::string::npos;
        if (!has_line_end) end = text.size();
        std::string_view line(text.data() + begin, end - begin);
        if (has_line_end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are counted but not checked, so reported numbers match the lines of the
        // file.
        ++number;
        if (!text::trim_unicode_space(line).empty()) checker.check_line(number, line);
        begin = end + 1;
    }
    // Taken before `problems` is moved into the answer, after which it could no longer tell.
    const bool ok = checker.problems.empty();
    return Json{{"entries", std::move(checker.entries)}, {"ok", ok}, {"problems", std::move(checker.problems)}};
}

}  // namespace tarnwick::vault
