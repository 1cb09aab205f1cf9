// The plain workspace: invoices.json in the data folder, written whole on every save with one
// copy per day under backups, and read back byte for byte. In a protected folder (one holding
// vault.json in any form) the workspace is not read or written here.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "webview/call.hpp"

namespace tarnwick::main {

inline constexpr std::string_view workspace_file_name = "invoices.json";

/// A read of invoices.json made while the window starts, so the page's first `load_data` need
/// not read and encode a large workspace on its critical path. The early read is handed out at
/// most once, and only while the file is still the one read: same device, inode, size, change
/// and modification times. Safe from any thread.
class EarlyRead {
public:
    EarlyRead() = default;
    ~EarlyRead();
    EarlyRead(const EarlyRead&) = delete;
    EarlyRead& operator=(const EarlyRead&) = delete;

    /// Starts reading `file` on a thread of its own; an early read held before is forgotten.
    void start(const std::filesystem::path& file);

    /// Like `start`, with the file worked out on the reading thread; nothing is read when
    /// `locate` gives nothing.
    void start_located(std::function<std::optional<std::filesystem::path>()> locate);

    /// The `load_data` answer for `file` from the early read: the text, with its travelling form
    /// made ready. Waits for a read still running. Nothing (and the early read is gone) when no
    /// read of that path is held, the read failed, the text is not UTF-8, or the file changed
    /// since; the caller then reads the file itself.
    std::optional<webview::Answer> take(const std::filesystem::path& file);

    /// Waits until the read started last has finished (whatever its outcome).
    void wait_until_read();

    /// Forgets the early read: the file is about to change.
    void drop();

    struct State;

private:
    std::shared_ptr<State> state_;
    std::mutex mutex_;
};

/// The process's early read, used by `load_data_in` and dropped by `save_data_in`.
EarlyRead& early_read();

/// Starts the early read of the data folder's workspace unless the folder is protected: called
/// once as the program starts, before the window exists.
void start_early_read();

/// The answer of `data_path`: <folder>/invoices.json, whether it exists or not.
webview::Answer data_path_in(const std::filesystem::path& folder);

/// The answer of `load_data` for `folder`: the stored text (from the early read when it is still
/// valid, else read now); "" only when invoices.json does not
/// exist; "Could not read <path>: <error>" for any other failure, a folder of that name or text
/// that is not UTF-8 included. In a protected folder: "locked: sign in first." unless someone is
/// signed in to its vault, and then the parts that person can read joined into one JSON text
/// (`vault::load_data_protected`). A folder with sealed data (data/*.bin, log) but no vault.json:
/// "This data folder holds protected data, but its vault.json is missing: put it back from a copy
/// to open the data." for both load and save.
webview::Answer load_data_in(const std::filesystem::path& folder);

/// The answer of `save_data` for `folder`: null once `json` is durably in invoices.json (any early
/// read is forgotten first). The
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
/// `save_data` in either form: the text as the raw body with the day in "x-day" (the page's
/// form; a missing or unacceptable day, an empty body or text that is not UTF-8 is refused and
/// nothing is written), or the JSON arguments {json, day}.
webview::Answer cmd_save_data(const webview::Call& call);

}  // namespace tarnwick::main
