// The page's record operations (put, del, persist, logEvent, saveError) on its one save queue.
import { toast } from '../shell/dom.js';
import { today } from '../rules/helpers.js';
import { loadAll } from './load.js';
import { lockedError } from '../shell/lock.js';
import { tplName } from '../shell/previews.js';
import { records } from './records.js';
import { saveQueue } from './save-queue.js';
import { S } from '../state.js';

export const saves = saveQueue();

export const { workspaceText, persist, put, del, logEvent, saveError } = records({
  S,
  queue: saves,
  day: today,
  toast: (msg) => toast(msg),
  reload: () => loadAll(),
  lockedError: (e) => lockedError(e),
  templateName: (id) => tplName(id),
});
