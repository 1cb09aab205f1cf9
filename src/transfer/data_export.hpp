// Packing the data folder into one zip in its folder Exports: the workspace as it is stored (for
// moving the program or keeping a copy), or a readable copy of what the signed-in person may see
// (decrypted data, plain template zips, the visible images). The zip is written under a
// temporary name and renamed when whole; a failed export leaves neither. Folders are walked
// through the file layer without following links. The caller has checked the person's right and
// holds the sign-in lock and the media lock for the whole export, so no save, key change or
// removal of a person runs meanwhile and the zip's parts belong together.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::transfer {

/// The data text of a readable copy whose workspace holds nothing.
inline constexpr std::string_view empty_data_text =
    R"({"version":2,"issuers":[],"clients":[],"invoices":[],"documents":[],"persons":[]})";

struct ExportRequest {
    std::string kind;   // "readable" for a readable copy; anything else exports the workspace
    bool pdfs = false;
    bool backups = false;
    std::string stamp;   // as the page sent it
};

struct ExportDone {
    std::string file_name;
    std::filesystem::path path;
    std::size_t files = 0;   // entries written, the manifest included
    bool pdfs = false;       // whether PDFs went in
};

bool is_readable_kind(std::string_view kind);

/// "Tarnwick readable copy <stamp>.zip" or "Tarnwick workspace <stamp>.zip", the stamp cut to its
/// digits and "-" (at most 20).
std::string export_file_name(std::string_view kind, std::string_view stamp);

/// tarnwick-export.json: {created, format "tarnwick-export", kind, protected, version 1} with
/// `extra` merged in, keys in byte order, indented by two spaces.
std::string make_export_manifest(bool readable, bool is_protected, std::uint64_t created, const json::Json& extra);

/// Writes <folder>/Exports/<name>. `state` is the signed-in person in a protected folder (needed
/// for a readable copy there), else null. Errors: "Could not create <path>: <cause>",
/// "Could not read <path>: <cause>" (a walked folder or file, a plain template, invoices.json that
/// exists but cannot be read), the messages of opening the protected data, a template or the
/// media library, "Could not write the zip: <cause>", "Could not save <path>: <cause>".
Result<ExportDone> build_export(const std::filesystem::path& folder, const vault::SignInState* state,
                                const ExportRequest& request, std::uint64_t now);

}  // namespace tarnwick::transfer
