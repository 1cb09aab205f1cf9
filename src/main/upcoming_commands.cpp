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

enum class Arg { text, optional_text, optional_boolean, boolean, whole_number, any, raw };

struct ArgSpec {
    std::string_view key;
    Arg type;
};

// Reads the arguments in order; the first that fails is the answer, else nothing.
std::optional<Answer> read_args(const Call& call, std::initializer_list<ArgSpec> specs) {
    for (const ArgSpec& spec : specs) {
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

Answer later(const Call& call, std::initializer_list<ArgSpec> specs) {
    if (auto bad = read_args(call, specs)) return *bad;
    return error_answer(msg::not_available);
}

constexpr ArgSpec raw_body{"", Arg::raw};

}  // namespace

Answer cmd_list_templates(const Call&) {
    const fs::path folder = services().data_folder();
    if (vault::vault_exists(folder)) return error_answer(msg::not_available);
    const fs::path templates = folder / "templates";
    // No templates folder means no user templates; any other failure to look is an error, not an
    // empty list.
    if (auto entry = files::examine(templates); !entry.ok()) {
        if (files::is_missing(entry.err)) return Answer::of_json(Json::array());
        return error_answer(files::could_not("read", templates, entry.err));
    }
    return error_answer(msg::not_available);
}

Answer cmd_vault_setup(const Call& c) { return later(c, {{"name", Arg::text}, {"password", Arg::text}}); }
Answer cmd_vault_change_password(const Call& c) {
    return later(c, {{"current", Arg::text}, {"password", Arg::text}});
}
Answer cmd_vault_people(const Call& c) { return later(c, {}); }
Answer cmd_vault_add_person(const Call& c) {
    return later(c, {{"name", Arg::text}, {"role", Arg::text}, {"issuers", Arg::any}, {"rights", Arg::any},
                     {"password", Arg::text}});
}
Answer cmd_vault_update_person(const Call& c) {
    return later(c, {{"id", Arg::text}, {"name", Arg::text}, {"role", Arg::text}, {"issuers", Arg::any},
                     {"rights", Arg::any}});
}
Answer cmd_vault_reset_password(const Call& c) {
    return later(c, {{"id", Arg::text}, {"password", Arg::text}, {"mustChange", Arg::optional_boolean}});
}
Answer cmd_vault_remove_person(const Call& c) { return later(c, {{"id", Arg::text}}); }
Answer cmd_vault_new_recovery(const Call& c) { return later(c, {}); }
Answer cmd_vault_set_lock(const Call& c) { return later(c, {{"minutes", Arg::whole_number}}); }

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
Answer cmd_ai_mask(const Call& c) { return later(c, {raw_body}); }

Answer cmd_export_data(const Call& c) {
    return later(c, {{"kind", Arg::text}, {"pdfs", Arg::boolean}, {"backups", Arg::boolean}, {"stamp", Arg::text}});
}
Answer cmd_backup_now(const Call& c) { return later(c, {{"stamp", Arg::text}}); }
Answer cmd_import_workspace(const Call& c) { return later(c, {raw_body}); }
Answer cmd_add_pdf(const Call& c) { return later(c, {raw_body}); }

Answer cmd_read_template(const Call& c) { return later(c, {{"id", Arg::text}}); }
Answer cmd_save_template(const Call& c) { return later(c, {raw_body}); }
Answer cmd_delete_template(const Call& c) { return later(c, {{"id", Arg::text}, {"day", Arg::text}}); }

}  // namespace tarnwick::main
