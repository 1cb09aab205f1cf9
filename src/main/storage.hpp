// The plain workspace: invoices.json in the data folder, written whole on every save with one
// copy per day under backups, and read back byte for byte. In a protected folder (one holding
// vault.json in any form) the workspace is not read or written here.
#pragma once

#include <filesystem>
#include <string_view>

#include "webview/call.hpp"

namespace tarnwick::main {

inline constexpr std::string_view workspace_file_name = "invoices.json";

/// The answer of `data_path`: <folder>/invoices.json, whether it exists or not.
webview::Answer data_path_in(const std::filesystem::path& folder);

/// The answer of `load_data` for `folder`: the stored text; "" only when invoices.json does not
/// exist; "Could not read <path>: <error>" for any other failure, a folder of that name or text
/// that is not UTF-8 included. In a protected folder: "locked: sign in first." unless someone is
/// signed in to its vault, and then the parts that person can read joined into one JSON text
/// (`vault::load_data_protected`).
webview::Answer load_data_in(const std::filesystem::path& folder);

/// The answer of `save_data` for `folder`: null once `json` is durably in invoices.json. The
/// first save of each `day` that replaces a file keeps the old one as
/// backups/invoices-<digits and "-" of day>.json (best effort).
/// Errors: "Could not create <folder>: ...", "Could not write <invoices.json.tmp>: ...",
/// "Could not write <invoices.json>: ...". In a protected folder: "locked: sign in first." unless
/// someone is signed in to its vault; then `vault::save_data_protected`'s answer object
/// {changed, created, kept, removed} or its error, and a "data.save" activity entry with that
/// object when any of its lists is not empty.
webview::Answer save_data_in(const std::filesystem::path& folder, std::string_view json,
                             std::string_view day);

webview::Answer cmd_data_path(const webview::Call& call);
webview::Answer cmd_load_data(const webview::Call& call);
webview::Answer cmd_save_data(const webview::Call& call);

}  // namespace tarnwick::main
