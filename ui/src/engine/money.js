// Reading typed numbers, rounding to cents, invoice totals and the text of amounts.
// Amounts are plain doubles; the one rounding rule lives in round2.

import { SYM } from './currencies.js';
import { hasOwn, isObj, text } from './text.js';

const LEADING_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

/**
 * Reads what a user typed as a number. White space is dropped; when both "," and "." occur the
 * later one is the decimal mark and the other groups thousands, else the first "," is the
 * decimal mark. The longest leading decimal number counts; nothing readable gives 0.
 */
export function num(value) {
  let s = value == null ? '' : String(value);
  s = s.replace(/\s+/g, '');
  const comma = s.lastIndexOf(',');
  const dot = s.lastIndexOf('.');
  if (comma >= 0 && dot >= 0) {
    // "1,234.50" and "1.234,50" both mean 1234.5.
    s = comma > dot ? s.replace(/\./g, '').replace(',', '.') : s.replace(/,/g, '');
  } else {
    s = s.replace(',', '.');
  }
  const m = LEADING_NUMBER.exec(s);
  if (!m) return 0;
  const n = Number(m[0]);
  return Number.isFinite(n) ? n : 0;
}

/** Adds one to a string of decimal digits. */
function incrementDigits(digits) {
  const out = digits.split('');
  let i = out.length - 1;
  while (i >= 0 && out[i] === '9') out[i--] = '0';
  if (i < 0) return '1' + out.join('');
  out[i] = String.fromCharCode(out[i].charCodeAt(0) + 1);
  return out.join('');
}

/**
 * Rounds to cents, an exact half away from zero on the decimal digits of the shortest text
 * that reads back as x. So 1.005 gives 1.01 and -1.005 gives -1.01, which x * 100 rounding
 * gets wrong because 1.005 is stored as 1.00499999999999989...
 */
export function round2(x) {
  if (typeof x !== 'number') x = Number(x);
  if (!Number.isFinite(x)) return x;
  const s = Math.abs(x).toString();
  const e = s.indexOf('e');
  const mantissa = e < 0 ? s : s.slice(0, e);
  const exponent = e < 0 ? 0 : Number(s.slice(e + 1));
  const dot = mantissa.indexOf('.');
  const digits = dot < 0 ? mantissa : mantissa.slice(0, dot) + mantissa.slice(dot + 1);
  const point = (dot < 0 ? mantissa.length : dot) + exponent; // digits before the decimal point
  const keep = point + 2;
  if (digits.length <= keep) return x;
  let kept = keep > 0 ? digits.slice(0, keep) : '';
  const roundUp = keep >= 0 && digits.charCodeAt(keep) >= 53; // '5'
  if (roundUp) kept = incrementDigits(kept || '0');
  if (kept === '' || /^0*$/.test(kept)) return 0;
  const padded = kept.padStart(3, '0');
  const value = Number(padded.slice(0, -2) + '.' + padded.slice(-2));
  return x < 0 ? -value : value;
}

/** Line amounts, subtotal, tax and total of an invoice or draft; every amount rounded to cents. */
export function calc(x) {
  const list = isObj(x) && Array.isArray(x.items) ? x.items : [];
  const items = list.map((it) => {
    const line = isObj(it) ? it : {};
    const qty = num(line.qty);
    const rate = num(line.rate);
    return { desc: text(line.desc), qty, rate, amount: round2(qty * rate) };
  });
  let sum = 0;
  for (const it of items) sum += it.amount;
  const subtotal = round2(sum);
  const taxRate = num(isObj(x) ? x.taxRate : undefined);
  const tax = round2((subtotal * taxRate) / 100);
  return { items, subtotal, taxRate, tax, total: round2(subtotal + tax) };
}

function groupThousands(intPart) {
  let out = '';
  for (let i = intPart.length; i > 0; i -= 3) {
    out = intPart.slice(Math.max(0, i - 3), i) + (out ? ' ' + out : '');
  }
  return out;
}

/**
 * The magnitude of n with exactly `decimals` decimals (rounded from the exact binary value, a
 * half away from zero, as toFixed does), thousands grouped by a space, "-" when n is below zero.
 */
export function fmtNum(n, decimals = 2) {
  let x = typeof n === 'number' ? n : Number(n);
  if (!Number.isFinite(x)) x = 0;
  const d = Math.min(20, Math.max(0, Math.trunc(Number(decimals)) || 0));
  const mag = Math.abs(x);
  // toFixed falls back to exponent notation from 1e21; such magnitudes are whole numbers.
  const fixed = mag < 1e21 ? mag.toFixed(d) : BigInt(mag).toString() + (d ? '.' + '0'.repeat(d) : '');
  const dot = fixed.indexOf('.');
  const intPart = dot < 0 ? fixed : fixed.slice(0, dot);
  const frac = dot < 0 ? '' : fixed.slice(dot);
  return (x < 0 ? '-' : '') + groupThousands(intPart) + frac;
}

/** An amount with its currency: "€ 1 234.50", "1 234.50 CHF", or the number and a space. */
export function money(n, currency, trim) {
  const whole = trim && Number.isInteger(round2(typeof n === 'number' ? n : Number(n)));
  const number = fmtNum(n, whole ? 0 : 2);
  const code = typeof currency === 'string' ? currency : '';
  if (hasOwn(SYM, code)) return SYM[code] + ' ' + number;
  return number + ' ' + code;
}

const wholeOrTwo = (v) => {
  const x = typeof v === 'number' ? v : Number(v);
  return fmtNum(x, Number.isInteger(x) ? 0 : 2);
};

/** A quantity: no decimals when whole (40), else two (1.50). */
export const qtyText = (q) => wholeOrTwo(q);

/** A tax rate, written like a quantity (20, 7.50). */
export const pctText = (rate) => wholeOrTwo(rate);
