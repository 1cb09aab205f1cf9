/*
 * Answers media and extras commands that check their arguments and then do no work. Each passes
 * its list of expected arguments to `later`, which has `read_args` try them in order and answers
 * either the first argument error or the fixed "not available" message. Nothing is stored or
 * changed, and no value that was read is kept.
 */
#include "main/upcoming_commands.hpp"

#include <initializer_list>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "shared/files.hpp"
#include "vault/folder_state.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using webview::Call;
using webview::Json;

namespace {

// Each value needs its own case in `read_args`; one without a case would be accepted unchecked.
enum class Arg { text, optional_text, optional_boolean, boolean, whole_number, any, raw };

struct ArgSpec {
    std::string_view key;
    Arg type;
};

// Reads the arguments in order; the first that fails is the answer, else nothing.
std::optional<Answer> read_args(const Call& call, std::initializer_list<ArgSpec> specs) {
    // The order of the list decides which error is seen. For {id, patch, day} with a good id and a
    // bad patch, the second turn answers the patch error and "day" is never read.
    for (const ArgSpec& spec : specs) {
        // Made anew for each argument; it stays empty when the read succeeds, and the loop goes
        // on.
        std::optional<Error> error;
        switch (spec.type) {
            case Arg::text:
                if (auto r = args::text(call, spec.key); !r) error = r.error();
                break;
            case Arg::optional_text:
                if (auto r = args::optional_text(call, spec.key); !r) error = r.error();
                break;
            case Arg::boolean:
                if (auto r = args::boolean(call, spec.key); !r) error = r.error();
                break;
            case Arg::optional_boolean:
                if (auto r = args::optional_boolean(call, spec.key); !r) error = r.error();
                break;
            case Arg::whole_number:
                if (auto r = args::whole_number(call, spec.key); !r) error = r.error();
                break;
            case Arg::any:
                if (auto r = args::any(call, spec.key); !r) error = r.error();
                break;
            case Arg::raw:
                if (auto r = expect_raw_body(call.payload); !r) error = r.error();
                break;
        }
        if (error) return error_answer(*error);
    }
    return std::nullopt;
}

// The answer is an error even when all arguments are good, so the page cannot take it for a
// finished command.
Answer later(const Call& call, std::initializer_list<ArgSpec> specs) {
    if (auto bad = read_args(call, specs)) return *bad;
    return error_answer(msg::not_available);
}

// The key is left empty because the raw case looks at the call's payload and never at the key.
constexpr ArgSpec raw_body{"", Arg::raw};

}  // namespace

Answer cmd_media_list(const Call& c) { return later(c, {}); }
Answer cmd_media_read(const Call& c) { return later(c, {{"id", Arg::text}}); }
Answer cmd_media_thumb(const Call& c) { return later(c, {{"id", Arg::text}}); }
Answer cmd_media_thumb_put(const Call& c) { return later(c, {raw_body}); }
Answer cmd_media_add(const Call& c) { return later(c, {raw_body}); }
Answer cmd_media_update(const Call& c) {
    return later(c, {{"id", Arg::text}, {"patch", Arg::any}, {"day", Arg::text}});
}
Answer cmd_media_delete(const Call& c) { return later(c, {{"id", Arg::text}, {"day", Arg::text}}); }

Answer cmd_extras_status(const Call& c) { return later(c, {}); }
Answer cmd_extras_install(const Call& c) { return later(c, {raw_body}); }

}  // namespace tarnwick::main
