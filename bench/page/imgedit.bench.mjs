// The image editor's heavy pixel work on a 12-megapixel picture (4000 x 3000): removing a
// background colour (everywhere, and from the edges) and softening a mask, each against a floor
// measured in the same run (one plain pass over the same pixels), so a busy machine moves both.
// Also growing a mask, refining one at mask size, and encodeWithin's decision loop on a
// 24-megapixel picture to 10 MB with a stand-in encoder. Prints medians; never fails.
//   node bench/page/imgedit.bench.mjs        (RUNS=n for more or fewer runs)
import { ops, mask as M } from '../../ui/src/imgedit/index.js';

const RUNS = Number(process.env.RUNS || 9);
const [W, H] = [4000, 3000];

function median(fn) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const t = process.hrtime.bigint();
    fn();
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function medianAsync(fn) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const t = process.hrtime.bigint();
    await fn();
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

// A scan of a logo: an off-white background with a little noise, coloured discs and rings, and
// white inside the rings (kept when removing from the edges).
function scan() {
  const p = ops.picture(W, H);
  const d = p.data;
  let seed = 7;
  const noise = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 28) - 8;
  for (let y = 0, i = 0; y < H; y++) {
    for (let x = 0; x < W; x++, i += 4) {
      const [cx, cy] = [(x % 800) - 400, (y % 750) - 375];
      const r2 = cx * cx + cy * cy;
      const ring = r2 < 300 * 300 && r2 > 200 * 200;
      const disc = r2 < 80 * 80;
      const v = ring ? [30, 60, 160] : disc ? [200, 40, 40] : [248, 248, 246];
      d[i] = v[0] + noise();
      d[i + 1] = v[1] + noise();
      d[i + 2] = v[2] + noise();
      d[i + 3] = 255;
    }
  }
  return p;
}

// A subject mask of the same size: a soft-edged blob.
function blob() {
  const a = new Uint8Array(W * H);
  for (let y = 0, i = 0; y < H; y++) {
    for (let x = 0; x < W; x++, i++) {
      const d = Math.hypot((x - W / 2) / (W * 0.35), (y - H / 2) / (H * 0.4));
      a[i] = d < 0.98 ? 255 : d > 1.02 ? 0 : Math.round(((1.02 - d) / 0.04) * 255);
    }
  }
  return a;
}

const picture = scan();
const a = blob();
const line = (label, ms, floor) =>
  console.log(`${label.padEnd(56)} median ${ms.toFixed(1).padStart(7)} ms${floor ? `  (${(ms / floor).toFixed(1)} x the floor)` : ''}`);

console.log(`picture ${W} x ${H} (${(W * H) / 1e6} MP), ${RUNS} runs; targets: colour removal and softening under 300 ms`);
// The floor: one plain pass reading every pixel and writing its alpha into a copy.
const pixelFloor = median(() => {
  const out = picture.data.slice();
  for (let i = 3; i < out.length; i += 4) out[i] = 255 - out[i];
});
line('floor: copy and one pass over the pixels', pixelFloor);
line('removeColour, tolerance 12, everywhere', median(() => ops.removeColour(picture, [248, 248, 246], 12, false)), pixelFloor);
line('removeColour, tolerance 12, from the edges', median(() => ops.removeColour(picture, [248, 248, 246], 12, true)), pixelFloor);

const maskFloor = median(() => {
  const out = a.slice();
  for (let i = 0; i < out.length; i++) out[i] = 255 - out[i];
});
line('floor: copy and one pass over the mask bytes', maskFloor);
line('soften, r 10', median(() => M.soften(a, W, H, 10)), maskFloor);
line('soften, r 60', median(() => M.soften(a, W, H, 60)), maskFloor);
line('morph grow, r 25', median(() => M.morph(a, W, H, 25, true)), maskFloor);
line('morph shrink, r 25', median(() => M.morph(a, W, H, 25, false)), maskFloor);

// What the editor does on a 12 MP photo: its mask is 2048 x 1536.
const { w: mw, h: mh } = M.maskSize(W, H);
const small = M.newMask(mw, mh, M.maskCrop(M.newMask(W, H, a), 0, 0, mw, mh).a);
line(`refineMask at mask size ${mw} x ${mh}, grow 8, soft 10`, median(() => M.refineMask(small, 8, 10)), maskFloor);

// encodeWithin on 6000 x 4000 to 10 MB: PNG 3 bytes a pixel and WebP 1.2 do not fit, WebP 0.8
// at 0.9 bytes a pixel is shrunk once. The stand-in answers at once, so this is the loop itself.
const big = { width: 6000, height: 4000 };
const COST = { 'image/png': 3, 'image/webp@0.92': 1.2, 'image/webp@0.8': 0.9 };
const io = {
  encode: async (c, type, quality) => ({ type, size: Math.round((COST[quality ? `${type}@${quality}` : type] ?? 4) * c.width * c.height) }),
  resize: async (c, w, h) => ({ width: w, height: h }),
};
const result = await ops.encodeWithin(big, true, false, 10485760, io);
line(`encodeWithin 24 MP to 10 MB (stand-in): ${result.w} x ${result.h}`, await medianAsync(() => ops.encodeWithin(big, true, false, 10485760, io)));
