// Request headers and the one-shot answer channel of a command call.
#include "webview/call.hpp"

#include <cstdio>

namespace tarnwick::webview {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

}  // namespace

void Headers::add(std::string name, std::string value) {
    items_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string_view> Headers::find(std::string_view name) const {
    for (const auto& [n, v] : items_)
        if (same_name(n, name)) return std::string_view(v);
    return std::nullopt;
}

Responder::Responder(Deliver deliver) : state_(std::make_shared<State>()) {
    state_->deliver = std::move(deliver);
}

void Responder::answer(Answer a) const {
    if (!state_) {
        std::fputs("Tarnwick: a command answer had no channel to go to\n", stderr);
        return;
    }
    // exchange() makes exactly one caller the winner, also when several threads answer at once.
    if (state_->used.exchange(true, std::memory_order_acq_rel)) {
        std::fputs("Tarnwick: a command was answered twice; the later answer was dropped\n", stderr);
        return;
    }
    // The deliver function is dropped after use so that what it holds (the request) is released
    // even while copies of this responder live on.
    Deliver deliver = std::move(state_->deliver);
    state_->deliver = nullptr;
    if (deliver) deliver(std::move(a));
}

bool Responder::answered() const { return state_ && state_->used.load(std::memory_order_acquire); }

}  // namespace tarnwick::webview
