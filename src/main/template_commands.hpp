// The bridge commands over the user's template packages: list, read, save and delete, in a plain
// folder (zip files, no lock, nothing logged) and in a protected one (sealed files, under the
// sign-in lock, saves and deletes written to the activity log). The package bytes are never
// looked into beyond their first two bytes; the page's reader checks them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "webview/call.hpp"

namespace tarnwick::main {

namespace msg {
inline constexpr std::string_view template_too_large = "The template is larger than 50 MB.";
inline constexpr std::string_view not_a_zip = "That is not a zip file.";
}

/// The largest package `save_template` stores: 50 MiB, exactly that much included.
inline constexpr std::uint64_t max_template_bytes = 52'428'800;

/// <data folder>/templates, the data folder worked out anew.
std::filesystem::path templates_folder();

/// none -> JSON list of ids, ascending by bytes. Plain: the "*.zip" files (any case of "zip");
/// no templates folder lists [], any other failure to look is "Could not read <folder>: ...".
/// Protected: "locked: sign in first." with nobody signed in, else the "*.bin" ids.
webview::Answer cmd_list_templates(const webview::Call& call);
/// {id} -> the package bytes. "Invalid template id.", "Could not read <path>: <error>" (a missing
/// template too), "locked: sign in first." and the sealed-file sentences in a protected folder.
webview::Answer cmd_read_template(const webview::Call& call);
/// Raw body with headers "x-template-id" and "x-day" -> null. "Invalid template id.",
/// "Expected file contents.", "The template is larger than 50 MB.", "That is not a zip file.",
/// then "Could not create/write <path>: <error>"; protected: "locked: sign in first.",
/// "You don't have the right to change templates.". The day's first replaced version is kept
/// under backups/templates.
webview::Answer cmd_save_template(const webview::Call& call);
/// {id, day} -> null; a template that does not exist is no error. "Invalid template id.",
/// "Could not delete <path>: <error>", and in a protected folder the sign-in and right sentences.
webview::Answer cmd_delete_template(const webview::Call& call);

}  // namespace tarnwick::main
