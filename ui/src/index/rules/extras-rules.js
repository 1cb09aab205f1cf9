// What the page makes of the installed extras package: whether the AI model is ready here, the
// sentence that describes the package, the ids of its templates and the texts of a batch of
// background removals. Pure: the extras status comes in as an argument.
import { countText } from './media-rules.js';

export const AI_LABEL = 'The AI model finds the subject and removes the rest. It runs on this computer.';
export const AI_MISSING = 'AI background removal comes with the full package.';

/** Mebibytes as gigabytes with one decimal, a trailing ".0" dropped: 6500 → "6.3 GB", 8192 → "8 GB". */
export const gb = (mb) => `${(Number(mb) / 1024).toFixed(1).replace(/\.0$/, '')} GB`;

/** Whether the status is an installed package with its description. */
export const extrasOn = (x) => Boolean(x?.installed && x.manifest && typeof x.manifest === 'object');

/** {label, ok, why} of the AI model, or null when the package brings none that runs here. */
export function aiReady(x) {
  if (!extrasOn(x) || x.ai !== true) return null;
  const spec = x.manifest.background ?? {};
  const mem = x.aiMemory;
  let label = typeof spec.label === 'string' && spec.label ? spec.label : AI_LABEL;
  if (mem) label += ` While it works it needs about ${gb(mem.needMb)} of free memory.`;
  if (mem && mem.enough === false) {
    return {
      label,
      ok: false,
      why: `The AI background removal needs about ${gb(mem.needMb)} of memory, and this computer has ${gb(mem.totalMb)}. The background can still be removed by its colour.`,
    };
  }
  return { label, ok: true, why: '' };
}

/** One sentence about the installed package: "Studio extras: AI background removal, 3 sample images.". */
export function extrasText(x) {
  const m = x?.manifest ?? {};
  const parts = [];
  if (m.background?.model) parts.push(x?.ai === true ? 'AI background removal' : 'AI background removal (not for this system)');
  if (Array.isArray(m.samples) && m.samples.length) parts.push(countText(m.samples.length, 'sample image'));
  if (Array.isArray(m.templates) && m.templates.length) parts.push(countText(m.templates.length, 'extra template'));
  const name = typeof m.name === 'string' && m.name ? m.name : 'Extras';
  return `${name}${parts.length ? `: ${parts.join(', ')}` : ''}.`;
}

/** The last part of a path inside the package. */
export const lastPart = (path) => String(path ?? '').split('/').filter(Boolean).pop() ?? '';

/** The template id of a package zip of the extras: "templates/Report.ZIP" → "extra:Report". */
export const extraTemplateId = (path) => `extra:${lastPart(path).replace(/\.zip$/i, '')}`;

/** Whether a line of the template problems is about a template of the extras. */
export const extraProblem = (line) => /^(Extra template |The extra template )/.test(String(line));

/**
 * The library with the templates of the installed extras in place of those read before: the
 * built-in designs, then the extras' templates, then the user's, as at start. An extra template
 * whose id is taken already is named in the problems and left out, so an id always finds one
 * template. Returns {templates, problems}.
 */
export function withExtraTemplates(library, extras) {
  const seen = new Set(library.filter((t) => t.stamp !== 'extra').map((t) => t.id));
  const kept = [];
  const problems = [];
  for (const t of extras) {
    if (seen.has(t.id)) {
      problems.push(`Extra template ${t.id} is left out: another template has that id.`);
      continue;
    }
    seen.add(t.id);
    kept.push(t);
  }
  const builtins = library.filter((t) => t.stamp === 'builtin');
  const rest = library.filter((t) => t.stamp !== 'builtin' && t.stamp !== 'extra');
  return { templates: [...builtins, ...kept, ...rest], problems };
}

/** The label of the batch's start button for n chosen images. */
export const batchStartLabel = (n) => `Remove ${n === 1 ? 'the background' : countText(n, 'background')}`;

/**
 * The summary of a batch run: {title, result, failHead, failures, stopped} ("" for a part that
 * does not apply). made: results saved as new images; existed: results that were in the library
 * already; failures: "name: error" texts; left: images not done because the run was stopped.
 */
export function batchSummary({ made, existed, failures, left }) {
  const done = made + existed;
  const title = done === 0 ? 'No backgrounds removed' : done === 1 ? 'One background removed' : `${countText(done, 'background')} removed`;
  let result = '';
  if (done) {
    const where = existed
      ? `${countText(existed, 'result')} ${existed === 1 ? 'was' : 'were'} in the library already.`
      : 'The new images are in the library, named “… (no background)”.';
    result = `${where} The originals are unchanged.`;
  }
  const failHead = failures.length
    ? `${failures.length === 1 ? 'One image' : countText(failures.length, 'image')} could not be done:`
    : '';
  const stopped = left ? `Stopped: ${left === 1 ? 'one image was' : `${countText(left, 'image')} were`} not done.` : '';
  return { title, result, failHead, failures: [...failures], stopped };
}
