// The seven media commands. Each runs as a task: it reads its arguments, works out the data
// folder, takes the sign-in lock for its whole body in a protected folder (then the media lock
// for a change) and calls one function of src/media; a change's activity entry is written once
// the lock is released.
#pragma once

#include "webview/call.hpp"

namespace tarnwick::main {

webview::Answer cmd_media_list(const webview::Call& call);
webview::Answer cmd_media_read(const webview::Call& call);
webview::Answer cmd_media_thumb(const webview::Call& call);
webview::Answer cmd_media_thumb_put(const webview::Call& call);
webview::Answer cmd_media_add(const webview::Call& call);
webview::Answer cmd_media_update(const webview::Call& call);
webview::Answer cmd_media_delete(const webview::Call& call);

}  // namespace tarnwick::main
