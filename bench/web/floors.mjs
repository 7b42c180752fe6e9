// The floors of the web benchmarks: plain pages, without the program, that do the least the
// measured page must do. Each is a string of HTML; the benchmark writes it to a file of its own
// and opens it from there, as it opens the page.

// 1 ms pauses: `pauses` waits of 1 ms by the means the page uses, a MessageChannel message
// (no timer clamp) posted again until the deadline; each wait's deadline is taken at its start.
// A click on #go starts them; its talvo-handled event carries the time, as the page's does.
export const SLEEPS_FLOOR = `<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>floor: 1 ms waits</title></head>
<body><button id="go" type="button">go</button>
<script>
const channel = new MessageChannel();
let resume = null;
channel.port1.onmessage = () => { const r = resume; resume = null; r(); };
const yieldNow = () => new Promise((r) => { resume = r; channel.port2.postMessage(0); });
async function sleep(ms) {
  const deadline = performance.now() + ms;
  do await yieldNow(); while (performance.now() < deadline);
}
document.getElementById('go').addEventListener('click', async () => {
  const pauses = Number(document.getElementById('go').dataset.pauses);
  const start = performance.now();
  for (let i = 0; i < pauses; ++i) await sleep(1);
  dispatchEvent(new CustomEvent('talvo-handled',
                                {detail: {id: 'go', start, end: performance.now()}}));
});
document.documentElement.dataset.painted = '1';
</script></body></html>
`;

// A run at pause 0, without the program: the same drops (the program's generator, one draw a
// step) drawn the same way into two pixel buffers of the paint boxes' sizes (at each step the
// ball, a disc of 16 pixels, erased and drawn one row of pegs lower; at each drop's end the ball
// back at its start and the ten bars moved to their new heights, and the drop's count and eleven
// frequencies formatted as texts), and once a frame interval has passed the changed parts of the
// buffers put on the two canvases and the twelve texts written into their fields, then the page
// given back until its next animation frame. A click on #go runs data-drops drops.
export const PACED_FLOOR = `<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>floor: a run drawn once a frame</title>
<style>input { font: 13px "Liberation Sans", Arimo, Arial, sans-serif; width: 30px;
  height: 24px; box-sizing: border-box; padding: 0 3px; }</style></head>
<body><button id="go" type="button">go</button><br>
<canvas id="board" width="300" height="300"></canvas>
<canvas id="histo" width="300" height="100"></canvas><div id="fields"></div>
<script>
const W = 300, H = 300, HW = 300, HH = 100, STEP = 30, HALF = 15, R = 8;
// 0xAABBGGRR words: the canvas's byte order on a little-endian machine.
const LIME = 0xFF00FF00, BLUE = 0xFFFF0000, RED = 0xFF0000FF;
const board = new Uint32Array(W * H).fill(LIME), histo = new Uint32Array(HW * HH).fill(LIME);
const boardImage = new ImageData(new Uint8ClampedArray(board.buffer), W, H);
const histoImage = new ImageData(new Uint8ClampedArray(histo.buffer), HW, HH);
const contexts = [document.getElementById('board').getContext('2d', {alpha: false}),
                  document.getElementById('histo').getContext('2d', {alpha: false})];
const fields = [];
for (let i = 0; i < 12; ++i)
  fields.push(document.getElementById('fields').appendChild(document.createElement('input')));
// A disc of diameter 2R: each row's span, worked out once.
const spans = [];
for (let dy = 0; dy < 2 * R; ++dy) {
  const y = dy + 0.5 - R, half = Math.sqrt(Math.max(0, R * R - y * y));
  spans.push([Math.round(R - half), Math.round(R + half)]);
}
const dirty = [null, null];
function mark(which, l, t, r, b) {
  const d = dirty[which];
  dirty[which] = d ? [Math.min(d[0], l), Math.min(d[1], t), Math.max(d[2], r), Math.max(d[3], b)]
                   : [l, t, r, b];
}
function disc(cx, cy, colour) {
  const left = cx - R, top = cy - R;
  for (let dy = 0; dy < 2 * R; ++dy) {
    const y = top + dy;
    if (y < 0 || y >= H) continue;
    const [a, b] = spans[dy];
    board.fill(colour, y * W + Math.max(0, left + a), y * W + Math.min(W, left + b));
  }
  mark(0, Math.max(0, left), Math.max(0, top), Math.min(W, left + 2 * R), Math.min(H, top + 2 * R));
}
for (let i = 1; i <= 9; ++i)
  for (let j = 1; j <= 10 - i; ++j) disc((i - 1) * HALF + j * STEP, H - i * STEP, RED);
const tops = new Array(10).fill(HH);
function bar(k, value) {
  const top = Math.min(HH, Math.max(0, Math.round(HH - value)));
  const was = tops[k];
  if (top === was) return;
  const [from, to, colour] = top < was ? [top, was, BLUE] : [was, top, LIME];
  for (let y = from; y < to; ++y) histo.fill(colour, y * HW + k * STEP, y * HW + (k + 1) * STEP);
  tops[k] = top;
  mark(1, k * STEP, from, (k + 1) * STEP, to);
}
const separator = (navigator.language || '').toLowerCase().startsWith('fr') ? ',' : '.';
const text = (v) => String(Number(v.toPrecision(15))).replace('.', separator);
const texts = new Array(12).fill('');
function show() {
  const images = [boardImage, histoImage];
  for (let w = 0; w < 2; ++w) {
    const d = dirty[w];
    if (d) contexts[w].putImageData(images[w], 0, 0, d[0], d[1], d[2] - d[0], d[3] - d[1]);
    dirty[w] = null;
  }
  for (let i = 0; i < 12; ++i) if (fields[i].value !== texts[i]) fields[i].value = texts[i];
}
const channel = new MessageChannel();
let resume = null;
channel.port1.onmessage = () => { const r = resume; resume = null; r(); };
const frame = 1000 / 60;
let due = 0;
async function pace() {
  if (performance.now() < due) return;
  show();
  await new Promise((r) => requestAnimationFrame(() => {
    resume = r;
    channel.port2.postMessage(0);
  }));
  due = performance.now() + frame;
}
let state = 0;
function draw2() {
  state = (Math.imul(state, 134775813) + 1) >>> 0;
  return state >>> 31;
}
async function run(height, drops) {
  const counts = new Array(10).fill(0);
  let x = (height - 1) * HALF + STEP, y = H - height * STEP - 2 * R;
  disc(x, y, BLUE);
  due = performance.now() + frame;
  for (let n = 1; n <= drops; ++n) {
    let moved = 0;
    for (let i = 0; i < height; ++i) {
      disc(x, y, LIME);
      const sens = 2 * draw2() - 1;
      moved += sens;
      y += STEP;
      x += HALF * sens;
      disc(x, y, BLUE);
      await pace();
    }
    counts[(moved + height) / 2] += 1;
    disc(x, y, LIME);
    let sum = 0;
    for (let k = 0; k < 10; ++k) {
      const f = (counts[k] / n) * 100;
      sum += f;
      bar(k, f);
      texts[k + 1] = text(f);
    }
    texts[11] = text(sum);
    texts[0] = String(n);
    x = (height - 1) * HALF + STEP;
    y = H - height * STEP - 2 * R;
    disc(x, y, BLUE);
    await pace();
  }
  show();
}
show();
document.getElementById('go').addEventListener('click', async () => {
  const go = document.getElementById('go');
  const start = performance.now();
  await run(Number(go.dataset.height), Number(go.dataset.drops));
  dispatchEvent(new CustomEvent('talvo-handled',
                                {detail: {id: 'go', start, end: performance.now()}}));
});
document.documentElement.dataset.painted = '1';
</script></body></html>
`;

// Loading: the page's own markup and style as the page shows them after its first paint (the
// client area with every field, button, label and canvas at its place, the error box's markup),
// without the program; a few lines fill the two canvases (the board's green ground, its 45 red
// pegs and the blue ball; the histogram's green ground), give the height the focus with its text
// selected, and note the first frame as the page does: window.talvoFirstPaint in the next
// animation frame.
export function loadFloor(head, body) {
  return `<!doctype html>
<html lang="fr"><head>${head}</head>
<body>${body}
<script>
const board = document.getElementById('PaintBox1').getContext('2d', {alpha: false});
board.fillStyle = '#00ff00'; board.fillRect(0, 0, 300, 300);
board.fillStyle = '#ff0000';
for (let i = 1; i <= 9; ++i)
  for (let j = 1; j <= 10 - i; ++j) {
    board.beginPath();
    board.arc((i - 1) * 15 + j * 30, 300 - i * 30, 8, 0, 2 * Math.PI);
    board.fill();
  }
board.fillStyle = '#0000ff';
board.beginPath(); board.arc(30, 254, 8, 0, 2 * Math.PI); board.fill();
const histo = document.getElementById('PaintBox2').getContext('2d', {alpha: false});
histo.fillStyle = '#00ff00'; histo.fillRect(0, 0, 300, 100);
const height = document.getElementById('Edit1');
height.focus(); height.select();
requestAnimationFrame(() => {
  window.talvoFirstPaint = performance.now();
  document.documentElement.dataset.painted = '1';
});
</script></body></html>
`;
}
