// Switching protection on: a plain data folder becomes a protected one whose first admin is the
// person who asked. Every readable item is sealed beside its original, vault.json is written last,
// the result is read back by signing in anew, and only then are the originals deleted. Until that
// point a failure leaves the plain folder with all its originals and without vault.json.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/crypto.hpp"
#include "vault/media_sealing.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::vault {

using json::Json;

namespace msg {
inline constexpr std::string_view already_protected = "This data folder is already protected.";
inline constexpr std::string_view enter_your_name = "Enter your name.";
inline constexpr std::string_view invoices_not_valid = "invoices.json is not valid, so it can't be protected.";
inline constexpr std::string_view backup_not_encrypted = "Could not encrypt a backup.";
inline constexpr std::string_view not_switched_on = "Protection was not switched on, your data is unchanged: ";
inline constexpr std::string_view vault_left_behind =
    "Protection could not be checked, and vault.json could not be removed: ";
inline constexpr std::string_view data_mismatch = "The encrypted data didn't match the original.";
inline constexpr std::string_view template_mismatch = "An encrypted template didn't match the original.";
inline constexpr std::string_view image_mismatch = "An encrypted image didn't match the original.";
inline constexpr std::string_view backup_mismatch = "An encrypted backup didn't match the original.";
}

/// A plain file the switch sealed: where it lies, where its sealed copy went, and its bytes.
struct SealedOriginal {
    std::string id;   // the template id; empty for a backup
    std::filesystem::path original;
    std::filesystem::path sealed;
    Bytes bytes;
};

/// Everything the switch sealed, kept in memory until it has been read back and compared.
struct ProtectedCopies {
    Json data;   // the workspace as invoices.json held it
    std::vector<SealedOriginal> templates;
    std::vector<SealedOriginal> backups;   // sealed to the audit key under backups/legacy
    std::vector<SealedImage> images;
};

/// The first admin, signed in, and the recovery key text (shown once, then wiped by the caller).
struct SwitchedOn {
    SignInStatePtr state;
    std::string code;
};

/// Turns the plain folder `folder` into a protected one with the admin `name` / `password`.
/// Errors, in the order checked: "This data folder is already protected.", "Enter your name.",
/// "Use at least 8 characters for the password.", "Could not read <path>: <error>" (invoices.json
/// that exists but cannot be read, a template zip, a backup, a folder listing),
/// "invoices.json is not valid, so it can't be protected.", the messages of splitting the data by
/// issuer, "Could not encrypt a backup.", the file layer's write sentences, those of
/// `media.seal_library`, and "Protection was not switched on, your data is unchanged: <cause>"
/// when the read-back check fails. No original is changed before the check has passed. Runs on a
/// worker thread; takes no lock.
Result<SwitchedOn> switch_on(const std::filesystem::path& folder, std::string_view name, std::string_view password,
                             const MediaSealing& media);

/// Signs in as `person_id` with `password` (counted nowhere, logged nowhere) and reads back
/// everything in `copies` through the protected paths: the workspace must equal the original in
/// its comparison form, every template, image and legacy backup its original bytes. The new
/// sign-in state, or the first failure: the sign-in's and readers' messages, the four
/// "... didn't match the original." sentences, or the system's error text for an unreadable
/// legacy backup.
Result<SignInStatePtr> verify_protected_copy(const std::filesystem::path& folder, std::string_view person_id,
                                             std::string_view password, const ProtectedCopies& copies,
                                             const MediaSealing& media);

}  // namespace tarnwick::vault
