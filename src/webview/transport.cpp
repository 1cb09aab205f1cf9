// The "ipc" scheme's traffic policy: thresholds, threads and the hop back to the window's thread.
#include "webview/transport.hpp"

namespace tarnwick::webview {

namespace {

// A text whose travelling form was made ahead of the call is ready to go.
bool is_long_text(const Answer& answer) {
    return answer.kind == Answer::Kind::json && !answer.prepared && answer.value.is_string() &&
           answer.value.get_ref<const std::string&>().size() > encode_inline_chars;
}

}  // namespace

struct Transport::Core : std::enable_shared_from_this<Core> {
    Bridge bridge;
    Threads threads;
    CommandHandler on_command;
    WindowActor on_window;

    Core(std::string key, std::string origin, Threads t, CommandHandler command, WindowActor window)
        : bridge(std::move(key), std::move(origin)), threads(std::move(t)), on_command(std::move(command)),
          on_window(std::move(window)) {}

    // The answer channel of a call: the answer, given on any thread, is encoded (on a worker when
    // that is long work) and handed to `finish` on the window's thread.
    Responder responder_for(Finish finish) {
        return Responder([core = shared_from_this(), finish = std::move(finish)](Answer answer) {
            auto hand_over = [core, finish](IpcResponse response) {
                core->threads.to_main([finish, response = std::move(response)]() mutable { finish(std::move(response)); });
            };
            // Encoding runs where the answer was given, often a worker; only the hand-over to
            // WebKit needs the window's thread, which also passes long texts on to a worker.
            if (!core->threads.on_main()) {
                hand_over(core->bridge.encode(std::move(answer)));
            } else if (is_long_text(answer)) {
                core->threads.to_worker([core, hand_over, answer = std::move(answer)]() mutable {
                    hand_over(core->bridge.encode(std::move(answer)));
                });
            } else {
                finish(core->bridge.encode(std::move(answer)));
            }
        });
    }

    // On the window's thread.
    void act(const Finish& finish, Routed routed) {
        switch (routed.kind) {
        case Routed::Kind::finished:
            finish(std::move(routed.response));
            return;
        case Routed::Kind::window:
            if (on_window) on_window(routed.window, responder_for(finish));
            else finish(bridge.encode(Answer::of_error(std::string(msg::not_a_call))));
            return;
        case Routed::Kind::command: {
            Call call{std::move(routed.name), std::move(routed.payload), std::move(routed.headers),
                      responder_for(finish)};
            dispatch_call(on_command, std::move(call));
            return;
        }
        }
    }
};

Transport::Transport(std::string invoke_key, std::string page_origin, Threads threads, CommandHandler on_command,
                     WindowActor on_window)
    : core_(std::make_shared<Core>(std::move(invoke_key), std::move(page_origin), std::move(threads),
                                   std::move(on_command), std::move(on_window))) {}

void Transport::receive(IpcRequest request, Finish finish) {
    // Joining an upload copies up to 1 GiB: like a large body, that is done off the window's thread.
    const bool heavy = request.body.size() > route_inline_bytes || request.headers.find(upload_header);
    if (!heavy) {
        core_->act(finish, core_->bridge.route(std::move(request)));
        return;
    }
    core_->threads.to_worker([core = core_, finish = std::move(finish), request = std::move(request)]() mutable {
        Routed routed = core->bridge.route(std::move(request));
        core->threads.to_main([core, finish = std::move(finish), routed = std::move(routed)]() mutable {
            core->act(finish, std::move(routed));
        });
    });
}

IpcResponse Transport::unreadable() const {
    return core_->bridge.encode(Answer::of_error(std::string(msg::command_failed)));
}

}  // namespace tarnwick::webview
