import { test } from 'node:test';
import assert from 'node:assert/strict';
import { C, DEFAULT_ACCENT, lum, markSvg, mix, onFill, onWhite } from '../../../ui/src/engine/index.js';

test('colour arithmetic gives the documented colour sets', () => {
  const cases = [
    ['accent soft of the default accent', mix(DEFAULT_ACCENT, C.white, 0.9), '#EAF4FC'],
    ['muted text on the default accent', mix(onFill(DEFAULT_ACCENT), DEFAULT_ACCENT, 0.28), '#C5DFF7'],
    ['white reads on the default accent', onFill(DEFAULT_ACCENT), '#FFFFFF'],
    ['the default accent reads on white as it is', onWhite(DEFAULT_ACCENT), '#2F8DE4'],
    ['a yellow accent is darkened for text (halves round up)', onWhite('#FACC15'), '#8A700C'],
    ['ink reads on yellow', onFill('#FACC15'), '#16233B'],
    ['muted text on yellow', mix(onFill('#FACC15'), '#FACC15', 0.28), '#565230'],
    ['light yellow', mix('#FACC15', C.white, 0.12), '#FBD231'],
    ['a refused colour counts as black', mix('blue', '#FFFFFF', 0.5), '#808080'],
    ['short colours are read', mix('#fff', '#000', 0), '#FFFFFF'],
  ];
  for (const [name, got, want] of cases) assert.equal(got, want, name);
  assert.equal(lum('#FFFFFF'), 1);
  assert.equal(lum('#000000'), 0);
});

test('markSvg draws the ring and the corner', () => {
  const svg = markSvg(52, '#112233');
  assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 52 52" width="52" height="52" aria-hidden="true">'));
  assert.match(svg, /<path d="M30\.34 50\.62A25 25 0 1 1 50\.62 30\.34L42\.74 28\.95A17 17 0 1 0 28\.95 42\.74Z" fill="#112233"\/>/);
  assert.match(svg, /<path d="M45 33L52 33L52 52L34 52L34 45L45 45Z" fill="#1E2A3A"\/>/, 'corner in navy by default');
  assert.match(markSvg(24), /fill="#2F8DE4"/, 'ring in the default accent by default');
  assert.doesNotMatch(markSvg(24, '" onload="x'), /" onload=/, 'a colour cannot add attributes');
});
