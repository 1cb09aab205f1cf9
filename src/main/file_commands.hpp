// Commands that write files the user asked for (PDFs, exported files) and hand things to the
// desktop (file manager, mail handler). In a protected folder, saving a PDF, showing one and exporting
// a file need a signed-in person like every other command that writes there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/os.hpp"
#include "shared/result.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

namespace msg {
inline constexpr std::string_view only_mailto = "Only mailto: links can be opened.";
inline constexpr std::string_view mail_app_prefix = "Could not open the mail app: ";
inline constexpr std::string_view mail_link_control = "The mail link contains a control character, so it was not opened.";
}

/// A page-given file name made safe to join to a folder: control characters (U+0000-U+001F,
/// U+007F-U+009F) and \ / : * ? " < > | become blanks; then leading and trailing white space, then
/// leading and trailing dots are removed. A result that is empty or holds only white space and
/// dots gives "Invoice.pdf". A name longer than `max_file_name_bytes` of UTF-8 is cut on a
/// character boundary before its extension (the text from its last "."), so long names in any
/// script still save. Never yields a path separator, "." or "..".
std::string safe_file_name(std::string_view name);

/// The longest name `safe_file_name` gives: the file system's 255 bytes less the ".tmp" that the
/// temporary file written beside it adds.
inline constexpr std::size_t max_file_name_bytes = 255 - 4;

/// "Documents" for exactly "Documents", otherwise "Invoices".
std::string_view pdf_folder_name(const std::optional<std::string>& folder);

/// Shows `path` in the file manager (select: its folder with it selected; open: the folder).
/// The error is the system's error text alone.
Result<void> reveal_in_explorer(Os& os, const std::filesystem::path& path, Reveal how);

webview::Answer cmd_save_pdf(const webview::Call& call);
webview::Answer cmd_show_pdf(const webview::Call& call);
webview::Answer cmd_show_data_folder(const webview::Call& call);
webview::Answer cmd_export_file(const webview::Call& call);
webview::Answer cmd_open_mail(const webview::Call& call);

}  // namespace tarnwick::main
