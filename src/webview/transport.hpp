// The "ipc" scheme's traffic, free of GTK: which thread reads a request, how it becomes a command
// call, a window action, an upload piece or an immediate response, and how answers given on any
// thread come back to the window's thread as responses. The WebKit side (ipc.wkg.cpp) hands whole
// requests in and finishes the responses it is given; it decides nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "webview/bridge.hpp"
#include "webview/call.hpp"

namespace tarnwick::webview {

/// Where the transport runs work. The shell passes GLib's main loop and the task pool; tests
/// pass loops of their own.
struct Threads {
    std::function<void(std::function<void()>)> to_main;     // runs the job on the window's thread, later
    std::function<void(std::function<void()>)> to_worker;   // runs the job on a worker thread
    std::function<bool()> on_main;                          // true on the window's thread
};

/// Finishes one request with its response. Always called on the window's thread, at most once.
using Finish = std::function<void(IpcResponse)>;

/// Carries out a window action of the page and answers it through the responder; called on the
/// window's thread.
using WindowActor = std::function<void(const WindowRequest&, const Responder&)>;

/// A JSON string answer this long takes tens of milliseconds to encode: given on the window's
/// thread or on the command lane, it is encoded on a worker.
inline constexpr std::size_t encode_inline_chars = 256 * 1024;

class Transport {
public:
    Transport(std::string invoke_key, std::string page_origin, Threads threads, CommandHandler on_command,
              WindowActor on_window);

    /// Takes one whole request, on the window's thread. `finish` receives its one response.
    /// Command calls are read and handed to the command handler on the command lane, one at a
    /// time in the order they came; upload pieces, window actions and preflights are dealt with
    /// at once.
    void receive(IpcRequest request, Finish finish);

    /// Waits until the command calls received so far have been handed over (and the commands that
    /// are not tasks have run), at most `limit`; true when they have.
    bool wait_for_calls(std::chrono::milliseconds limit) const;

    /// The response for a request whose body could not be read.
    IpcResponse unreadable() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;   // shared with work in flight, which may outlive a call
};

}  // namespace tarnwick::webview
