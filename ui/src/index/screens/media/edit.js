// Opening a library image in the image editor and keeping what comes back as a new image; the
// source image is never changed. The editor is reached through its named opener.
import { errText } from '../../rules/helpers.js';
import { aiReady } from '../../rules/extras-rules.js';
import { E } from '../../modules.js';
import {
  canPrivate, loadMedia, mediaAddBytes, mediaLoad, mediaMax, mediaOf,
} from '../../data/media.js';
import { closeDialog, toast } from '../../shell/dom.js';
import { lockedError } from '../../shell/lock.js';
import { openScreen } from '../../shell/navigate.js';
import { may, who } from '../../shell/rights.js';
import { render } from '../../shell/screen.js';
import { S } from '../../state.js';
import { aiMask } from '../../data/extras.js';
import { pickMedia } from './picker.js';

/** Opens a copy of the image in the editor and adds the result as a new image. */
export async function editMedia(id) {
  const m = mediaOf(id);
  if (!m) return;
  if (!may('write')) {
    toast(E.whyNot(who(), 'write'));
    return;
  }
  closeDialog();
  const ai = aiReady(S.extras);
  let result;
  try {
    const url = await mediaLoad(id);
    result = await openScreen('image-editor', {
      url,
      name: m.name,
      type: m.type,
      maxBytes: mediaMax(),
      pick: async () => {
        const ref = await pickMedia({ title: 'Add an image as a layer' });
        const other = ref && mediaOf(E.mediaId(ref));
        return other ? { url: await mediaLoad(other.id), name: other.name, type: other.type } : null;
      },
      removeBackground: ai?.ok ? aiMask : undefined,
      aiLabel: ai?.label ?? '',
      aiNote: ai && !ai.ok ? ai.why : '',
    });
  } catch (e) {
    toast(`The image editor could not be opened: ${errText(e)}`);
    return;
  }
  if (!result) return;
  try {
    const bytes = new Uint8Array(await result.blob.arrayBuffer());
    const priv = canPrivate() && (Boolean(m.private) || !may('manageMedia'));
    const rec = await mediaAddBytes(bytes, { name: result.name, private: priv, tags: m.tags ?? [], from: m.id });
    await loadMedia();
    render();
    toast(rec?.existed
      ? 'That picture is already in the library.'
      : `Saved as ${rec.name}${priv ? ', private' : ''}. ${m.name} is unchanged.${result.note ? ` ${result.note}` : ''}`);
  } catch (e) {
    if (!lockedError(e)) toast(`Could not save the edited image: ${errText(e)}`);
  }
}
