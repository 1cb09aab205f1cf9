// The one way numbers are written into preview markup and path data: two decimals at most,
// halves rounded up, shortest form (595, 841.89, 0.5).

/**
 * Writes a number with at most two decimals. The rounding works on the decimal digits of the
 * shortest round-trip text, so 1.005 gives "1.01" (binary 1.005 is slightly below it) and a tie
 * goes towards +infinity as halves up: -0.125 gives "-0.12". Values that are not finite give "0".
 */
export function shortNum(n) {
  if (typeof n !== 'number') n = Number(n);
  if (!Number.isFinite(n)) return '0';
  const negative = n < 0;
  const text = String(Math.abs(n));
  if (text.includes('e')) {
    // Below 1e-6 the number rounds to 0; from 1e21 on it has no decimals to round.
    return Math.abs(n) < 1 ? '0' : String(n);
  }
  const dot = text.indexOf('.');
  if (dot < 0) return negative && n !== 0 ? '-' + text : text;
  let whole = text.slice(0, dot);
  const frac = text.slice(dot + 1);
  let kept = frac.slice(0, 2);
  const rest = frac.slice(2);
  // Halves up: a positive number with a dropped part of half or more grows; a negative one
  // grows in size only when the dropped part is more than an exact half.
  const up = rest !== '' && (negative ? rest > '5' : rest >= '5');
  if (up) {
    const digits = incrementDigits(whole + kept.padEnd(2, '0'));
    whole = digits.slice(0, -2);
    kept = digits.slice(-2);
  }
  kept = kept.replace(/0+$/, '');
  const out = kept ? `${whole}.${kept}` : whole;
  return negative && /[1-9]/.test(out) ? '-' + out : out;
}

/** Adds one to a string of decimal digits ("0999" gives "1000", "99" gives "100"). */
function incrementDigits(digits) {
  const out = digits.split('');
  let i = out.length - 1;
  while (i >= 0 && out[i] === '9') out[i--] = '0';
  if (i < 0) return '1' + out.join('');
  out[i] = String.fromCharCode(out[i].charCodeAt(0) + 1);
  return out.join('');
}
