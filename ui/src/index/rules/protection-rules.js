// The decisions of the protection screens that need no page: the new-password rule, matching the
// end of the recovery key, the name offered when protection is switched on, when the idle lock
// fires, and the texts of the lock setting. Pure: no DOM, no commands, no state.

/** The minimum length of a password, counted in Unicode code points as the native side counts it. */
export const MIN_PASSWORD_CHARS = 8;

/** The idle-lock choices of the Data dialog, in minutes; 0 means never. */
export const LOCK_CHOICES = Object.freeze([5, 10, 15, 30, 60, 0]);

export const ROLE_LABEL = Object.freeze({ admin: 'Admin', editor: 'Editor', viewer: 'Viewer' });

/** How often the idle lock looks at the time of the last use. */
export const IDLE_CHECK_MS = 20000;

/** The label of a lock choice. */
export const lockLabel = (minutes) => (Number(minutes) === 0 ? 'Never' : `${minutes} minutes without use`);

/** The toast after the lock setting changed. */
export const lockToast = (minutes) => (Number(minutes) === 0
  ? 'The app no longer locks by itself.'
  : `The app locks after ${minutes} minutes without use.`);

/**
 * Checks a new password typed twice.
 * @returns {{password: string} | {error: string}} the password, or the form's sentence
 */
export function checkNewPassword(first, second) {
  const a = String(first ?? '');
  if ([...a].length < MIN_PASSWORD_CHARS) return { error: 'Use at least 8 characters for the password.' };
  if (a !== String(second ?? '')) return { error: 'The two passwords are not the same.' };
  return { password: a };
}

/**
 * Whether the typed text is the recovery key's last four characters. The key's alphabet has no
 * O, I or L, so those read as the digits they look like, and case does not matter.
 */
export function recoveryTailMatches(typed, code) {
  const want = String(code ?? '').slice(-4);
  const got = String(typed ?? '').trim().toUpperCase().replace(/O/g, '0').replace(/[IL]/g, '1');
  return want.length === 4 && got === want;
}

// Company forms: a name with one of them names a firm, not the person who signs in.
const COMPANY_WORD = /(?<![\p{L}\p{N}])(?:ltd|llc|doo|dooel|gmbh|inc)(?![\p{L}\p{N}])/iu;

/** The name offered in "Your name": the only issuer's name unless it names a company; else "". */
export function offeredName(issuers) {
  if (!Array.isArray(issuers) || issuers.length !== 1) return '';
  const name = typeof issuers[0]?.name === 'string' ? issuers[0].name.trim() : '';
  return COMPANY_WORD.test(name) ? '' : name;
}

/**
 * Whether the idle lock fires now: a protected folder, someone signed in, a lock time of more
 * than 0 minutes, and more than that time since the last use.
 * @param {{protected: boolean, signedIn: boolean, lockMinutes: unknown, lastUse: number, now: number}} s
 */
export function idleDue(s) {
  if (!s.protected || !s.signedIn) return false;
  const minutes = Number(s.lockMinutes);
  if (!Number.isFinite(minutes) || minutes <= 0) return false;
  return s.now - s.lastUse > minutes * 60000;
}

/** The recovery key as the dialog shows it: its first four groups, then the last four. */
export function recoveryLines(code) {
  const groups = String(code ?? '').split('-');
  return [groups.slice(0, 4).join('-'), groups.slice(4).join('-')];
}
