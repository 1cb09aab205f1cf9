// The "ipc" scheme's traffic policy: which work runs where, and the hop back to the window's
// thread.
#include "webview/transport.hpp"

#include "webview/lane.hpp"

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
    Lane lane;

    Core(std::string key, std::string origin, Threads t, CommandHandler command, WindowActor window)
        : bridge(std::move(key), std::move(origin)), threads(std::move(t)), on_command(std::move(command)),
          on_window(std::move(window)) {}

    // The answer channel of a call: the answer, given on any thread, is encoded and handed to
    // `finish` on the window's thread. A long text is encoded on a worker when it was given on
    // the window's thread or on the lane, which both must stay free for what comes next.
    Responder responder_for(Finish finish) {
        return Responder([core = shared_from_this(), finish = std::move(finish)](Answer answer) {
            auto hand_over = [core, finish](IpcResponse response) {
                core->threads.to_main([finish, response = std::move(response)]() mutable { finish(std::move(response)); });
            };
            const bool on_main = core->threads.on_main();
            if (is_long_text(answer) && (on_main || core->lane.on_lane())) {
                core->threads.to_worker([core, hand_over, answer = std::move(answer)]() mutable {
                    hand_over(core->bridge.encode(std::move(answer)));
                });
            } else if (!on_main) {
                hand_over(core->bridge.encode(std::move(answer)));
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
        case Routed::Kind::command:
            // Command calls take the lane (receive); one that got here anyway is still answered.
            dispatch_call(on_command, Call{std::move(routed.name), std::move(routed.payload),
                                           std::move(routed.headers), responder_for(finish)});
            return;
        }
    }

    // On the lane: reads the call (parsing its JSON, joining its pieces) and hands it over.
    void call(const Finish& finish, IpcRequest request) {
        Routed routed = bridge.route(std::move(request));
        if (routed.kind != Routed::Kind::command) {
            threads.to_main([core = shared_from_this(), finish, routed = std::move(routed)]() mutable {
                core->act(finish, std::move(routed));
            });
            return;
        }
        dispatch_call(on_command, Call{std::move(routed.name), std::move(routed.payload), std::move(routed.headers),
                                       responder_for(finish)});
    }
};

Transport::Transport(std::string invoke_key, std::string page_origin, Threads threads, CommandHandler on_command,
                     WindowActor on_window)
    : core_(std::make_shared<Core>(std::move(invoke_key), std::move(page_origin), std::move(threads),
                                   std::move(on_command), std::move(on_window))) {}

void Transport::receive(IpcRequest request, Finish finish) {
    // Pieces, window actions and preflights are small work that answers at once.
    if (!names_command(request)) {
        core_->act(finish, core_->bridge.route(std::move(request)));
        return;
    }
    // Command calls, their reading included, take the lane in the order they came, which is the
    // order the page made them (bridge-script.js posts them so): a large call is never overtaken
    // by a later small one, and no command holds the window's thread.
    core_->lane.push([core = core_, finish = std::move(finish), request = std::move(request)]() mutable {
        core->call(finish, std::move(request));
    });
}

bool Transport::wait_for_calls(std::chrono::milliseconds limit) const { return core_->lane.wait_idle(limit); }

IpcResponse Transport::unreadable() const {
    return core_->bridge.encode(Answer::of_error(std::string(msg::command_failed)));
}

}  // namespace tarnwick::webview
