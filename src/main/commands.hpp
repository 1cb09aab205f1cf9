// The command dispatcher: the page's 40 command names, how each one runs, and its body. Names
// match exactly (bytes, case); anything else is left to the bridge's "not found" answer.
#pragma once

#include <span>
#include <string_view>

#include "webview/call.hpp"

namespace tarnwick::main {

/// How a command runs: inline and sync answer on the calling thread before the dispatcher returns
/// (sync bodies are the small wrappers; the two differ only in where the body lives); a task is
/// moved whole to the worker pool and answers from there. The kind describes the answer; the
/// calling thread is the bridge's command lane, never the window's thread.
enum class RunKind { inline_body, sync_wrapper, task };

using CommandBody = webview::Answer (*)(const webview::Call&);

struct CommandInfo {
    std::string_view name;
    RunKind kind;
    CommandBody body;
};

/// All 40 commands, in the order of the command table.
std::span<const CommandInfo> command_table();

/// The command of that exact name, or nullptr.
const CommandInfo* find_command(std::string_view name);

/// False for the commands a copy of the program may run on a data folder another copy holds:
/// they read, or sign in and out (a sign-in's activity entry is ordered by the log's own lock).
/// Every other command, also any added later, writes.
bool writes_to_folder(std::string_view name);

/// What the window runs for a call: a command that writes, on a data folder another running copy
/// holds, is answered with the sentence naming that copy; everything else goes to
/// `dispatch_command`.
bool dispatch_guarded(webview::Call&& call);

/// Runs the call's command and returns true, or returns false without answering when the name is
/// not a command. Called on the bridge's command lane, one call at a time in the order the page
/// made them, so commands that are not tasks run in that order. Every call that returns true is
/// answered exactly once: inline and sync before this returns, tasks later from a worker thread.
bool dispatch_command(webview::Call&& call);

}  // namespace tarnwick::main
