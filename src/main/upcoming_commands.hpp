// Commands whose work comes in later versions: the vault's people and settings, the media
// library and the extras package. Each reads its arguments as
// the command table gives them (so argument errors are already final) and then answers
// "This is not available yet.".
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
webview::Answer cmd_extras_status(const webview::Call& call);
webview::Answer cmd_extras_install(const webview::Call& call);

}  // namespace tarnwick::main
