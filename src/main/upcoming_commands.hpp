// Commands whose work comes in later versions: the vault's people and settings, the media
// library, the extras package, background removal, export and import, and template storage. Each
// reads its arguments as the command table gives them (so argument errors are already final) and
// then answers "This is not available yet.", except where the answer for the folders that exist
// today is known: list_templates in a plain folder.
#pragma once

#include "webview/call.hpp"

namespace tarnwick::main {

webview::Answer cmd_vault_setup(const webview::Call& call);
webview::Answer cmd_vault_change_password(const webview::Call& call);
webview::Answer cmd_vault_people(const webview::Call& call);
webview::Answer cmd_vault_add_person(const webview::Call& call);
webview::Answer cmd_vault_update_person(const webview::Call& call);
webview::Answer cmd_vault_reset_password(const webview::Call& call);
webview::Answer cmd_vault_remove_person(const webview::Call& call);
webview::Answer cmd_vault_new_recovery(const webview::Call& call);
webview::Answer cmd_vault_set_lock(const webview::Call& call);
webview::Answer cmd_media_list(const webview::Call& call);
webview::Answer cmd_media_read(const webview::Call& call);
webview::Answer cmd_media_thumb(const webview::Call& call);
webview::Answer cmd_media_thumb_put(const webview::Call& call);
webview::Answer cmd_media_add(const webview::Call& call);
webview::Answer cmd_media_update(const webview::Call& call);
webview::Answer cmd_media_delete(const webview::Call& call);
webview::Answer cmd_extras_status(const webview::Call& call);
webview::Answer cmd_extras_install(const webview::Call& call);
webview::Answer cmd_ai_mask(const webview::Call& call);
webview::Answer cmd_export_data(const webview::Call& call);
webview::Answer cmd_backup_now(const webview::Call& call);
webview::Answer cmd_import_workspace(const webview::Call& call);
webview::Answer cmd_add_pdf(const webview::Call& call);
webview::Answer cmd_list_templates(const webview::Call& call);
webview::Answer cmd_read_template(const webview::Call& call);
webview::Answer cmd_save_template(const webview::Call& call);
webview::Answer cmd_delete_template(const webview::Call& call);

}  // namespace tarnwick::main
