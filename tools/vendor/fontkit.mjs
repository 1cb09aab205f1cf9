// The font reader as one browser script behind the global `fontkit` (pdf-lib registers it).
export * from 'fontkit';
