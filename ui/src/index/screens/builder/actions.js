// Opening the template builder and saving what it makes: the builder's scripts load on first use,
// a template made in it opens again (a built-in one as the user's own copy), and its result is
// stored as a template package. Other screens reach it by name: 'builder-new-template',
// 'builder-open-template' (id), 'builder-new-document-type' and 'builder-open-document-type'
// (id, {document, issuer} of the document tab it was opened from).
import { command } from '../../data/bridge.js';
import { logEvent, saveError } from '../../data/saving.js';
import { errText, today } from '../../rules/helpers.js';
import {
  CHANGED_BODY, NEW_DOC, SAMPLE_CLIENT, SAMPLE_PERSON, changedOutside, changedQuestion, copyName, pageOfMeta, previewDocument, resultFiles, resultMeta,
} from '../../rules/builder-rules.js';
import { sampleFor } from '../../rules/samples.js';
import { E, T, libs } from '../../modules.js';
import { loadMedia, mediaOf } from '../../data/media.js';
import { sniffImage } from '../../rules/media-rules.js';
import { ask, toast } from '../../shell/dom.js';
import { hasOpener, openScreen, registerOpeners } from '../../shell/navigate.js';
import { MEDIA, fontsReady, isDocTpl } from '../../shell/previews.js';
import { mountBodyEditor } from './body-editor.js';
import { render } from '../../shell/screen.js';
import { S } from '../../state.js';

export const BUILDER_MSG = Object.freeze({
  notBuilt: (name) => `${name} was not made with the builder, so it opens in the code editor.`,
  openFailed: (e) => `The template builder could not be opened: ${e}`,
  saved: (name) => `Saved ${name}. Pick it for an issuer with Use for …, or customise it.`,
  savedForTab: (name) => `Saved ${name}.`,
  carried: (name) => `Saved ${name}, and this document uses it now. Save the document to keep that.`,
  discardBody: 'It is not saved anywhere.',
});

const loaded = new Map();

/** Adds a script of the page's folder once; a failed load can be tried again. */
export function loadScript(src) {
  if (!loaded.has(src)) {
    loaded.set(src, new Promise((resolve, reject) => {
      const el = document.createElement('script');
      el.src = src;
      el.onload = () => resolve();
      el.onerror = () => {
        loaded.delete(src);
        el.remove();
        reject(new Error(`${src} could not be loaded.`));
      };
      document.head.append(el);
    }));
  }
  return loaded.get(src);
}

/** The canvas library, then the builder. */
export async function loadBuilder() {
  await loadScript('grapes.min.js');
  await loadScript('builder.js');
  return globalThis.TarnwickBuilder;
}

const absolute = (path) => new URL(path, document.baseURI).href;

let fontsOnce = null;
/** The @font-face rules of the page's fonts at the app's own addresses; read once a session. */
export function builderFonts() {
  fontsOnce ??= readFonts();
  return fontsOnce;
}

async function readFonts() {
  const face = (family, file, weight, style) =>
    `@font-face{font-family:"${family}";src:url("${absolute(`fonts/${file}`)}");font-weight:${weight};font-style:${style}}`;
  const rules = [
    face('Tarnwick Sans', 'Arimo-Regular.ttf', 400, 'normal'), face('Tarnwick Sans', 'Arimo-Bold.ttf', 700, 'normal'),
    face('Tarnwick Sans', 'Arimo-Italic.ttf', 400, 'italic'), face('Tarnwick Sans', 'Arimo-BoldItalic.ttf', 700, 'italic'),
  ];
  const families = ['Tarnwick Sans'];
  try {
    const catalogue = await (await fetch('fonts/fonts.json')).json();
    for (const fam of Array.isArray(catalogue?.families) ? catalogue.families : []) {
      if (typeof fam?.family !== 'string' || !/^[\w -]+$/.test(fam.family)) continue;
      families.push(fam.family);
      for (const f of Array.isArray(fam.faces) ? fam.faces : []) {
        if (typeof f?.file === 'string' && /^[\w.-]+$/.test(f.file)) rules.push(face(fam.family, f.file, Number(f.weight) || 400, f.style === 'italic' ? 'italic' : 'normal'));
      }
    }
  } catch {
    // Without the catalogue the canvas shows the base family only.
  }
  return { css: rules.join('\n'), families };
}

function assetUrlsOf(files) {
  const urls = {};
  for (const [path, data] of Object.entries(files ?? {})) {
    if (path.startsWith('assets/') && data instanceof Uint8Array) urls[path] = URL.createObjectURL(new Blob([data], { type: sniffImage(data) || 'image/png' }));
  }
  return urls;
}

/**
 * A library image for the template: picked (a private one is shared first, since everyone using
 * the template sees it), then read. Null when none was picked or it is not in the library.
 */
export async function pickTemplateImage() {
  const ref = await openScreen('issuer-logo-pick', 'Add an image to the template', '', 'a template');
  const id = ref ? E.mediaId(ref) : '';
  if (!id) return null;
  if (!mediaOf(id)) await loadMedia();
  const m = mediaOf(id);
  if (!m) return null;
  const read = await S.local('media_read', { id });
  const bytes = read instanceof Uint8Array ? read : new Uint8Array(read ?? []);
  return { name: m.name, type: m.type || sniffImage(bytes) || 'image/png', ext: m.ext || 'png', bytes };
}

/** A new template's id: "tpl-" and a record id the storage accepts. */
const newId = () => `tpl-${String(E.uid()).replace(/[^A-Za-z0-9_-]/g, '')}`;

async function storePackage(id, files) {
  const { fflate } = libs();
  const enc = new TextEncoder();
  const entries = Object.fromEntries(Object.entries(files).map(([p, v]) => [p, typeof v === 'string' ? enc.encode(v) : v]));
  const zip = fflate.zipSync(entries, { level: 6 });
  await command('save_template', zip, { headers: { 'x-template-id': id, 'x-day': today() } });
  return zip;
}

/**
 * The preview data of a document type with the given (edited) meta: the real document of the tab
 * it was opened from for that document's issuer, else a made-up document for the first issuer.
 */
export function contextFor(meta, { source, document: doc, issuer } = {}) {
  const typeId = source?.id ?? 'new-doc';
  const tplMeta = T.normMeta({ ...(source?.meta ?? {}), kind: 'document', document: { ...meta, language: meta?.language || 'en' } });
  const iss = issuer ?? S.issuers[0] ?? E.blankIssuer?.() ?? {};
  const asType = { ...iss, template: { ...(iss.template ?? {}), id: typeId } };
  const document = doc
    ? { ...doc, issuer: undefined, typeId }
    : previewDocument(meta, { typeId, day: today(), person: SAMPLE_PERSON, client: S.clients[0] ?? SAMPLE_CLIENT, place: iss.city || SAMPLE_PERSON.city });
  if (!doc && meta?.numberFormat) document.number = E.nextDocNumber([], iss, typeId, meta.numberFormat, today());
  return T.docContext(document, asType, tplMeta, (ref) => MEDIA.url(ref));
}

/**
 * Opens the builder on a template (id), or on a new one (no id). A built-in template opens as a
 * copy of the user's own; one made without the builder says so and opens nothing. A document type
 * (or, without an id, kind "document") opens in document mode; opts.document and opts.issuer
 * are the document of the tab it was opened from.
 * @returns {Promise<object|null>} the stored library entry, or null when nothing was saved
 */
export async function buildTemplate(id, { components, kind, document: tabDoc, issuer: tabIssuer } = {}) {
  const source = id ? S.templates.find((t) => t.id === id) : null;
  if (id && !source) return null;
  const isDoc = source ? isDocTpl(source) : kind === 'document';
  const own = Boolean(source && !source.builtin);
  const name = source?.meta?.name || 'Untitled template';
  let record = null;
  let page = null;
  if (source) {
    let B;
    try {
      B = await loadBuilder();
    } catch (e) {
      toast(BUILDER_MSG.openFailed(errText(e)));
      return null;
    }
    record = typeof source.files['builder.json'] === 'string' ? B.readBuilder(source.files['builder.json']) : null;
    if (!record?.project) {
      toast(BUILDER_MSG.notBuilt(name));
      return null;
    }
    page = record.page ?? pageOfMeta(source.meta);
    if (own) {
      const changed = changedOutside(source.files, source.meta.entry, record, B.builtCode);
      if (changed.length && !(await ask(changedQuestion(changed, name), CHANGED_BODY, 'Open in the builder'))) return null;
    }
  }
  let B;
  try {
    B = await loadBuilder();
    await fontsReady();
  } catch (e) {
    toast(BUILDER_MSG.openFailed(errText(e)));
    return null;
  }
  const issuer = S.issuers[0] ?? E.blankIssuer?.() ?? {};
  const docMeta = isDoc ? T.normDocMeta(source ? source.meta.document : NEW_DOC) : null;
  const tab = { source, document: tabDoc, issuer: tabIssuer };
  const context = isDoc
    ? contextFor(docMeta, tab)
    : T.context(sampleFor(S, issuer, false, today()), issuer, source?.meta ?? null, () => '');
  const fonts = await builderFonts();
  const assetUrls = assetUrlsOf(source?.files);
  B.setConfirm((question) => ask(question, BUILDER_MSG.discardBody, 'Discard', true));
  let result;
  try {
    result = await B.open({
      name: source ? (own ? name : copyName(name)) : isDoc ? 'New document type' : 'New template',
      project: record?.project, page, kind: isDoc ? 'document' : 'invoice',
      ...(isDoc && { document: docMeta, contextFor: (meta) => contextFor(meta, tab), docCss: T.DOC_BODY_CSS, bodyEditor: mountBodyEditor }),
      customCss: typeof source?.files['custom.css'] === 'string' ? source.files['custom.css'] : '',
      context, settings: source?.meta?.settings ?? [], fill: T.fill, colors: T.colors,
      fontCss: fonts.css, varsCss: T.cssVars(context.colors), families: fonts.families, assetUrls,
      grapesCss: 'grapes.min.css', ...(S.local && { pickImage: pickTemplateImage }), ...(!source && Array.isArray(components) && { components }),
    });
  } catch (e) {
    toast(BUILDER_MSG.openFailed(errText(e)));
    return null;
  } finally {
    for (const url of Object.values(assetUrls)) URL.revokeObjectURL(url);
  }
  if (!result) return null;
  return saveResult(B, result, source, own, tab);
}

/**
 * Stores a builder result as a template package and puts it into the library. Opened from a
 * document tab (tab.document), a copy of the document's own type is carried over to the copy.
 */
export async function saveResult(B, result, source, own, tab = {}) {
  const meta = resultMeta(result, { source, own, normMeta: T.normMeta });
  const files = resultFiles(result, meta, { source, note: B.BUILT_NOTE, builderJson: B.builderJson, metaJson: T.metaJson });
  const id = own ? source.id : newId();
  try {
    await storePackage(id, files);
  } catch (e) {
    saveError(e);
    return null;
  }
  const entry = { id, builtin: false, meta, files, stamp: `saved-${Date.now()}` };
  const at = S.templates.findIndex((t) => t.id === id);
  if (at >= 0) S.templates[at] = entry;
  else S.templates.push(entry);
  // Previews are kept by the template's stamp, which is new, so the others' drawings stay valid.
  logEvent('template.save', id, {});
  if (tab.document) {
    const carried = Boolean(source && !own && source.id === tab.document.typeId && hasOpener('document-carry-type'));
    if (carried) await openScreen('document-carry-type', source.id, id, tab.document);
    toast(carried ? BUILDER_MSG.carried(meta.name) : BUILDER_MSG.savedForTab(meta.name));
  } else toast(BUILDER_MSG.saved(meta.name));
  render();
  return entry;
}

registerOpeners({
  // options.components: a page to start from instead of the start page.
  'builder-new-template': (options) => buildTemplate(null, options),
  'builder-open-template': (id) => buildTemplate(id),
  'builder-new-document-type': () => buildTemplate(null, { kind: 'document' }),
  // tab: {document, issuer} of the document tab the builder was opened from, when it was.
  'builder-open-document-type': (id, tab = {}) => buildTemplate(id, { document: tab.document, issuer: tab.issuer }),
});
