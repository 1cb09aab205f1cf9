#include "main/file_commands.hpp"

#include <algorithm>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/files.hpp"
#include "shared/text.hpp"
#include "vault/folder_state.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view default_pdf_name = "Invoice.pdf";
constexpr std::string_view default_export_name = "Template.zip";
constexpr std::string_view forbidden_in_names = "\\/:*?\"<>|";

// <data folder>/<Invoices|Documents>/<safe name>, and for save_pdf the bytes, read in the
// table's order ({filename, bytes, folder}) so the first bad argument is the one reported.
struct PdfRequest {
    fs::path folder;
    std::string name;
    webview::Bytes bytes;
};

Result<PdfRequest> read_pdf_request(const webview::Call& call, bool with_bytes) {
    PdfRequest request;
    auto filename = args::text(call, "filename");
    if (!filename) return filename.error();
    if (with_bytes) {
        auto bytes = args::byte_list(call, "bytes");
        if (!bytes) return bytes.error();
        request.bytes = std::move(*bytes);
    }
    auto folder = args::optional_text(call, "folder");
    if (!folder) return folder.error();
    request.folder = services().data_folder() / pdf_folder_name(*folder);
    request.name = safe_file_name(*filename);
    return request;
}

// A protected folder is written to and looked into only by a signed-in person; the PDFs and
// exported files these commands handle lie in it as plain files. A plain folder takes no lock.
Result<void> require_person_in_protected_folder() {
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return {};
    if (!lock_sign_in().person_in(folder)) return fail(std::string(msg::locked));
    return {};
}

// `name` (valid UTF-8) within `max_file_name_bytes`: the part before its extension is cut at the
// last character boundary that leaves room for the extension. An "extension" as long as half the
// limit is no extension but part of the name, and is cut like the rest.
std::string fit_name(std::string_view name) {
    if (name.size() <= max_file_name_bytes) return std::string(name);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot >= max_file_name_bytes / 2) dot = name.size();
    const std::string_view extension = name.substr(dot);
    std::size_t keep = max_file_name_bytes - extension.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return std::string(name.substr(0, keep)) + std::string(extension);
}

}  // namespace

std::string safe_file_name(std::string_view name) {
    const std::string valid = text::to_valid_utf8(name);
    std::string cleaned;
    cleaned.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const auto b = static_cast<unsigned char>(valid[i]);
        const bool c1_control = b == 0xC2 && i + 1 < valid.size() &&
                                static_cast<unsigned char>(valid[i + 1]) >= 0x80 &&
                                static_cast<unsigned char>(valid[i + 1]) <= 0x9F;
        if (c1_control) {
            cleaned += ' ';
            ++i;
        } else if (b < 0x20 || b == 0x7F || forbidden_in_names.find(valid[i]) != std::string_view::npos) {
            cleaned += ' ';
        } else {
            cleaned += valid[i];
        }
    }
    std::string_view rest = text::trim_unicode_space(cleaned);
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
    // Blanks and dots alone are no name a user could find again (" ", " . ").
    std::string without_dots;
    for (char c : rest)
        if (c != '.') without_dots += c;
    if (text::trim_unicode_space(without_dots).empty()) return std::string(default_pdf_name);
    return fit_name(rest);
}

std::string_view pdf_folder_name(const std::optional<std::string>& folder) {
    return folder && *folder == "Documents" ? "Documents" : "Invoices";
}

Result<void> reveal_in_explorer(Os& os, const fs::path& path, Reveal how) { return os.reveal(path, how); }

webview::Answer cmd_save_pdf(const webview::Call& call) {
    auto place = read_pdf_request(call, true);
    if (!place) return error_answer(place.error());
    if (auto signed_in = require_person_in_protected_folder(); !signed_in) return error_answer(signed_in.error());
    if (auto made = files::make_folders(place->folder); !made) return error_answer(made.error());
    // Written beside the target and renamed, so a failed rewrite keeps the earlier PDF.
    const fs::path path = place->folder / place->name;
    if (auto written = files::write_file_atomic(path, place->bytes, files::TempName::appended_user_file); !written)
        return error_answer(written.error());
    return text_answer(place->name);
}

webview::Answer cmd_show_pdf(const webview::Call& call) {
    auto place = read_pdf_request(call, false);
    if (!place) return error_answer(place.error());
    if (auto signed_in = require_person_in_protected_folder(); !signed_in) return error_answer(signed_in.error());
    if (auto shown = reveal_in_explorer(*services().os, place->folder / place->name, Reveal::select); !shown)
        return error_answer(shown.error());
    return webview::Answer::null();
}

webview::Answer cmd_show_data_folder(const webview::Call&) {
    const fs::path folder = services().data_folder();
    if (auto made = files::make_folders(folder); !made) return error_answer(made.error());
    if (auto shown = reveal_in_explorer(*services().os, folder, Reveal::open); !shown)
        return error_answer(shown.error());
    return webview::Answer::null();
}

webview::Answer cmd_export_file(const webview::Call& call) {
    const auto header = header_value(call.headers, "x-file-name");
    const std::string name = safe_file_name(header ? *header : std::string(default_export_name));
    auto body = expect_raw_body(call.payload);
    if (!body) return error_answer(body.error());
    // An exported template carries copies of library images out of the folder: like every other
    // export it needs the right to export data.
    if (auto allowed = require_right(Right::export_data); !allowed) return error_answer(allowed.error());
    const fs::path folder = services().data_folder() / "Templates";
    if (auto made = files::make_folders(folder); !made) return error_answer(made.error());
    const fs::path path = folder / name;
    if (auto written = files::write_file_atomic(path, *body, files::TempName::appended_user_file); !written)
        return error_answer(written.error());
    (void)reveal_in_explorer(*services().os, path, Reveal::select);   // the file is saved either way
    return text_answer(name);
}

webview::Answer cmd_open_mail(const webview::Call& call) {
    auto url = args::text(call, "url");
    if (!url) return error_answer(url.error());
    if (!url->starts_with("mailto:")) return error_answer(msg::only_mailto);
    // The link goes to the handler as one argument: a NUL would cut it there, and a line end or
    // other control character is no part of a link the page makes (those are percent-encoded).
    if (std::any_of(url->begin(), url->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return error_answer(msg::mail_link_control);
    if (auto opened = services().os->open_uri(*url); !opened)
        return error_answer(std::string(msg::mail_app_prefix) + opened.error().message);
    return webview::Answer::null();
}

}  // namespace tarnwick::main
