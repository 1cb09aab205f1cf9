/*
 * Runs the commands that export, copy or replace the whole data folder, and the one that adds a
 * single PDF to it. Export, backup and import hold the sign-in lock and then the media lock while
 * they work on the folder, and the check of the person's right that counts is made under the first
 * of them. Export and backup also complete an import that was cut short before they copy anything.
 * Import ends by giving up the signed-in state, because the folder's people and keys have been
 * replaced. Adding a PDF takes neither lock in its own body and never replaces a file it finds
 * under that name.
 */
#include "main/transfer_commands.hpp"

#include <mutex>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/file_commands.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "media/media_lock.hpp"
#include "shared/files.hpp"
#include "shared/text.hpp"
#include "transfer/before_import_copy.hpp"
#include "transfer/data_export.hpp"
#include "transfer/workspace_files.hpp"
#include "transfer/workspace_swap.hpp"
#include "transfer/workspace_zip.hpp"
#include "vault/activity_log.hpp"
#include "vault/rights.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using webview::Answer;
using webview::Call;
using webview::Json;

namespace {

// Reads the arguments in a fixed order and stops at the first that fails, so a call with several
// bad ones reports only the earliest: with both "pdfs" and "stamp" wrong, the error is about
// "pdfs".
Result<transfer::ExportRequest> read_export_request(const Call& call) {
    transfer::ExportRequest request;
    auto kind = args::text(call, "kind");
    if (!kind) return kind.error();
    auto pdfs = args::boolean(call, "pdfs");
    if (!pdfs) return pdfs.error();
    auto backups = args::boolean(call, "backups");
    if (!backups) return backups.error();
    auto stamp = args::text(call, "stamp");
    if (!stamp) return stamp.error();
    return transfer::ExportRequest{std::move(*kind), *pdfs, *backups, std::move(*stamp)};
}

}  // namespace

Answer cmd_export_data(const Call& call) {
    auto request = read_export_request(call);
    if (!request) return error_answer(request.error());
    const bool readable = transfer::is_readable_kind(request->kind);
    const fs::path folder = services().data_folder();
    // Declared outside the block because the file name and path are still needed once the locks
    // are released; showing the file then holds up no other command.
    transfer::ExportDone done;
    {
        // Held until the zip is in place: no save, key change or removal of a person runs
        // meanwhile, so the parts in the zip belong together.
        auto access = lock_sign_in();
        // The kind decides the right: a readable export needs `export_data`, any other kind needs
        // `admin`. A failed result means refused, while a success holding a null person means a
        // folder without passwords, so `*person` is tested before it is followed.
        auto person = require_right_held(access, folder, readable ? Right::export_data : Right::admin);
        if (!person) return error_answer(person.error());
        // The media lock comes after the sign-in lock here and in the other functions of this file
        // that take both. Taking them the other way round in one place could leave two threads
        // waiting on each other for good.
        std::lock_guard media_hold(media::media_lock());
        // Without this step the zip could be built from a folder whose files are only partly
        // moved.
        if (auto finished = transfer::finish_interrupted_import(folder); !finished) return error_answer(finished.error());
        auto built = transfer::build_export(folder, *person, *request, services().clock->unix_now());
        if (!built) return error_answer(built.error());
        done = std::move(*built);
        // The entry gives "backups" as true only for a workspace export: a readable export asked
        // for with backups true is logged with false.
        if (*person)
            log_activity(**person, readable ? "export.readable" : "export.workspace", done.file_name,
                         Json{{"backups", !readable && request->backups}, {"files", done.files}, {"pdfs", request->pdfs}});
    }
    (void)reveal_in_explorer(*services().os, done.path, Reveal::select);   // the zip is made either way
    return text_answer(done.file_name);
}

Answer cmd_backup_now(const Call& call) {
    auto stamp = args::text(call, "stamp");
    if (!stamp) return error_answer(stamp.error());
    const fs::path folder = services().data_folder();
    auto access = lock_sign_in();
    if (auto person = require_right_held(access, folder, Right::admin); !person) return error_answer(person.error());
    std::lock_guard media_hold(media::media_lock());
    if (auto finished = transfer::finish_interrupted_import(folder); !finished) return error_answer(finished.error());
    // The stamp from the page is cut down to digits and dashes before it goes into the name of the
    // copy.
    auto copy = transfer::make_before_import_copy(folder, transfer::copy_stamp(text::digits_and_dashes(*stamp), *services().clock));
    if (!copy) return error_answer(copy.error());
    return text_answer(*copy);
}

Answer cmd_import_workspace(const Call& call) {
    const fs::path folder = services().data_folder();
    // Refused at once, before a large zip is read.
    if (auto allowed = require_right(Right::admin); !allowed) return error_answer(allowed.error());
    // Creates the data folder when it does not exist yet, so a workspace can be imported on a
    // fresh start.
    if (auto made = files::make_folders(folder); !made) return error_answer(made.error());
    const std::string stamp = text::clean_stamp(header_value(call.headers, "x-stamp").value_or(""));
    auto body = expect_raw_body(call.payload);
    if (!body) return error_answer(body.error());
    // The whole archive is checked before anything is written, the activity entry included.
    auto zip = transfer::read_workspace_zip(*body);
    if (!zip) return error_answer(zip.error());

    const Clock& clock = *services().clock;
    // Taken only now, so that other commands needing the lock do not wait while the archive is
    // read and checked.
    auto access = lock_sign_in();
    auto person = require_right_held(access, folder, Right::admin);   // again: a sign-out may have come between
    if (!person) return error_answer(person.error());
    // Built before the swap, because the audit line at the end is written after the signed-in
    // state has been dropped. In a folder without passwords the id is empty and a fixed name
    // stands in.
    const Json user = *person ? vault::signin_user(**person)
                              : Json{{"id", ""}, {"name", msg::nobody_without_passwords}};
    // Written while the folder still has the keys this person signed in with; after the swap it
    // holds others. If the swap then fails, this entry stays.
    if (*person) log_activity(**person, "import.workspace", "", Json{{"stamp", stamp}});
    std::lock_guard media_hold(media::media_lock());
    auto replaced = transfer::replace_workspace(folder, *zip, transfer::copy_stamp(stamp, clock));
    // Returning here leaves the sign-in state in place, so a failed import does not sign the
    // person out.
    if (!replaced) return error_answer(replaced.error());
    // The folder now holds other people and keys: nobody is signed in from here on.
    vault::SignInStatePtr gone = access.take();
    // `take` has already removed the state from the shared holder; the local pointer keeps it
    // alive just long enough for this last entry.
    if (*person && gone) (void)vault::log_activity(folder, *gone, "signout", "", Json{{"reason", "import"}}, clock);
    vault::drop_sign_in_state(gone);
    (void)vault::append_audit_line(folder, user, "import.workspace", "",
                                   Json{{"backup", replaced->backup}, {"files", replaced->files}}, clock);
    return Answer::of_json(Json{{"backup", replaced->backup}, {"files", replaced->files}, {"people", zip->people}});
}

Answer cmd_add_pdf(const Call& call) {
    if (auto allowed = require_right(Right::admin); !allowed) return error_answer(allowed.error());
    // The name goes through `safe_file_name` before it is joined to a path, and the extension is
    // tested on the result, not on the raw header.
    const std::string name = safe_file_name(header_value(call.headers, "x-file-name").value_or(""));
    const std::string_view folder_name = pdf_folder_name(header_value(call.headers, "x-folder"));
    if (!transfer::has_extension(name, "pdf")) return error_answer("Only PDFs are added to the " + std::string(folder_name) + " folder.");
    const fs::path folder = services().data_folder() / folder_name;
    const fs::path target = folder / name;
    // Three outcomes: a target that exists answers false and the body is not looked at, a missing
    // one lets the command go on, and any other failure to look is reported as a write error.
    if (auto existing = files::examine(target); existing) return Answer::of_json(false);
    else if (!files::is_missing(existing)) return error_answer(files::could_not("write", target, existing.error()));
    auto body = expect_raw_body(call.payload);
    if (!body) return error_answer(body.error());
    if (auto made = files::make_folders(folder); !made) return error_answer(made.error());
    // Flushed under a temporary name and renamed, so the name never holds half a PDF.
    if (auto written = files::write_file_atomic(target, *body, files::TempName::appended_user_file); !written)
        return error_answer(written.error());
    return Answer::of_json(true);
}

// Nothing can be answered this early, so the result is discarded and the program starts
// regardless. `cmd_export_data` and `cmd_backup_now` make the same call and do report its error.
void finish_interrupted_import_at_start() {
    const fs::path folder = services().data_folder();
    auto access = lock_sign_in();
    std::lock_guard media_hold(media::media_lock());
    (void)transfer::finish_interrupted_import(folder);
}

}  // namespace tarnwick::main
