/*
 * Answers the page's media calls by running one function of src/media on the library of the
 * current data folder. Arguments are read first, outside any lock; with_library then supplies the
 * folder and the signed-in person, and in a protected folder holds the sign-in lock while the
 * function runs. Adding, updating and deleting go through changing, which also takes the media
 * lock, and through answer_change, which logs the activity after both locks are gone.
 */
#include "main/media_commands.hpp"

#include <functional>
#include <mutex>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "media/media_commands.hpp"
#include "media/media_lock.hpp"
#include "vault/folder_state.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using media::MediaChange;
using media::MediaContext;
using webview::Call;
using webview::Json;

namespace {

// A body gets the folder and the person, null in a plain folder, and must not keep either: the
// person belongs to the lock that with_library lets go of on return.
template <class T>
using Body = std::function<Result<T>(const MediaContext&)>;

// The library of the current data folder as the person signed in sees it: in a protected folder
// under the sign-in lock, held until the body is done; in a plain folder without a lock.
// A body that writes is not run with keys another copy replaced.
enum class Writes { no, yes };

template <class T>
Result<T> with_library(const Body<T>& body, Writes writes = Writes::no) {
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return body(MediaContext{folder, nullptr});
    auto access = lock_sign_in();
    Json vault_json;
    const vault::SignInState* state = access.person_in(folder, vault_json);
    if (!state) return fail(std::string(msg::locked));
    // Checked before the body and under the same lock, so that nothing is written with old keys; a
    // read skips the check and relies on the error path below.
    if (writes == Writes::yes)
        if (auto current = keys_still_current(access, vault_json, *state); !current) return current.error();
    auto done = body(MediaContext{folder, state});
    // A body may fail because another copy replaced the keys; keys_replaced_or gets the chance to
    // answer that instead of the body's own error.
    if (!done) return fail(keys_replaced_or(access, folder, done.error()));
    return done;
}

// A change of the library: the media lock is taken after the sign-in lock.
Result<MediaChange> changing(const Body<MediaChange>& body) {
    return with_library<MediaChange>([&](const MediaContext& context) {
        // Taken inside the body, so the order is sign-in lock first, media lock second; taking
        // them the other way round elsewhere could leave two threads waiting for each other.
        std::lock_guard hold(media::media_lock());
        return body(context);
    }, Writes::yes);
}

// The entry goes through its own holding of the sign-in lock: the command's has ended.
Answer answer_change(Result<MediaChange> done) {
    if (!done) return error_answer(done.error());
    if (const auto& activity = done->activity)
        log_activity_if_unlocked(activity->action, activity->target, activity->detail);
    return Answer::of_json(std::move(done->answer));
}

Answer answer_bytes(Result<vault::Bytes> bytes) {
    if (!bytes) return error_answer(bytes.error());
    return Answer::of_bytes(std::move(*bytes));
}

// The page's MediaAddInfo: percent-encoded JSON; anything but an object counts as {}.
Json add_info(const Call& call) {
    const auto text = header_value(call.headers, "x-info");
    if (!text) return Json::object();
    // Parsing without exceptions: broken text gives a discarded value, which is not an object.
    Json info = Json::parse(*text, nullptr, false);
    return info.is_object() ? info : Json::object();
}

}  // namespace

Answer cmd_media_list(const Call&) {
    auto answer = with_library<Json>(media::media_list_answer);
    if (!answer) return error_answer(answer.error());
    return Answer::of_json(std::move(*answer));
}

Answer cmd_media_read(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    // The id is captured by reference, which holds because the body has run by the time
    // with_library returns.
    return answer_bytes(with_library<vault::Bytes>(
        [&](const MediaContext& context) { return media::media_read_by_id(context, *id); }));
}

Answer cmd_media_thumb(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    return answer_bytes(with_library<vault::Bytes>(
        [&](const MediaContext& context) { return media::media_thumb_read(context, *id); }));
}

Answer cmd_media_thumb_put(const Call& call) {
    auto body = expect_raw_body(call.payload);
    if (!body) return error_answer(body.error());
    const std::string id = header_value(call.headers, "x-id").value_or("");
    auto stored = with_library<bool>([&](const MediaContext& context) -> Result<bool> {
        // The body must return a value for with_library to carry, so true only means stored; the
        // command answers null.
        if (auto done = media::media_thumb_store(context, id, *body); !done) return done.error();
        return true;
    }, Writes::yes);
    if (!stored) return error_answer(stored.error());
    return Answer::null();
}

Answer cmd_media_add(const Call& call) {
    auto body = expect_raw_body(call.payload);
    if (!body) return error_answer(body.error());
    const Json info = add_info(call);
    const std::string day = header_value(call.headers, "x-day").value_or("");
    // The time is read before the locks are waited for, so it is the time of the request and not
    // of the write.
    const std::uint64_t now = services().clock->unix_now();
    return answer_change(changing([&](const MediaContext& context) {
        return media::media_add_record(context, *body, info, day, now);
    }));
}

Answer cmd_media_update(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    auto patch = args::any(call, "patch");
    if (!patch) return error_answer(patch.error());
    auto day = args::text(call, "day");
    if (!day) return error_answer(day.error());
    return answer_change(changing([&](const MediaContext& context) {
        return media::media_update_record(context, *id, *patch, *day);
    }));
}

Answer cmd_media_delete(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    auto day = args::text(call, "day");
    if (!day) return error_answer(day.error());
    return answer_change(changing([&](const MediaContext& context) {
        return media::media_delete_record(context, *id, *day);
    }));
}

}  // namespace tarnwick::main
