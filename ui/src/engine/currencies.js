// Currency codes offered by the editors and the symbols printed in front of amounts.

/** The currencies the invoice editor and the issuer defaults offer, in this order. */
export const CURRENCIES = Object.freeze(['EUR', 'USD', 'GBP', 'CHF', 'MKD', 'BGN']);

/** Currencies printed with a symbol before the number; every other code follows the number. */
export const SYM = Object.freeze({ EUR: '€', USD: '$', GBP: '£' });
