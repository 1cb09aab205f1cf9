// Writing the workspace: the whole data file goes through `save_data` on one serial queue after
// every change, and the page's own activity entries go to `log_event` in a protected folder.
// The page's side effects arrive as `env`, so the rules here run without a page.
import { E } from '../modules.js';
import { errText } from '../rules/helpers.js';
import { loadedForms, loadedFormsOwner } from './loaded-forms.js';

const utf8 = new TextEncoder();

const KIND = Object.freeze({
  invoices: 'invoice', clients: 'client', issuers: 'issuer', documents: 'document', persons: 'persons',
});

/**
 * The record operations over a state.
 * @param {object} env
 * @param {object} env.S the page state (collections, local, vault)
 * @param {{add: Function}} env.queue the save queue
 * @param {() => string} env.day today's DayStamp
 * @param {(msg: string) => void} env.toast
 * @param {() => Promise<void>} env.reload reads everything from the folder again
 * @param {(e: unknown) => boolean} env.lockedError shows sign-in for a "locked:" answer
 * @param {(id: string) => string} env.templateName
 */
export function records(env) {
  const { S, queue } = env;

  /**
   * The data file text of the state as it is now. Records the load only normalised go in the
   * form they were loaded in, so a person without the right to change them can still save.
   */
  const workspaceText = () => E.dataFileText(loadedForms.storedForms({
    issuers: S.issuers, clients: S.clients, invoices: S.invoices, documents: S.documents,
    persons: S.persons, languages: S.languages,
  }, loadedFormsOwner(S.vault)));

  const keptOf = (answer) => (Array.isArray(answer?.kept) ? answer.kept : []);

  /**
   * Queues a save of the whole workspace as it is at this call. Resolves to the answer of
   * save_data; in memory mode to null at once, writing nothing.
   */
  function persist() {
    const call = S.local;
    if (!call) return Promise.resolve(null);
    // The text goes as the raw body and the day as a header: the native side stores the bytes
    // as they come, with no JSON around the text to escape here and parse there.
    const body = utf8.encode(workspaceText());
    const headers = { 'x-day': env.day() };
    return queue.add(() => call('save_data', body, { headers })).then((answer) => {
      const kept = keptOf(answer);
      if (kept.length) {
        env.toast(`Not saved, you don't have the right to change: ${kept.map(String).join(', ')}.`);
        env.reload();
      }
      return answer;
    });
  }

  const protectedAndSignedIn = () => Boolean(S.vault?.protected && S.vault?.me);

  /** Sends an activity entry of the page's own; only in a protected folder with someone signed in. */
  async function logEvent(action, target, detail) {
    if (!S.local || !protectedAndSignedIn()) return;
    try {
      await S.local('log_event', { action, target: E.logTarget(target), detail: detail ?? {} });
    } catch {
      // The entry is lost; the change itself was saved.
    }
  }

  const issuerName = (rec) => S.issuers.find((i) => i.id === rec.issuerId)?.name || rec.issuer?.name || '';

  function targetOf(kind, rec) {
    if (kind === 'invoice') return [rec.number ?? '', { issuer: issuerName(rec), status: rec.status ?? '' }];
    if (kind === 'document') {
      const title = [rec.title, rec.number].filter((x) => typeof x === 'string' && x).join(' ');
      return [title || 'untitled', { issuer: issuerName(rec), status: rec.status ?? '' }];
    }
    if (kind === 'issuer') return [rec.name ?? '', { template: env.templateName(E.template(rec).id) }];
    return [rec.name ?? '', {}];
  }

  /** Logs a saved change unless nothing was saved or the folder refused part of it. */
  function logChange(collection, rec, change, action, answer) {
    if (!rec || keptOf(answer).length) return Promise.resolve();
    const kind = KIND[collection];
    const name = typeof action === 'string' && action.includes('.') ? action : `${kind}.${change}`;
    const [target, detail] = targetOf(kind, rec);
    return logEvent(name, target, detail);
  }

  /**
   * Adds or replaces one record, saves and logs; resolves to its id. The change stays in memory
   * when the save fails (the next save writes it); the failure is the caller's to show.
   */
  async function put(collection, id, data, action) {
    const list = S[collection];
    const recId = id || E.uid();
    const at = id ? list.findIndex((r) => r.id === id) : -1;
    const rec = { ...data, id: recId };
    if (at >= 0) list[at] = rec;
    else list.push(rec);
    const answer = await persist();
    await logChange(collection, rec, at >= 0 ? 'edit' : 'add', action, answer);
    return recId;
  }

  /** Removes a record, saves and logs kind.delete. */
  async function del(collection, id) {
    const list = S[collection];
    const at = list.findIndex((r) => r.id === id);
    const rec = at >= 0 ? list.splice(at, 1)[0] : null;
    const answer = await persist();
    await logChange(collection, rec, 'delete', undefined, answer);
  }

  /** Reports a failed save: sign-in again for "locked:", else a toast. */
  function saveError(e) {
    if (env.lockedError(e)) return;
    env.toast(`Could not save: ${errText(e)}`);
  }

  return { workspaceText, persist, put, del, logEvent, logChange, saveError };
}
