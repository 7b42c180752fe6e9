// The web page in Debian's Chromium as a pupil meets it: opened from its file, every other
// request refused, the console free of errors; checked against the desktop's window (the
// desktop_reference helper) and galton-sim. Each case opens the page afresh, as a new launch.
//
// Environment: TALVO_PAGE (the page), DESKTOP_REFERENCE and GALTON_SIM (the two programs);
// CTest sets them. `node page_test.mjs NAME...` runs the cases whose names contain one of NAME.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileUrl } from './browser.mjs';
import { endOwned, ownedFolder, removeFolder } from './drivers/common.mjs';
import { ENGINES, launchEngine, notRunReason } from './drivers/engines.mjs';

const PAGE = process.env.TALVO_PAGE;
const DESKTOP = process.env.DESKTOP_REFERENCE;
const GALTON_SIM = process.env.GALTON_SIM;

// The eleven output boxes as the window orders them: bins 0 to 9, then the sum.
const BOXES = ['Edit2', 'Edit3', 'Edit4', 'Edit6', 'Edit14', 'Edit13', 'Edit12', 'Edit11',
               'Edit10', 'Edit8', 'Edit15'];

// --- The desktop and galton-sim, asked once per question -----------------------------------

const asked = new Map();
function once(key, compute) {
  if (!asked.has(key)) asked.set(key, compute());
  return asked.get(key);
}

// The desktop's locale for a browser language: Qt reads the decimal separator from LC_ALL.
const DESKTOP_LOCALE = { 'fr-FR': 'fr_FR.UTF-8', 'en-US': 'en_US.UTF-8',
                         'ar-EG': 'ar_EG.UTF-8' };

function desktop(args, locale = 'fr-FR') {
  return once(`${locale} ${args.join(' ')}`, () => {
    const out = execFileSync(DESKTOP, args, {
      env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', LC_ALL: DESKTOP_LOCALE[locale] },
      encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 26,
    });
    return JSON.parse(out);
  });
}

// galton-sim's frequences and somme of a run, written as the window writes reals: its texts
// with the decimal separator `sep`.
function galtonSim(height, drops, sep) {
  const out = once(`sim ${height} ${drops}`, () => execFileSync(
    GALTON_SIM, ['--height', String(height), '--drops', String(drops)], { encoding: 'utf8' }));
  const line = (name) => {
    const found = out.split('\n').find((l) => l.startsWith(`${name} `));
    assert.ok(found, `galton-sim wrote no "${name}" line:\n${out}`);
    return found.slice(name.length + 1).trim().split(/\s+/);
  };
  const frequences = line('frequences');
  assert.equal(frequences.length, 10, 'galton-sim: ten frequencies');
  return [...frequences, ...line('somme')].map((t) => t.replace('.', sep));
}

// galton-sim's figure of a run with its statistics, as a file of `format`.
let figures = null;
function simFigure(height, drops, format) {
  return once(`figure ${height} ${drops} ${format}`, () => {
    figures ??= ownedFolder('talvo-figures-');
    const file = path.join(figures, `${height}-${drops}.${format}`);
    execFileSync(GALTON_SIM, ['--height', String(height), '--drops', String(drops), '--stats',
                              '--figure', file], { stdio: 'ignore' });
    return readFileSync(file);
  });
}

// --- The page ------------------------------------------------------------------------------

// The engine the cases run on, and the pages they open.
let engine = null;

async function openPage(url, options = {}) {
  const page = await engine.newPage(url, { locale: 'fr-FR', ...options });
  if (options.waitPainted ?? true) await waitFirstPaint(page);
  return page;
}

async function waitFirstPaint(page) {
  await waitFor(page, () => document.documentElement.dataset.painted === '1', null,
                'the first paint (data-painted = "1")');
}

// Waits for `predicate(arg)` in the page, up to `seconds`; the error says what was awaited.
function waitFor(page, predicate, arg, what, seconds = 60) {
  return page.waitFor(predicate, arg, what, seconds);
}

// The talvo-handled events so far: {id, start, end}.
async function handledEvents(page) {
  return page.evaluate(() => window.__talvoHandled.slice());
}

// Waits until `count` handlers of button `id` have returned; returns their events.
async function waitHandled(page, id, count = 1, seconds = 60) {
  await waitFor(page, ([i, n]) => window.__talvoHandled.filter((e) => e.id === i).length >= n,
                [id, count], `${count} return(s) of ${id}'s handler (talvo-handled)`, seconds);
  return (await handledEvents(page)).filter((e) => e.id === id);
}

async function outputs(page) {
  return page.evaluate((boxes) => ({
    Edit7: document.getElementById('Edit7').value,
    boxes: boxes.map((id) => document.getElementById(id).value),
  }), BOXES);
}

async function setFields(page, fields) {
  for (const [id, text] of Object.entries(fields)) await page.fill(`#${id}`, text);
}

// Clicks and returns at once: the handler runs on the page's own time.
async function click(page, id) {
  await page.click(`#${id}`);
}

// A whole run through DEPART; the outputs once its handler has returned.
async function run(page, height, drops, pause) {
  await setFields(page, { Edit1: String(height), Edit5: String(drops), Edit9: String(pause) });
  await click(page, 'Button2');
  await waitHandled(page, 'Button2', 1, 120);
  return outputs(page);
}

// Waits for Edit7 to show a drop count other than `shown`, what it showed before DEPART: the
// program has taken the click and the run is under way.
async function waitRunUnderWay(page, shown = '') {
  await waitFor(page, (was) => !['', was].includes(document.getElementById('Edit7').value), shown,
                'Edit7 to show a drop count during the run');
  return Number(await page.inputValue('#Edit7'));
}

// Canvas pixels as 0xRRGGBB numbers, and whether every alpha is 255.
async function canvasPixels(page, id) {
  return page.evaluate((i) => {
    const c = document.getElementById(i);
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = new Array(c.width * c.height);
    let opaque = true;
    for (let p = 0; p < rgb.length; ++p) {
      rgb[p] = (data[4 * p] << 16) | (data[4 * p + 1] << 8) | data[4 * p + 2];
      opaque = opaque && data[4 * p + 3] === 255;
    }
    return { width: c.width, height: c.height, rgb, opaque };
  }, id);
}

function hexColour(v) {
  return `#${v.toString(16).padStart(6, '0')}`;
}

function assertSamePixels(id, got, want) {
  assert.deepEqual([got.width, got.height], [want.width, want.height], `${id}: size`);
  assert.ok(got.opaque, `${id}: some pixels are not opaque`);
  const differing = [];
  for (let p = 0; p < got.rgb.length; ++p) {
    const w = parseInt(want.rgb.substr(6 * p, 6), 16);
    if (got.rgb[p] !== w) differing.push([p, w]);
  }
  if (differing.length) {
    const [p, w] = differing[0];
    const x = p % want.width, y = Math.floor(p / want.width);
    assert.fail(`${id}: ${differing.length} pixels differ from the desktop's; the first at ` +
                `(${x}, ${y}): ${hexColour(got.rgb[p])} instead of ${hexColour(w)}`);
  }
}

function designedTabOrder() {
  return desktop(['first-paint']).controls.slice().sort((a, b) => a.tab_order - b.tab_order)
    .map((c) => c.name);
}

// The accessible node of the element `selector`, through the DevTools protocol.
async function axNode(page, selector) {
  const cdp = await page.cdp();
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    assert.ok(nodeId, `no element ${selector}`);
    const { nodes } = await cdp.send('Accessibility.getPartialAXTree',
                                     { nodeId, fetchRelatives: false });
    const node = nodes[0];
    const value = (p) => (p && p.value !== undefined ? String(p.value) : '');
    return {
      role: value(node.role),
      name: value(node.name),
      description: value(node.description),
      ignored: !!node.ignored,
    };
  } finally {
    await cdp.detach();
  }
}

async function showErrorBox(page, height) {
  await setFields(page, { Edit1: height });
  await click(page, 'Button2');
  await waitFor(page, () => document.getElementById('error-box')?.open === true, null,
                'the error box to open');
}

// The touch screens of a class: a tablet either way round, where the whole window is in view,
// and a phone, whose width the page scrolls across as the desktop's window scrolls.
const TOUCH_SCREENS = [
  { name: 'tablet 1024 × 768', viewport: { width: 1024, height: 768 }, fits: true },
  { name: 'tablet 768 × 1024', viewport: { width: 768, height: 1024 }, fits: true },
  { name: 'phone 390 × 844', viewport: { width: 390, height: 844 }, fits: false },
].map((s) => ({ ...s, hasTouch: true, isMobile: true }));

// Each control's box on the screen once scrolled to, at its designed size, and the scrolling it
// took; then back to the top-left corner. What is on the screen is the visual viewport: a mobile
// browser lays a page wider than its screen out at the page's width and pans the screen across.
async function reachControls(page, names) {
  return page.evaluate((ids) => {
    const screen = window.visualViewport;
    const scrolled = () => window.scrollX + window.scrollY + screen.offsetLeft +
                           screen.offsetTop > 0;
    const seen = ids.map((id) => {
      const el = document.getElementById(id);
      el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = el.getBoundingClientRect();
      const left = screen.offsetLeft, top = screen.offsetTop;
      return { id, inView: r.left >= left && r.top >= top && r.right <= left + screen.width &&
                 r.bottom <= top + screen.height,
               width: r.width, height: r.height, scrolled: scrolled() };
    });
    document.getElementById('client').scrollIntoView({ block: 'start', inline: 'start' });
    const doc = document.documentElement;
    return { seen, zoom: screen.scale, scrolledBack: !scrolled(),
             scrollable: doc.scrollWidth > screen.width || doc.scrollHeight > screen.height };
  }, names);
}

// A tap on a field gives it the focus, and the keys (the on-screen keyboard's) replace its text.
async function tapAndType(page, id, text) {
  await page.tap(`#${id}`);
  assert.equal(await page.evaluate(() => document.activeElement?.id), id,
               `the focus after a tap on ${id}`);
  await page.press('Control+A');
  await page.type(text);
  assert.equal(await page.inputValue(`#${id}`), text, `${id} after typing "${text}"`);
}

// --- The results menu ----------------------------------------------------------------------

const MENU_ITEMS = ['Copier les résultats', "Enregistrer l'histogramme…",
                    'Statistiques de la dernière série…'];
const MENU = '[role="menu"]';

// The menu as shown: its items' texts (beside their shortcuts) and which are greyed; null while
// it is hidden.
async function shownMenu(page) {
  return page.evaluate((sel) => {
    const menu = [...document.querySelectorAll(sel)].find((m) => !m.hidden);
    if (!menu) return null;
    const items = [...menu.querySelectorAll('[role="menuitem"]')];
    return { texts: items.map((i) => i.firstChild.textContent),
             greyed: items.map((i) => i.getAttribute('aria-disabled') === 'true'),
             rect: menu.getBoundingClientRect().toJSON(),
             focus: items.indexOf(document.activeElement) };
  }, MENU);
}

async function waitMenu(page, how) {
  await waitFor(page, (sel) => [...document.querySelectorAll(sel)].some((m) => !m.hidden), MENU,
                `the results menu to open (${how})`);
  return shownMenu(page);
}

// The menu is gone and the focus is on `id`.
async function assertMenuClosed(page, id, closed, focused) {
  assert.equal(await shownMenu(page), null, closed);
  assert.equal(await page.evaluate(() => document.activeElement.id), id, focused);
}

async function closeMenu(page) {
  await page.press('Escape');
  await waitFor(page, (sel) => [...document.querySelectorAll(sel)].every((m) => m.hidden), MENU,
                'the results menu to close on Escape');
}

function assertMenu(got, greyed, what) {
  assert.ok(got, `${what}: no menu`);
  assert.deepEqual(got.texts, MENU_ITEMS, `${what}: the items`);
  assert.deepEqual(got.greyed, greyed, `${what}: the greyed items (copy, save, statistics)`);
}

// Item `item` of the first menu of the page.
async function menuItem(page, item) {
  const id = await page.evaluate((sel) => document.querySelector(sel).id, MENU);
  return `#${id} > [role="menuitem"]:nth-child(${item + 1})`;
}

async function rightClick(page, id) {
  await page.click(`#${id}`, { button: 'right' });
}

// Chooses an item of the menu opened on the board; returns once its handler has returned.
async function chooseFromMenu(page, item) {
  const before = (await handledEvents(page)).filter((e) => e.id === `menu:${item}`).length;
  await rightClick(page, 'PaintBox1');
  await waitMenu(page, 'right button on the board');
  await page.click(await menuItem(page, item));
  await waitHandled(page, `menu:${item}`, before + 1);
}

// Ctrl+S and Ctrl+Maj+C in a field: each key press taken from the browser.
async function pressShortcuts(page, when) {
  for (const key of ['Control+S', 'Control+Shift+C']) {
    await page.focus('#Edit5');
    await page.evaluate(() => {
      window.__prevented = null;
      const letter = (e) => {
        if (!e.code.startsWith('Key')) return;
        window.__prevented = e.defaultPrevented;
        window.removeEventListener('keydown', letter);
      };
      window.addEventListener('keydown', letter);
    });
    await page.press(key);
    assert.equal(await page.evaluate(() => window.__prevented), true,
                 `${when}: ${key} is the page's, not the browser's`);
  }
}

// No item of the menu has been chosen, and no dialog is open.
async function assertNothingChosen(page, when) {
  const chosen = (await handledEvents(page)).filter((e) => e.id.startsWith('menu:'));
  assert.deepEqual(chosen, [], `${when}: no item chosen`);
  assert.equal(await page.evaluate(() => !!document.querySelector('dialog[open]')), false,
               `${when}: no dialog open`);
}

async function waitCopied(page, count) {
  await waitFor(page, (n) => window.__talvoCopied.length >= n, count,
                `copy number ${count} to end (talvo-copied)`);
  return page.evaluate(() => window.__talvoCopied.slice());
}

async function readClipboard(page) {
  return page.evaluate(async () => {
    const [item] = await navigator.clipboard.read({ unsanitized: ['text/html'] });
    const text = async (type) => (item.types.includes(type) ?
      (await item.getType(type)).text() : null);
    return { text: await text('text/plain'), html: await text('text/html') };
  });
}

// An HTML text's table as rows of cells, each its tag and text.
async function htmlCells(page, html) {
  return page.evaluate((h) => {
    const doc = new DOMParser().parseFromString(h, 'text/html');
    return [...doc.querySelectorAll('table tr')].map(
      (tr) => [...tr.children].map((c) => `${c.tagName.toLowerCase()}:${c.textContent}`));
  }, html);
}

// The table of a dialog as rows of cell texts.
async function dialogTable(page, selector) {
  return page.evaluate((sel) => [...document.querySelectorAll(`${sel} tr`)].map(
    (tr) => [...tr.children].map((c) => c.textContent)), selector);
}

// The element's box within the screen (the visual viewport: a phone shows a part of a page
// laid out wider than itself).
async function assertOnScreen(page, selector, what) {
  const got = await page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    const v = window.visualViewport;
    return { box: [r.left, r.top, r.right, r.bottom],
             screen: [v.offsetLeft, v.offsetTop, v.offsetLeft + v.width, v.offsetTop + v.height] };
  }, selector);
  const [l, t, r, b] = got.box, [sl, st, sr, sb] = got.screen;
  assert.ok(l >= sl - 0.5 && t >= st - 0.5 && r <= sr + 0.5 && b <= sb + 0.5,
            `${what}: ${got.box.map(Math.round)} not within the screen ` +
            `${got.screen.map(Math.round)}`);
}

// Opens the results menu from the keyboard on PREPARER and chooses `item`.
async function chooseByKeys(page, item) {
  const before = (await handledEvents(page)).filter((e) => e.id === `menu:${item}`).length;
  await page.focus('#Button1');
  await page.press('Shift+F10');
  await waitMenu(page, 'Shift+F10 on PREPARER');
  for (let i = 0; i < item; ++i) await page.press('ArrowDown');
  await page.press('Enter');
  await waitHandled(page, `menu:${item}`, before + 1);
}

// Waits for the page's dialog to be open, or closed.
async function waitDialog(page, open, what) {
  await waitFor(page, (o) => !!document.getElementById('page-dialog')?.open === o, open, what);
}

// --- The figure ----------------------------------------------------------------------------

// Downloads the figure in `format` from the open "Enregistrer l'histogramme" dialog.
async function downloadFigure(page, format) {
  return page.download(`#page-dialog button[data-format="${format}"]`);
}

// Two pictures of the figure drawn by the browser at the figure's size (a PNG as it is, an SVG
// scaled to it), compared outside the texts, and each text's ink (its dark pixels, within its
// box and outside the others') compared in place. `texts` are the layout's.
async function comparePictures(page, got, want, size, texts) {
  const encode = (p) => ({ type: p.type, data: p.bytes.toString('base64') });
  return page.evaluate(async ([a, b, size, texts]) => {
    const pixels = async (p) => {
      const img = new Image();
      img.src = `data:${p.type};base64,${p.data}`;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = size.width;
      canvas.height = size.height;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(img, 0, 0, size.width, size.height);
      return { natural: [img.naturalWidth, img.naturalHeight],
               data: ctx.getImageData(0, 0, size.width, size.height).data };
    };
    const [A, B] = [await pixels(a), await pixels(b)];
    const W = size.width, H = size.height, margin = 3;
    const owner = new Int32Array(W * H).fill(-1);  // the text whose box holds the pixel
    const span = (t, m) => {
      const [x, y, w, h] = t.box;
      return [Math.max(0, Math.floor(x - m)), Math.max(0, Math.floor(y - m)),
              Math.min(W, Math.ceil(x + w + m)), Math.min(H, Math.ceil(y + h + m))];
    };
    texts.forEach((t, k) => {
      const [x0, y0, x1, y1] = span(t, margin);
      for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) owner[y * W + x] = k;
    });
    let max = 0, differing = 0, at = null;
    for (let p = 0; p < W * H; ++p) {
      if (owner[p] >= 0) continue;
      let d = 0;
      for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(A.data[4 * p + c] - B.data[4 * p + c]));
      if (d) ++differing;
      if (d > max) { max = d; at = [p % W, Math.floor(p / W)]; }
    }
    const inOthers = (x, y, k) => texts.some((t, j) => {
      if (j === k) return false;
      const [x0, y0, x1, y1] = span(t, 0);
      return x >= x0 && x < x1 && y >= y0 && y < y1;
    });
    const ink = (I, k) => {
      const [x0, y0, x1, y1] = span(texts[k], margin);
      let box = null;
      for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) {
        const q = 4 * (y * W + x);
        if (I.data[q] + I.data[q + 1] + I.data[q + 2] >= 3 * 128 || inOthers(x, y, k)) continue;
        box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x),
                     Math.max(box[3], y)] : [x, y, x, y];
      }
      return box;
    };
    return { natural: [A.natural, B.natural], outside: { max, differing, at },
             texts: texts.map((t, k) => ({ text: t.text, got: ink(A, k), want: ink(B, k) })) };
  }, [encode(got), encode(want), size, texts]);
}

// The shapes within `levels` of 255 outside the texts; each text's ink within `pixels` of the
// other's on every side. Returns what was measured, for the log.
function assertSameFigure(what, compared, levels, pixels) {
  const o = compared.outside;
  assert.ok(o.max <= levels, `${what}: outside the texts a pixel differs by ${o.max} of 255 at ` +
            `(${o.at}), more than ${levels}`);
  let worst = 0;
  for (const t of compared.texts) {
    assert.ok(t.got && t.want, `${what}: "${t.text}" has no ink (${t.got} against ${t.want})`);
    const off = Math.max(...t.got.map((v, i) => Math.abs(v - t.want[i])));
    assert.ok(off <= pixels, `${what}: "${t.text}" drawn ${off} px from its place ` +
              `(ink ${t.got} against ${t.want})`);
    worst = Math.max(worst, off);
  }
  return `${what}: outside the texts at most ${o.max}/255 apart (${o.differing} px differ), ` +
         `texts' ink within ${worst} px`;
}

// The SVG's title, description and texts, as the browser parses them.
async function svgTexts(page, bytes) {
  return page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    return { error: doc.querySelector('parsererror')?.textContent ?? null,
             title: doc.querySelector('svg > title')?.textContent,
             description: doc.querySelector('svg > desc')?.textContent,
             width: doc.documentElement.getAttribute('width'),
             height: doc.documentElement.getAttribute('height'),
             texts: [...doc.querySelectorAll('text')].map((t) => t.textContent) };
  }, bytes.toString('utf8'));
}


// galton-sim's frequences and somme of the last of `runs` series, with the separator `sep`.
function galtonSimSeries(height, drops, runs, sep) {
  const out = once(`sim ${height} ${drops} ${runs}`, () => execFileSync(
    GALTON_SIM, ['--height', String(height), '--drops', String(drops), '--runs', String(runs)],
    { encoding: 'utf8' }));
  const last = (name) => out.split('\n').filter((l) => l.startsWith(`${name} `)).at(-1)
    .slice(name.length + 1).trim().split(/\s+/);
  return [...last('frequences'), ...last('somme')].map((t) => t.replace('.', sep));
}

// Scrolls the page to (x, y) and returns once the page has seen the scroll: what it queued for
// it comes before any click that follows.
async function scrollAndWait(page, x, y) {
  await page.evaluate(([sx, sy]) => new Promise((resolve) => {
    window.addEventListener('scroll', () => resolve(), { once: true });
    window.scrollTo(sx, sy);
  }), [x, y]);
}

// The page's dialog's box on the screen.
async function dialogBox(page) {
  return page.evaluate(() => document.getElementById('page-dialog').getBoundingClientRect()
    .toJSON());
}

// The error box's text for `height` typed in the height field, then OK; `count` DEPARTs so far.
async function errorBoxText(page, height, count) {
  await showErrorBox(page, height);
  const text = await page.evaluate(() => document.getElementById('error-box-text').textContent);
  await page.click('#error-box-ok');
  await waitHandled(page, 'Button2', count);
  return text;
}

// Each frame's time and Edit7, from now on, in window.__frames.
async function recordFrames(page) {
  await page.evaluate(() => {
    window.__frames = [];
    const edit = document.getElementById('Edit7');
    const log = (t) => {
      window.__frames.push([t, edit.value]);
      requestAnimationFrame(log);
    };
    requestAnimationFrame(log);
  });
}


// --- The cases -----------------------------------------------------------------------------

const cases = [
  {
    name: 'first paint: both canvases and the fields as the desktop shows them',
    async body(page) {
      const want = desktop(['first-paint']);
      for (const id of ['PaintBox1', 'PaintBox2'])
        assertSamePixels(id, await canvasPixels(page, id), want[id]);
      assert.equal(typeof (await page.evaluate(() => window.talvoFirstPaint)), 'number',
                   'window.talvoFirstPaint is set');
      for (const c of want.controls.filter((c) => 'text' in c))
        assert.equal(await page.inputValue(`#${c.name}`), c.text, `${c.name}'s text`);
    },
  },
  {
    name: 'layout: the client area, and each field, button and canvas at its designed place',
    async body(page) {
      const want = desktop(['first-paint']);
      const placed = [...want.controls, { name: 'PaintBox1', ...want.PaintBox1 },
                      { name: 'PaintBox2', ...want.PaintBox2 }];
      const got = await page.evaluate((names) => {
        const client = document.getElementById('client');
        const origin = client.getBoundingClientRect();
        const boxes = {};
        for (const n of names) {
          const r = document.getElementById(n)?.getBoundingClientRect();
          if (r) boxes[n] = { left: r.left - origin.left, top: r.top - origin.top,
                              width: r.width, height: r.height };
        }
        return { width: origin.width, height: origin.height,
                 colour: getComputedStyle(client).backgroundColor, boxes };
      }, placed.map((c) => c.name));
      for (const c of placed) assert.deepEqual(got.boxes[c.name], c.bounds, `${c.name}'s bounds`);
      // The controls reach the client area's right and bottom edges.
      const right = Math.max(...placed.map((c) => c.bounds.left + c.bounds.width));
      const bottom = Math.max(...placed.map((c) => c.bounds.top + c.bounds.height));
      assert.deepEqual([got.width, got.height], [right, bottom], "the client area's size");
      const c = want.colour;
      assert.equal(got.colour, `rgb(${c >> 16}, ${(c >> 8) & 255}, ${c & 255})`,
                   "the client area's colour");
    },
  },
  {
    name: 'first run of a launch: height 9, 100 drops, pause 0, as the desktop and galton-sim',
    async body(page) {
      const got = await run(page, 9, 100, 0);
      const want = desktop(['run', '9', '100', '0']);
      assert.equal(got.Edit7, '100', 'Edit7');
      assert.equal(want.Edit7, '100', "the desktop's Edit7");
      assert.deepEqual(got.boxes, want.boxes, "the eleven boxes against the desktop's");
      assert.deepEqual(got.boxes, galtonSim(9, 100, want.separator),
                       "the eleven boxes against galton-sim's frequences and somme");
    },
  },
  {
    name: 'STOP during a run: the counts of its first k drops',
    async body(page) {
      // Far longer than the test takes on any machine: STOP ends it.
      await setFields(page, { Edit1: '9', Edit5: '1000000', Edit9: '1' });
      await click(page, 'Button2');
      const seen = await waitRunUnderWay(page);
      await click(page, 'Button3');
      const [depart] = await waitHandled(page, 'Button2', 1, 120);
      const [stop] = (await handledEvents(page)).filter((e) => e.id === 'Button3');
      assert.ok(stop, "STOP's handler ran");
      assert.ok(stop.start > depart.start && stop.end <= depart.end,
                "STOP's handler ran during the run, from its pauses");
      const got = await outputs(page);
      const k = Number(got.Edit7);
      assert.ok(k >= seen && k < 1000000, `the run stopped early: Edit7 = ${got.Edit7}, ${seen} ` +
                'when STOP was clicked');
      const want = desktop(['run', '9', String(k), '0']);
      assert.deepEqual(got.boxes, want.boxes, `the boxes against the desktop's run of ${k} drops`);
      assert.deepEqual(got.boxes, galtonSim(9, k, want.separator),
                       `the boxes against galton-sim --height 9 --drops ${k}`);
    },
  },
  {
    name: 'a second DEPART during a run changes nothing',
    async body(page) {
      // Far longer than the test takes on any machine: STOP ends it once the second DEPART
      // has returned, which it does first, inside the run.
      const drops = 1000000;
      await setFields(page, { Edit1: '9', Edit5: String(drops), Edit9: '1' });
      await click(page, 'Button2');
      await waitRunUnderWay(page);
      await click(page, 'Button2');
      await waitHandled(page, 'Button2', 1, 120);
      await click(page, 'Button3');
      const [inner, outer] = await waitHandled(page, 'Button2', 2, 120);
      assert.ok(outer.start < inner.start && inner.end <= outer.end,
                `the second DEPART was handled during the run (run ${outer.start}..${outer.end}` +
                `, second DEPART ${inner.start}..${inner.end})`);
      const got = await outputs(page);
      const k = Number(got.Edit7);
      assert.ok(k > 0 && k < drops, `STOP ended the run: Edit7 = ${got.Edit7}`);
      const want = desktop(['run', '9', String(k), '0']);
      assert.deepEqual(got.boxes, want.boxes,
                       `the boxes against the desktop's uninterrupted run of ${k} drops`);
      assert.deepEqual(got.boxes, galtonSim(9, k, want.separator),
                       `the boxes against galton-sim --height 9 --drops ${k}`);
      assert.equal((await handledEvents(page)).filter((e) => e.id === 'Button2').length, 2,
                   'no third run');
    },
  },
  {
    name: '"abc" in the height: the error box with the desktop\'s text, OK closes it',
    async body(page) {
      const want = desktop(['error', 'abc']).errors;
      assert.equal(want.length, 1, 'the desktop shows one error box');
      await showErrorBox(page, 'abc');
      const box = await page.evaluate(() => {
        const d = document.getElementById('error-box');
        const icon = [...d.querySelectorAll('img, svg, canvas, [role="img"]')]
          .some((e) => e.getBoundingClientRect().width > 0 && e.getBoundingClientRect().height > 0);
        return {
          modal: d.matches(':modal'),
          role: d.getAttribute('role'),
          caption: document.getElementById('error-box-caption')?.textContent,
          text: document.getElementById('error-box-text')?.textContent,
          ok: document.getElementById('error-box-ok')?.textContent.trim(),
          icon,
        };
      });
      assert.equal(box.text, want[0].text, 'the text');
      assert.equal(box.text, "'abc' n'est pas une valeur entière correcte.", 'the text');
      assert.equal(box.caption, 'talvo1', 'the caption: the application title, from the file name');
      assert.ok(box.modal, 'shown modal');
      assert.equal(box.role, 'alertdialog', 'role');
      assert.ok(box.icon, 'an icon beside the text');
      assert.equal(box.ok, 'OK', 'its button');
      await page.click('#error-box-ok');
      await waitFor(page, () => !document.getElementById('error-box').open, null,
                    'the error box to close');
      await waitHandled(page, 'Button2');
      assert.equal((await handledEvents(page)).length, 1, 'one handler ran');
    },
  },
  {
    name: 'Space and Enter press the focused button; a held Enter is one press',
    async body(page) {
      await setFields(page, { Edit1: '9', Edit5: '3', Edit9: '0' });
      await page.focus('#Button2');
      await page.press('Space');
      await waitHandled(page, 'Button2', 1);
      await page.press('Enter');
      await waitHandled(page, 'Button2', 2);
      // A held key repeats its key-down: the second comes marked as a repeat.
      await page.keyDown('Enter');
      await page.keyDown('Enter');
      await page.keyDown('Enter');
      await page.keyUp('Enter');
      await waitHandled(page, 'Button2', 3);
      // The page handles its events in order: once a later press of another button has been
      // handled, a fourth press of DEPART would have been handled before it.
      await page.focus('#Button1');
      await page.press('Space');
      await waitHandled(page, 'Button1', 1);
      assert.equal((await handledEvents(page)).filter((e) => e.id === 'Button2').length, 3,
                   'three presses: Space, Enter, and the held Enter once');
      assert.equal(await page.inputValue('#Edit7'), '3', 'each press ran the 3 drops');
    },
  },
  {
    name: 'what scrolling brings back into view is repainted by its handler, as on the desktop',
    viewport: { width: 600, height: 200 },
    async body(page) {
      // 7 drops at height 9: frequencies with decimals, whose snapshot is rounded.
      const ran = await run(page, 9, 7, 0);
      const want = desktop(['run', '9', '7', '0']);
      assert.deepEqual(ran.boxes, want.boxes, "the run's boxes");
      const snapshot = execFileSync(GALTON_SIM, ['--height', '9', '--drops', '7'],
                                    { encoding: 'utf8' })
        .split('\n').find((l) => l.startsWith('resultats ')).split(/\s+/).slice(2);
      // The histogram comes into view: PaintBox2Click writes the snapshot, rounded.
      await page.evaluate(() => window.scrollTo(0, 300));
      await waitFor(page, (w) => document.getElementById('Edit15').value === w.at(-1) &&
                      document.getElementById('Edit4').value === w[2], snapshot,
                    `the boxes to show the snapshot ${snapshot.join(' ')}`);
      assert.deepEqual((await outputs(page)).boxes, snapshot, 'the boxes after the histogram ' +
                       'came into view');
      // The board's top comes back: initialisation clears the boxes and the histogram.
      await page.evaluate(() => window.scrollTo(0, 0));
      await waitFor(page, () => document.getElementById('Edit15').value === '0', null,
                    'the board\'s repaint to clear the boxes');
      const histogram = await canvasPixels(page, 'PaintBox2');
      const blue = histogram.rgb.filter((v) => v === 0x0000ff).length;
      assert.equal(blue, 0, 'no bar left on the histogram after the board was repainted');
      // Scrolling within what is in view repaints nothing.
      await page.evaluate(() => window.scrollTo(0, 0));
      assert.equal(await page.inputValue('#Edit15'), '0', 'Edit15 after scrolling nowhere');
    },
  },
  {
    name: 'touch: every control reachable, the fields ask for numbers, a run by taps',
    screens: TOUCH_SCREENS,
    async body(page, locale, screen) {
      const want = desktop(['first-paint']);
      const controls = [...want.controls, { name: 'PaintBox1', ...want.PaintBox1 },
                        { name: 'PaintBox2', ...want.PaintBox2 }];
      const got = await reachControls(page, controls.map((c) => c.name));
      assert.equal(got.zoom, 1, 'the page at its own size, not zoomed out');
      assert.equal(got.scrollable, !screen.fits, screen.fits ? 'the window fits, no scrolling'
                   : 'the page scrolls to the parts of the window out of view');
      assert.ok(got.scrolledBack, 'back at the top-left corner before the taps');
      for (const [i, c] of controls.entries()) {
        const g = got.seen[i];
        assert.ok(g.inView, `${c.name} in view once scrolled to`);
        assert.deepEqual([g.width, g.height], [c.bounds.width, c.bounds.height],
                         `${c.name} at its designed size`);
        if (screen.fits) assert.ok(!g.scrolled, `${c.name} in view without scrolling`);
      }
      const fields = await page.evaluate(() => [...document.querySelectorAll('#client input')]
        .map((e) => ({ id: e.id, type: e.type, inputMode: e.inputMode })));
      assert.equal(fields.length, 15, 'the fields');
      for (const f of fields)
        assert.deepEqual([f.type, f.inputMode], ['text', 'numeric'], `${f.id}: a text field ` +
                         'whose keyboard opens on its digits');
      const touchActions = await page.evaluate(() => [...document.querySelectorAll(
        '#client button, #client input')].map((e) => [e.id, getComputedStyle(e).touchAction]));
      for (const [id, action] of touchActions)
        assert.equal(action, 'manipulation', `${id}: a double tap is no zoom`);

      await tapAndType(page, 'Edit1', '9');
      await tapAndType(page, 'Edit5', '100');
      await tapAndType(page, 'Edit9', '0');
      await page.tap('#Button2');
      await waitHandled(page, 'Button2', 1, 120);
      const ran = await outputs(page);
      assert.equal(ran.Edit7, '100', 'Edit7: the drops of the run started by a tap');
      assert.deepEqual(ran.boxes, desktop(['run', '9', '100', '0']).boxes,
                       "the boxes against the desktop's run");
    },
  },
  {
    name: 'Tab walks the designed order and wraps round; Shift+Tab goes back',
    async body(page) {
      const order = designedTabOrder();
      assert.equal(order.length, 18, 'the desktop has 18 controls in tab order');
      await page.focus('#Edit1');
      const walked = [];
      for (let i = 0; i < order.length; ++i) {
        await page.press('Tab');
        walked.push(await page.evaluate(() => document.activeElement?.id ?? ''));
      }
      assert.deepEqual(walked, [...order.slice(1), order[0]], 'the focus after each Tab');
      await page.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement?.id), order.at(-1),
                   'Shift+Tab from the first control');
    },
  },
  {
    name: 'start-up: the focus and the selection where the desktop has them',
    async body(page) {
      const want = desktop(['first-paint']);
      const got = await page.evaluate(() => {
        const e = document.activeElement;
        return { id: e?.id, selected: e?.value?.slice(e.selectionStart, e.selectionEnd) };
      });
      assert.equal(want.focus, 'Edit1', "the desktop's focused control");
      assert.equal(got.id, want.focus, 'the focused control');
      assert.equal(got.selected, want.Edit1_selected, 'its selected text');
    },
  },
  {
    needs: ['cdp'],
    name: "accessibility tree: the desktop's names, the boards as described images, lang, title",
    async body(page) {
      const want = desktop(['first-paint']);
      for (const c of want.controls) {
        const node = await axNode(page, `#${c.name}`);
        const role = c.name.startsWith('Button') ? 'button' : 'textbox';
        assert.deepEqual([node.role, node.name], [role, c.accessible_name], `${c.name}`);
      }
      for (const id of ['PaintBox1', 'PaintBox2']) {
        const node = await axNode(page, `#${id}`);
        assert.ok(['img', 'image'].includes(node.role), `${id}: role ${node.role}, not an image`);
        assert.equal(node.name, want[id].accessible_name, `${id}'s name`);
        assert.equal(node.description, want[id].description, `${id}'s description`);
      }
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr', 'lang');
      // document.title drops trailing blanks; the caption has one.
      assert.equal(await page.evaluate(() => document.querySelector('title')?.textContent),
                   want.caption, 'the title: the window caption');
      await showErrorBox(page, 'abc');
      const box = await axNode(page, '#error-box');
      assert.equal(box.role, 'alertdialog', 'the error box');
      assert.ok(!box.ignored, 'the error box is in the tree');
    },
  },
  {
    name: 'decimal separator: "," in a French browser, "." in an English one',
    locales: ['fr-FR', 'en-US'],
    async body(page, locale) {
      const got = await run(page, 9, 8, 0);
      const want = desktop(['run', '9', '8', '0'], locale);
      const sep = locale === 'fr-FR' ? ',' : '.';
      assert.equal(want.separator, sep, "the desktop's separator");
      assert.ok(got.boxes.some((t) => t.includes(sep)), `a frequency written with "${sep}": ` +
                got.boxes.join(' '));
      assert.deepEqual(got.boxes, want.boxes, "the boxes against the desktop's");
      assert.deepEqual(got.boxes, galtonSim(9, 8, sep), "the boxes against galton-sim's");
    },
  },
  {
    name: 'a click before the first frame is drawn: the run writes the browser\'s separator',
    // The first frame is held back, and with it what the page does once it is drawn.
    initScript: () => {
      const request = window.requestAnimationFrame.bind(window);
      window.__heldFrames = [];
      window.requestAnimationFrame = (f) => (window.__heldFrames ? window.__heldFrames.push(f)
        : request(f));
      window.__releaseFrames = () => {
        const held = window.__heldFrames;
        window.__heldFrames = null;
        held.forEach((f) => request(f));
      };
    },
    waitPainted: false,
    async body(page) {
      await waitFor(page, () => !!document.getElementById('Button2') &&
                      document.getElementById('Edit15').value === '0', null,
                    'the controls and their first texts');
      await setFields(page, { Edit1: '9', Edit5: '8', Edit9: '0' });
      await click(page, 'Button2');
      await waitFor(page, () => window.__talvoHandled.length > 0 ||
                      document.getElementById('Edit7').value !== '', null,
                    'DEPART to be taken before the first frame');
      await page.evaluate(() => window.__releaseFrames());
      await waitHandled(page, 'Button2', 1, 120);
      const got = await outputs(page);
      assert.deepEqual(got.boxes, galtonSim(9, 8, ','), "the boxes with the French browser's " +
                       'comma');
    },
  },
  {
    name: 'results menu: the right button on either board, in French, greyed before the first ' +
          'run has ended, during a later run, and the figure and statistics after a run of two ' +
          'heights',
    async body(page) {
      // The shortcuts of greyed items do nothing, and the browser's own use of Ctrl+S (saving
      // the page) is kept away. A choice they made would be queued before the menu's request.
      await pressShortcuts(page, 'before any run');
      await rightClick(page, 'PaintBox1');
      assertMenu(await waitMenu(page, 'right button'), [true, true, true], 'before any run');
      await closeMenu(page);
      await assertNothingChosen(page, 'before any run');
      // A run that follows a finished one greys them again.
      await run(page, 9, 20, 0);
      // Far longer than the test takes on any machine: STOP ends it.
      await setFields(page, { Edit1: '9', Edit5: '1000000', Edit9: '1' });
      await click(page, 'Button2');
      // Edit7 still shows the first run's 20 until the program takes the click.
      await waitRunUnderWay(page, '20');
      await pressShortcuts(page, 'during the run');
      await rightClick(page, 'PaintBox2');
      assertMenu(await waitMenu(page, 'right button during a run'), [true, true, true],
                 'during the run');
      await closeMenu(page);
      await assertNothingChosen(page, 'during the run');
      // A prepare at another height during the run: its drops follow no single law, so neither
      // its figure nor its statistics can be given.
      await setFields(page, { Edit1: '3' });
      await click(page, 'Button1');
      await waitHandled(page, 'Button1', 1);
      await click(page, 'Button3');
      await waitHandled(page, 'Button2', 2, 120);
      await rightClick(page, 'PaintBox2');
      assertMenu(await waitMenu(page, 'right button after a run of two heights'),
                 [false, true, true], 'after a run of two heights');
      await closeMenu(page);
      await pressShortcuts(page, 'after a run of two heights');
      await rightClick(page, 'PaintBox2');
      await waitMenu(page, 'right button after a run of two heights');
      await closeMenu(page);
      assert.equal(await page.evaluate(() => !!document.querySelector('dialog[open]')), false,
                   'after a run of two heights: Ctrl+S opens no dialog');
      await setFields(page, { Edit1: '9', Edit5: '20', Edit9: '0' });
      await click(page, 'Button2');
      await waitHandled(page, 'Button2', 3, 120);
      await rightClick(page, 'PaintBox2');
      assertMenu(await waitMenu(page, 'right button after the run'), [false, false, false],
                 'after the run');
      await closeMenu(page);
      await rightClick(page, 'Edit1');
      assert.equal(await shownMenu(page), null, 'a field keeps its own menu');
    },
  },
  // --- Added together: the shortcuts' queue, a hidden tab, no JavaScript, the error box's icon,
  // the menu's shortcuts, Tab within the dialogs.
  {
    // The keys come in the task of the click, before the program can take it: the items are
    // still those of the finished run when the keys are pressed, greyed when they are taken.
    name: 'results menu: Ctrl+S and Ctrl+Maj+C queued behind the DEPART that starts a run do ' +
          'nothing, as on the desktop',
    async body(page) {
      await run(page, 9, 20, 0);
      await setFields(page, { Edit5: '30' });
      const prevented = await page.evaluate(() => {
        document.getElementById('Button2').click();
        const field = document.getElementById('Edit5');
        return [['KeyS', false], ['KeyC', true]].map(([code, shiftKey]) => {
          const key = new KeyboardEvent('keydown', { code, key: code.slice(3).toLowerCase(),
                                                     ctrlKey: true, shiftKey, bubbles: true,
                                                     cancelable: true });
          field.dispatchEvent(key);
          return key.defaultPrevented;
        });
      });
      assert.deepEqual(prevented, [true, true], "both keys are the page's, not the browser's");
      await waitHandled(page, 'Button2', 2, 120);
      assert.equal(await page.inputValue('#Edit7'), '30', 'the run of 30 drops went through');
      await assertNothingChosen(page, 'keys queued behind DEPART');
    },
  },
  {
    // Headless Chromium keeps every page visible (neither another tab in front, a minimised
    // window nor focus emulation turned off hides one): the tab is hidden as a browser hides it,
    // document.hidden true and no animation frame until it shows again.
    name: 'a run at pause 0 goes on in a hidden tab, drawing nothing, and shows its end once ' +
          'the tab shows again',
    initScript: () => {
      let hidden = false;
      const held = [];
      const request = window.requestAnimationFrame.bind(window);
      // hideOnRequest: the tab hides as the program asks for a frame, which it then waits for.
      const tab = (window.__tab = { framesAsked: 0, uploads: 0, yields: 0, hideOnRequest: false,
                                    shownAtHide: null });
      Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
      Object.defineProperty(Document.prototype, 'visibilityState',
                            { get: () => (hidden ? 'hidden' : 'visible') });
      window.requestAnimationFrame = (f) => {
        if (hidden) {
          ++tab.framesAsked;
          held.push(f);
          return 0;
        }
        const id = request((t) => (hidden ? held.push(f) : f(t)));
        if (tab.hideOnRequest) {
          tab.hideOnRequest = false;
          queueMicrotask(() => window.__hide(true));
        }
        return id;
      };
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (hidden) ++tab.uploads;
        return put.apply(this, args);
      };
      // The program gives the page back through a MessageChannel: its pace while hidden.
      const post = MessagePort.prototype.postMessage;
      MessagePort.prototype.postMessage = function (...args) {
        if (hidden) ++tab.yields;
        return post.apply(this, args);
      };
      window.__hide = (h) => {
        // The count shown as the tab hides: nothing is shown again until it is visible.
        if (h) tab.shownAtHide = Number(document.getElementById('Edit7').value);
        hidden = h;
        document.dispatchEvent(new Event('visibilitychange'));
        if (!h) held.splice(0).forEach((f) => request(f));
      };
    },
    async body(page) {
      // Height 1: two pauses a drop. A run that STOP ends, long enough on any machine.
      await setFields(page, { Edit1: '1', Edit5: '2000000000', Edit9: '0' });
      await click(page, 'Button2');
      await waitRunUnderWay(page);
      await page.evaluate(() => { window.__tab.hideOnRequest = true; });
      // The run gives the page back after most of a frame's computing, each time after one
      // pause at least: 41 times is 20 drops or more.
      await waitFor(page, () => window.__tab.framesAsked > 0 || window.__tab.yields > 40, null,
                    'the run to go on in the hidden tab');
      let tab = await page.evaluate(() => window.__tab);
      assert.equal(tab.framesAsked, 0, 'the run waited for an animation frame in the hidden tab');
      const seen = tab.shownAtHide;
      await page.evaluate(() => document.getElementById('Button3').click());
      await waitHandled(page, 'Button2', 1, 120);
      tab = await page.evaluate(() => window.__tab);
      assert.equal(tab.uploads, 0, 'pixels put on the canvases while the tab was hidden');
      await page.evaluate(() => window.__hide(false));
      await waitFor(page, (s) => Number(document.getElementById('Edit7').value) > s, seen,
                    'Edit7 to show the drops made while the tab was hidden');
      const got = await outputs(page);
      const k = Number(got.Edit7);
      assert.ok(k >= seen + 10, `${k} drops at the end, ${seen} when the tab was hidden`);
      const want = desktop(['run', '1', String(k), '0']);
      assert.deepEqual(got.boxes, want.boxes, `the boxes against the desktop's run of ${k} drops`);
      // The canvases against a run of as many drops in a tab never hidden.
      const shown = { PaintBox1: await canvasPixels(page, 'PaintBox1'),
                      PaintBox2: await canvasPixels(page, 'PaintBox2') };
      const other = await openPage(page.url);
      try {
        await run(other, 1, k, 0);
        for (const id of ['PaintBox1', 'PaintBox2']) {
          const want = await canvasPixels(other, id);
          const differing = shown[id].rgb.filter((v, p) => v !== want.rgb[p]).length;
          assert.equal(differing, 0, `${id}: pixels differing from a run of ${k} drops in a ` +
                       'tab never hidden');
        }
      } finally {
        await other.close();
      }
      assert.deepEqual(other.problems, [], 'the second page did what it must not');
    },
  },
  {
    name: 'JavaScript off: the page says in French, readably, that it needs JavaScript',
    context: { javaScriptEnabled: false },
    waitPainted: false,
    screens: [
      { name: 'desktop 800 × 600', viewport: { width: 800, height: 600 } },
      { name: 'phone 390 × 844', viewport: { width: 390, height: 844 }, hasTouch: true,
        isMobile: true },
    ],
    async body(page) {
      // The page has loaded: its message is there, or never.
      assert.ok(await page.evaluate(() => {
        const m = document.getElementById('no-script');
        return !!m && m.getClientRects().length > 0 && getComputedStyle(m).visibility !== 'hidden';
      }), 'a message in the page');
      const text = (await page.evaluate(() => document.getElementById('no-script').innerText))
        .replace(/\s+/g, ' ');
      assert.match(text, /a besoin de JavaScript/, `the message: ${text}`);
      assert.match(text, /activez JavaScript/, `what to do: ${text}`);
      const shown = await page.evaluate(() => {
        const m = document.getElementById('no-script');
        const r = m.getBoundingClientRect(), p = m.querySelector('p');
        const style = getComputedStyle(p);
        return { box: [r.left, r.top, r.right, r.bottom],
                 screen: [document.documentElement.clientWidth, window.innerHeight],
                 px: parseFloat(style.fontSize), colour: style.color,
                 background: getComputedStyle(m).backgroundColor,
                 lang: document.documentElement.lang };
      });
      assert.equal(shown.lang, 'fr', 'lang');
      const [l, t, r, b] = shown.box, [w, h] = shown.screen;
      assert.ok(l >= 0 && t >= 0 && r <= w && b <= h, `the message ${shown.box.map(Math.round)} ` +
                `within the screen ${w} × ${h}`);
      assert.ok(shown.px >= 12, `its text ${shown.px} px high`);
      assert.deepEqual([shown.colour, shown.background], ['rgb(0, 0, 0)', 'rgb(255, 255, 255)'],
                       'black on white');
    },
  },
  {
    // The desktop's stop icon keeps its 32 × 32 beside any text; the text, cut to 150 units at
    // each end, wraps beside it.
    name: 'error box: the stop icon at its full size whatever the length of the text',
    // The height's text: a piece, that many times.
    runs: [['abc', 1], ['9', 40], ['x', 10000], ['a b ', 2500]],
    async body(page, locale, screen, [piece, times]) {
      await showErrorBox(page, piece.repeat(times));
      const got = await page.evaluate(() => {
        const icon = document.querySelector('#error-box svg');
        const r = icon.getBoundingClientRect();
        const text = document.getElementById('error-box-text').getBoundingClientRect();
        return { size: [r.width, r.height], left_of_text: r.right <= text.left };
      });
      assert.deepEqual(got.size, [32, 32], 'the icon\'s size on the screen');
      assert.ok(got.left_of_text, 'the icon beside the text, on its left');
    },
  },
  {
    needs: ['cdp'],
    name: "results menu: each item's shortcut beside it, as the desktop's menu shows it, and to " +
          'a screen reader',
    async body(page) {
      const want = desktop(['menu']).menu;
      assert.deepEqual(want.map((i) => i.shortcut), ['Ctrl+Maj+C', 'Ctrl+S', ''],
                       "the desktop's shortcuts");
      await run(page, 9, 20, 0);
      await rightClick(page, 'PaintBox1');
      await waitMenu(page, 'right button');
      const items = await page.evaluate((sel) => {
        const menu = [...document.querySelectorAll(sel)].find((m) => !m.hidden);
        const box = menu.getBoundingClientRect();
        return [...menu.querySelectorAll('[role="menuitem"]')].map((item) => {
          // The text first, then what follows it: the keys.
          const [text, ...rest] = item.childNodes;
          const range = (node) => {
            const r = document.createRange();
            r.selectNodeContents(node);
            return r.getBoundingClientRect();
          };
          const keys = rest.map((n) => n.textContent).join('');
          const [t, k] = [range(text), rest.length ? range(rest[0]) : null];
          return { text: text.textContent, keys, aria: item.getAttribute('aria-keyshortcuts'),
                   // The keys on the text's line, on its right, within the menu.
                   placed: !keys || (k.left >= t.right + 8 && Math.abs(k.top - t.top) < 1 &&
                                     k.right <= box.right) };
        });
      }, MENU);
      for (const [i, w] of want.entries()) {
        const got = items[i];
        assert.deepEqual([got.text, got.keys], [w.text, w.shortcut], `item ${i}: its text and keys`);
        assert.ok(got.placed, `${w.text}: the keys right of the text, on its line`);
        const node = await axNode(page, `${MENU} [role="menuitem"]:nth-child(${i + 1})`);
        assert.equal(node.name, w.text, `${w.text}: its accessible name, without the keys`);
      }
      assert.deepEqual(items.map((i) => i.aria), ['Control+Shift+C', 'Control+S', null],
                       'aria-keyshortcuts');
    },
  },
  {
    // The copy's dialog shows where the browser refuses the clipboard.
    name: "Tab and Shift+Tab stay within the page's dialogs and the error box, round and round",
    initScript: () => {
      Clipboard.prototype.write = () => Promise.reject(new DOMException('refused',
                                                                        'NotAllowedError'));
    },
    runs: [['statistics'], ['save'], ['copy by hand'], ['error box']],
    async body(page, locale, screen, [dialog]) {
      const selector = dialog === 'error box' ? '#error-box' : '#page-dialog';
      if (dialog === 'error box') {
        await showErrorBox(page, 'abc');
      } else {
        await run(page, 9, 100, 0);
        if (dialog === 'copy by hand') {
          await page.focus('#Edit5');
          await page.press('Control+Shift+C');
          assert.deepEqual(await waitCopied(page, 1), ['dialog'], 'the copy in its dialog');
        } else {
          await chooseFromMenu(page, dialog === 'save' ? 1 : 2);
          await waitDialog(page, true, `the ${dialog} dialog to open`);
        }
      }
      // Where the focus is: a name for it, and whether it is within the dialog.
      const focus = () => page.evaluate((sel) => {
        const e = document.activeElement;
        return { name: e.id || e.getAttribute('aria-label') || e.dataset.format || e.tagName,
                 inside: document.querySelector(sel).contains(e) };
      }, selector);
      // Round the dialog each way, until the focus comes back where it started.
      const walk = async (key) => {
        const start = await focus();
        const seen = [start.name];
        for (let i = 0; i < 40; ++i) {
          await page.press(key);
          const at = await focus();
          assert.ok(at.inside, `${key} after ${seen.join(', ')}: the focus left the dialog ` +
                    `for ${at.name}`);
          if (at.name === start.name) return seen;
          seen.push(at.name);
        }
        assert.fail(`${key}: never back to ${start.name} (${seen.join(', ')})`);
      };
      const forward = await walk('Tab');
      const back = await walk('Shift+Tab');
      assert.deepEqual(back, [forward[0], ...forward.slice(1).reverse()],
                       'Shift+Tab walks the same round the other way');
      const closer = dialog === 'error box' ? 'error-box-ok' : 'page-dialog-close';
      assert.ok(forward.includes(closer), `the round reaches ${closer}: ${forward.join(', ')}`);
    },
  },
  {
    needs: ['cdp'],
    name: 'results menu: a long press on the board (touch), Shift+F10 and the Menu key on a button',
    context: { hasTouch: true },
    async body(page) {
      await run(page, 9, 20, 0);
      const box = await page.box('#PaintBox1');
      const cdp = await page.cdp();
      const point = [{ x: box.x + 60, y: box.y + 50 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
      const pressed = await waitMenu(page, 'a long press');
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await cdp.detach();
      assertMenu(pressed, [false, false, false], 'long press');
      assert.equal(pressed.focus, 0, 'the focus on the first enabled item');
      await closeMenu(page);
      for (const key of ['Shift+F10', 'ContextMenu']) {
        await page.focus('#Button1');
        await page.press(key);
        const got = await waitMenu(page, `${key} on PREPARER`);
        assertMenu(got, [false, false, false], key);
        const button = await page.box('#Button1');
        assert.ok(Math.abs(got.rect.top - (button.y + button.height)) < 1,
                  `${key}: the menu under the button (${got.rect.top}, the button's bottom ` +
                  `${button.y + button.height})`);
        await closeMenu(page);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'Button1',
                     `${key}: Escape gives the focus back to the button`);
      }
    },
  },
  {
    // The statistics as the page computes them (its own reals, its Boost.Math policy, one thread
    // for the simulated p) against the desktop's: a first run of each height, few drops to many,
    // and two runs whose deviation (1, 110 483) or chi-square (8, 7 337) ends in another digit
    // when computed in the page's long double (113 bits, not the desktop's 64).
    name: "Copier les résultats at every height: the desktop's copy, statistics included",
    context: { permissions: ['clipboard-read', 'clipboard-write'] },
    runs: [[1, 3], [2, 7], [3, 40], [4, 333], [5, 2500], [6, 19], [7, 1000], [8, 77], [9, 5000],
           [1, 110483], [8, 7337]],
    async body(page, locale, screen, [height, drops]) {
      await run(page, height, drops, 0);
      const want = desktop(['copy', String(height), String(drops), '0']).clipboard;
      await page.focus('#Edit5');
      await page.press('Control+Shift+C');
      assert.deepEqual(await waitCopied(page, 1), ['clipboard'], 'written to the clipboard');
      assert.equal((await readClipboard(page)).text, want.text, "the text against the desktop's");
    },
  },
  {
    name: "Copier les résultats: the clipboard's text and HTML are the desktop's copy of the run",
    context: { permissions: ['clipboard-read', 'clipboard-write'] },
    async body(page) {
      await run(page, 9, 100, 0);
      const want = desktop(['copy', '9', '100', '0']).clipboard;
      await chooseFromMenu(page, 0);
      assert.deepEqual(await waitCopied(page, 1), ['clipboard'], 'written to the clipboard');
      const got = await readClipboard(page);
      assert.equal(got.text, want.text, "the text against the desktop's");
      // The browser writes the HTML as it parses it (a tbody, its own line breaks): the same
      // table, cell for cell and header for header.
      assert.deepEqual(await htmlCells(page, got.html), await htmlCells(page, want.html),
                       "the HTML's table against the desktop's");
      assert.ok((await htmlCells(page, want.html)).length > 20, "the desktop's HTML has a table");
      // Ctrl+Maj+C with the focus in a field.
      await page.evaluate(() => navigator.clipboard.writeText('-'));
      await page.focus('#Edit5');
      await page.press('Control+Shift+C');
      assert.deepEqual(await waitCopied(page, 2), ['clipboard', 'clipboard'],
                       'Ctrl+Maj+C wrote to the clipboard');
      assert.deepEqual(await readClipboard(page), got, 'Ctrl+Maj+C: the same copy');
    },
  },
  {
    name: 'Copier les résultats where the browser refuses the clipboard: the table selected ' +
          'in a dialog',
    initScript: () => {
      Clipboard.prototype.write = () => Promise.reject(new DOMException('refused',
                                                                        'NotAllowedError'));
    },
    async body(page) {
      await run(page, 9, 100, 0);
      const want = desktop(['copy', '9', '100', '0']).clipboard;
      await page.focus('#Button2');
      await page.press('Control+Shift+C');
      assert.deepEqual(await waitCopied(page, 1), ['dialog'], 'the copy fell back on the dialog');
      const shown = await page.evaluate(() => {
        const table = document.querySelector('#page-dialog-copy table');
        const selection = window.getSelection();
        return { open: document.getElementById('page-dialog').open,
                 advice: document.getElementById('page-dialog-advice').textContent,
                 selected: !!table && selection.rangeCount === 1 &&
                           selection.getRangeAt(0).intersectsNode(table) &&
                           selection.toString().includes('loi binomiale') };
      });
      assert.ok(shown.open, 'the dialog is open');
      assert.match(shown.advice, /copiez-le avec Ctrl\+C/, 'the advice line');
      assert.ok(shown.selected, 'the table is selected');
      const rows = want.text.replace(/\n$/, '').split('\n').map((l) => l.split('\t'));
      assert.deepEqual(await dialogTable(page, '#page-dialog-copy'), rows,
                       "the dialog's table against the desktop's copy");
      await page.press('Escape');
      await waitDialog(page, false, 'the dialog to close on Escape');
    },
  },
  {
    name: "the page's dialogs on a small screen: within it, and what does not fit scrolls",
    screens: [
      { name: 'phone 390 × 844', viewport: { width: 390, height: 844 } },
      { name: 'phone on its side 844 × 390', viewport: { width: 844, height: 390 } },
    ].map((s) => ({ ...s, hasTouch: true, isMobile: true })),
    async body(page) {
      await run(page, 9, 100, 0);
      // Scrolled to the histogram, as a pupil who has just read the boxes.
      await page.evaluate(() => document.getElementById('Edit15').scrollIntoView());
      await chooseByKeys(page, 2);
      await waitDialog(page, true, 'the statistics dialog to open');
      await assertOnScreen(page, '#page-dialog', 'the statistics dialog');
      await assertOnScreen(page, '#page-dialog-close', 'its close button');
      const scrolls = await page.evaluate(() => {
        const body = document.getElementById('page-dialog-body');
        return body.scrollHeight > body.clientHeight;
      });
      assert.ok(scrolls, 'the statistics are taller than the screen: the dialog scrolls');
      // Tab brings each value into view, the last one included.
      const named = await page.evaluate(() => document.querySelectorAll(
        '#page-dialog-body [aria-label]:not(table)').length);
      for (let i = 0; i < named; ++i) {
        const name = await page.evaluate(() => document.activeElement.getAttribute('aria-label'));
        await assertOnScreen(page, ':focus', `"${name}" once Tab reached it`);
        const inBody = await page.evaluate(() => {
          const r = document.activeElement.getBoundingClientRect();
          const b = document.getElementById('page-dialog-body').getBoundingClientRect();
          return r.top >= b.top - 0.5 && r.bottom <= b.bottom + 0.5;
        });
        assert.ok(inBody, `"${name}" scrolled into the dialog's view once Tab reached it`);
        await page.press('Tab');
      }
      await page.press('Escape');
      await chooseByKeys(page, 1);
      await waitDialog(page, true, 'the save dialog to open');
      await assertOnScreen(page, '#page-dialog', 'the save dialog');
      await assertOnScreen(page, '#page-dialog button[data-format="svg"]', 'its SVG button');
      await page.press('Escape');
      // The button's own click: a pointer's place is not where a panned screen shows the
      // button, and focusing it would scroll the board back into view, repainted.
      await setFields(page, { Edit1: 'abc' });
      await page.evaluate(() => document.getElementById('Button2').click());
      await waitFor(page, () => document.getElementById('error-box')?.open === true, null,
                    'the error box to open');
      await assertOnScreen(page, '#error-box', 'the error box');
      await assertOnScreen(page, '#error-box-ok', 'its OK button');
    },
  },
  {
    // The PNG drawn by the browser against Qt's; the SVG and galton-sim's both drawn by the
    // browser.
    needs: ['cdp', 'download'],
    name: "Enregistrer l'histogramme…: a run's figure as PNG and SVG under the desktop's names, " +
          "against galton-sim's figure of the run",
    runs: [[9, 100], [1, 30]],
    async body(page, locale, screen, [height, drops]) {
      await run(page, height, drops, 0);
      const layout = desktop(['figure', String(height), String(drops), '0']).figure;
      const size = { width: layout.width, height: layout.height };
      const base = `planche-hauteur-${height}-${drops}-laches`;
      const measured = [];
      const files = {};
      for (const [format, open] of [['png', 'the menu'], ['svg', 'Ctrl+S']]) {
        if (open === 'the menu') {
          await chooseFromMenu(page, 1);
        } else {
          await page.focus('#Edit5');
          await page.press('Control+S');
        }
        await waitDialog(page, true, `the save dialog to open from ${open}`);
        const dialog = await page.evaluate(() => ({
          title: document.getElementById('page-dialog-title').textContent,
          advice: document.getElementById('page-dialog-advice').textContent,
          buttons: [...document.querySelectorAll('#page-dialog button')]
            .map((b) => b.textContent),
          focus: document.activeElement.dataset.format,
        }));
        assert.equal(dialog.title, "Enregistrer l'histogramme", 'the dialog title');
        assert.deepEqual(dialog.buttons, ['Image PNG (*.png)', 'Image SVG (*.svg)', 'Annuler'],
                         "the dialog's buttons");
        assert.ok(dialog.advice.includes(`« ${base}.png »`) &&
                  dialog.advice.includes(`« ${base}.svg »`), `the names said: ${dialog.advice}`);
        assert.equal(dialog.focus, 'png', 'the focus on the first format');
        const node = await axNode(page, '#page-dialog');
        assert.deepEqual([node.role, node.name, node.description],
                         ['dialog', dialog.title, dialog.advice], 'the dialog as read aloud');
        const got = await downloadFigure(page, format);
        assert.equal(got.name, `${base}.${format}`, 'the file name');
        files[format] = got.bytes;
        await waitDialog(page, false, 'the dialog to close once the file is given');
        const type = format === 'png' ? 'image/png' : 'image/svg+xml';
        const want = { type, bytes: simFigure(height, drops, format) };
        const compared = await comparePictures(page, { type, bytes: got.bytes }, want, size,
                                               layout.texts);
        if (format === 'png')
          assert.deepEqual(compared.natural[0], [size.width, size.height], "the PNG's size");
        // Measured: 3 levels on the edges of fractional shapes between the browser's PNG and
        // Qt's, none between the SVGs; texts' ink 2 px apart at most.
        measured.push(assertSameFigure(format.toUpperCase(), compared, 8, 2));
      }
      const svg = await svgTexts(page, files.svg);
      const sim = await svgTexts(page, simFigure(height, drops, 'svg'));
      assert.equal(svg.error, null, 'the SVG parses');
      assert.deepEqual([svg.title, svg.description], [layout.title, layout.description],
                       "the SVG's title and description");
      assert.deepEqual([svg.width, svg.height], [sim.width, sim.height], 'its printed size');
      assert.deepEqual(svg.texts, layout.texts.map((t) => t.text), 'its texts, in order');
      console.log(`      measured: ${measured.join("; ")}`);
    },
  },
  {
    needs: ['cdp'],
    name: "Statistiques de la dernière série…: the desktop's values and sentences, each named, " +
          'Tab and Escape',
    async body(page) {
      await run(page, 9, 100, 0);
      const want = desktop(['statistics', '9', '100', '0']).statistics;
      await chooseFromMenu(page, 2);
      await waitDialog(page, true, 'the statistics dialog to open');
      const named = await page.evaluate(() => [...document.querySelectorAll(
        '#page-dialog [aria-label]:not(table)')].map((e) => ({ name: e.getAttribute('aria-label'),
                                                              text: e.textContent })));
      assert.deepEqual(named, want.named, "the named texts against the desktop's dialog");
      const table = await dialogTable(page, '#page-dialog');
      assert.deepEqual(table.slice(1), want.table.slice(1), "the bins against the desktop's");
      assert.deepEqual(table[0].slice(1), want.table[0].slice(1), "the columns' headers");
      const node = await axNode(page, '#page-dialog [aria-label="Khi2"]');
      assert.equal(node.name, 'Khi2', 'the accessible name of the chi-square value');
      // Tab from the first text to the last, then the button; Escape closes.
      const order = [];
      for (let i = 0; i < want.named.length; ++i) {
        order.push(await page.evaluate(() => document.activeElement.getAttribute('aria-label')));
        await page.press('Tab');
      }
      assert.deepEqual(order, want.named.map((n) => n.name), 'Tab walks the texts in order');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'page-dialog-close',
                   'then the close button');
      await page.press('Escape');
      await waitDialog(page, false, 'the dialog to close on Escape');
    },
  },
  {
    name: 'decimal separator of an Arabic browser: "٫", two bytes in UTF-8, as the desktop writes it',
    locales: ['ar-EG'],
    async body(page, locale) {
      const got = await run(page, 9, 8, 0);
      const want = desktop(['run', '9', '8', '0'], locale);
      assert.equal(want.separator, '\u066b', "the desktop's separator");
      assert.ok(got.boxes.some((t) => t.includes('\u066b')), 'a frequency written with "٫": ' +
                got.boxes.join(' '));
      assert.deepEqual(got.boxes, want.boxes, "the boxes against the desktop's");
      assert.deepEqual(got.boxes, galtonSim(9, 8, '\u066b'), "the boxes against galton-sim's");
    },
  },
  {
    // The drops done when STOP is sent against those done when the run stops, counted in the
    // frames the page drew meanwhile: whatever the machine's speed.
    name: 'STOP at pause 0: the run stops within the frames STOP took, not after all its drops',
    async body(page) {
      const drops = 300000;
      await recordFrames(page);
      await setFields(page, { Edit1: '9', Edit5: String(drops), Edit9: '0' });
      await click(page, 'Button2');
      await waitFor(page, () => new Set(window.__frames.map((f) => f[1]).filter((v) => v !== ''))
        .size >= 4 || window.__talvoHandled.length > 0, null,
                    'four frames showing drops of the run, or its end');
      const sent = await page.evaluate(() => ({
        count: Number(document.getElementById('Edit7').value), at: performance.now(),
        ended: window.__talvoHandled.some((e) => e.id === 'Button2') }));
      assert.ok(!sent.ended, `the page drew no frame during the run (Edit7 = ${sent.count})`);
      await click(page, 'Button3');
      const [depart] = await waitHandled(page, 'Button2', 1, 120);
      const [stop] = (await handledEvents(page)).filter((e) => e.id === 'Button3');
      assert.ok(stop && stop.end <= depart.end, "STOP's handler ran during the run");
      const final = Number(await page.inputValue('#Edit7'));
      const frames = (await page.evaluate(() => window.__frames)).filter((f) => f[0] <= stop.start)
        .map(([at, v]) => [at, Number(v || 0)]);
      let most = 0;
      for (let i = 1; i < frames.length; ++i) most = Math.max(most, frames[i][1] - frames[i - 1][1]);
      const between = frames.filter((f) => f[0] > sent.at).length;
      assert.ok(final < drops, `the run went on to its ${drops} drops after STOP`);
      assert.ok(final >= sent.count && final - sent.count <= (between + 2) * most,
                `${final} drops done when the run stopped, ${sent.count} when STOP was sent: ` +
                `more than ${between + 2} frames of at most ${most} drops`);
    },
  },
  {
    // The repaint of what came back into view is clipped to it; the run after it is not. The
    // histogram stays out of view: its repaint would draw the snapshot, which the desktop's run
    // had no reason to.
    name: 'a run after scrolling part of the board out and back: both canvases as the desktop\'s',
    viewport: { width: 600, height: 200 },
    async body(page) {
      await setFields(page, { Edit1: '9', Edit5: '100', Edit9: '0' });
      await scrollAndWait(page, 0, 100);
      await scrollAndWait(page, 0, 0);
      // The button's own click: a pointer's would scroll DEPART into view, and repaint again.
      await page.evaluate(() => document.getElementById('Button2').click());
      await waitHandled(page, 'Button2', 1, 120);
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page at its top');
      const got = await outputs(page);
      const want = desktop(['paint', '9', '100', '0']);
      assert.deepEqual(got.boxes, want.boxes, "the boxes against the desktop's");
      for (const id of ['PaintBox1', 'PaintBox2'])
        assertSamePixels(id, await canvasPixels(page, id), want[id]);
    },
  },
  {
    name: "fonts: each field's, button's and label's size in pixels as the desktop's",
    async body(page) {
      const want = desktop(['first-paint']);
      const named = [...want.controls, ...want.labels];
      assert.ok(want.labels.length > 0, "the desktop's labels");
      const got = await page.evaluate((ids) => ids.map((id) => {
        const el = document.getElementById(id);
        return el ? getComputedStyle(el).fontSize : 'none';
      }), named.map((c) => c.name));
      assert.deepEqual(Object.fromEntries(named.map((c, i) => [c.name, got[i]])),
                       Object.fromEntries(named.map((c) => [c.name, `${c.font_px}px`])),
                       "the font sizes against the desktop's");
    },
  },
  {
    name: 'the statistics dialog opened after the save dialog is as wide as when opened first',
    async body(page) {
      await run(page, 9, 100, 0);
      const widths = [];
      for (const item of [2, 1, 2]) {
        await chooseFromMenu(page, item);
        await waitDialog(page, true, `the dialog of item ${item} to open`);
        if (item === 2) widths.push((await dialogBox(page)).width);
        await page.press('Escape');
        await waitDialog(page, false, 'the dialog to close on Escape');
      }
      const room = await page.evaluate(() => window.visualViewport.width - 20);
      assert.ok(widths[0] >= Math.min(room, 700), `the statistics dialog first opened ` +
                `${widths[0]} px wide, with ${room} px of room`);
      assert.equal(widths[1], widths[0], 'its width after the save dialog');
    },
  },
  {
    needs: ['cdp'],
    name: 'a dialog on a phone zoomed in by a pinch stays on the screen as it pans',
    screens: [{ name: 'phone 390 × 844', viewport: { width: 390, height: 844 }, hasTouch: true,
                isMobile: true }],
    async body(page) {
      await run(page, 9, 100, 0);
      await chooseByKeys(page, 2);
      await waitDialog(page, true, 'the statistics dialog to open');
      await assertOnScreen(page, '#page-dialog', 'the statistics dialog before the pinch');
      // The zoom a pinch leaves (the screen's size changes), then a pan (its place changes).
      await page.evaluate(() => {
        window.__screenMoved = new Promise((resolve) => window.visualViewport.addEventListener(
          'resize', () => resolve(), { once: true }));
      });
      const cdp = await page.cdp();
      try {
        await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2.5 });
      } finally {
        await cdp.detach();
      }
      await waitFor(page, () => window.visualViewport.scale > 2, null, 'the page to zoom in');
      await page.evaluate(() => window.__screenMoved);
      await assertOnScreen(page, '#page-dialog', 'the statistics dialog once zoomed in');
      await page.evaluate(() => {
        window.__screenMoved = new Promise((resolve) => window.visualViewport.addEventListener(
          'scroll', () => resolve(), { once: true }));
        document.getElementById('Edit15').scrollIntoView();
      });
      // The screen's scroll event told, the page has refitted its dialog.
      await page.evaluate(() => window.__screenMoved);
      assert.ok(await page.evaluate(() => window.visualViewport.offsetLeft > 0),
                'the zoomed screen panned to the histogram');
      await assertOnScreen(page, '#page-dialog', 'the statistics dialog once panned');
      await assertOnScreen(page, '#page-dialog-close', 'its close button once panned');
    },
  },
  {
    // The message is "'TEXT' n'est pas une valeur entière correcte.": TEXT sized to the length.
    name: "the error box's long texts: whole up to 300 UTF-16 units, else the desktop's 150 at " +
          'each end',
    async body(page) {
      const frame = (x) => `'${x}' n'est pas une valeur entière correcte.`;
      const fixed = frame('').length;
      const rows = [
        { what: '300 units', text: 'a'.repeat(300 - fixed) },
        { what: '301 units', text: 'a'.repeat(301 - fixed) },
        // A letter and its combining accent across each cut: the cut goes round the pair.
        // (units 149 and 150 of the message, and 169 and 170 of its 320).
        { what: '320 units, an accented letter on each cut',
          text: `${'b'.repeat(148)}e\u0301${'c'.repeat(18)}e\u0301${'d'.repeat(320 - fixed - 170)}` },
      ];
      let count = 0;
      for (const row of rows) {
        const want = desktop(['error', row.text]).errors;
        assert.equal(want.length, 1, `${row.what}: the desktop shows one error box`);
        assert.equal(want[0].text, frame(row.text), `${row.what}: the desktop's message`);
        const got = await errorBoxText(page, row.text, ++count);
        assert.equal(got, want[0].shown, `${row.what} (${want[0].text.length}): the error box's ` +
                     "text against the desktop's");
      }
      assert.equal(desktop(['error', rows[0].text]).errors[0].shown.length, 300,
                   'a text of 300 units is shown whole');
    },
  },
  {
    name: 'a greyed item clicked: the menu stays open and nothing is chosen',
    async body(page) {
      await rightClick(page, 'PaintBox1');
      assertMenu(await waitMenu(page, 'right button'), [true, true, true], 'before any run');
      for (const item of [0, 1, 2]) {
        // Forced: the item is greyed, which playwright would wait on.
        await page.click(await menuItem(page, item), { force: true });
        assert.ok(await shownMenu(page), `the menu after a click on greyed item ${item}`);
      }
      await closeMenu(page);
      // Whatever the clicks queued is handled before a click that follows them.
      await click(page, 'Button1');
      await waitHandled(page, 'Button1');
      await assertNothingChosen(page, 'greyed items clicked');
    },
  },
  {
    // Series 546 of 100 drops at height 3 follows 545 × 100 drops: its chi-square's p is below
    // 0,001, which the figure writes "p < 0,001".
    needs: ['download'],
    name: 'the figure\'s SVG of a run whose p is below 0,001 parses, with galton-sim\'s texts',
    async body(page) {
      await run(page, 3, 54500, 0);
      await setFields(page, { Edit5: '100' });
      await click(page, 'Button2');
      await waitHandled(page, 'Button2', 2, 120);
      const got = await outputs(page);
      assert.deepEqual(got.boxes, galtonSimSeries(3, 100, 546, ','),
                       "the run against galton-sim's series 546");
      await chooseFromMenu(page, 1);
      await waitDialog(page, true, 'the save dialog to open');
      const svg = await svgTexts(page, (await downloadFigure(page, 'svg')).bytes);
      assert.equal(svg.error, null, 'the SVG parses');
      assert.ok(svg.texts.some((t) => t.includes('p < 0,001')), `a text says "p < 0,001": ` +
                svg.texts.join(' | '));
      figures ??= ownedFolder('talvo-figures-');
      const file = path.join(figures, 'series-546.svg');
      execFileSync(GALTON_SIM, ['--height', '3', '--drops', '100', '--runs', '546', '--stats',
                                '--figure', file], { stdio: 'ignore' });
      const sim = await svgTexts(page, readFileSync(file));
      assert.deepEqual([svg.title, svg.description, svg.texts],
                       [sim.title, sim.description, sim.texts], "the texts against galton-sim's");
    },
  },
  {
    // A long pause: the prepare is clicked once the first drop is seen, the run goes on at the
    // new height for two drops, then STOP.
    name: "after a run during which a prepare changed the height: only the copy is offered",
    async body(page) {
      await setFields(page, { Edit1: '9', Edit5: '1000', Edit9: '30' });
      await click(page, 'Button2');
      await waitRunUnderWay(page);
      await setFields(page, { Edit1: '3' });
      await click(page, 'Button1');
      await waitHandled(page, 'Button1');
      const at = Number(await page.inputValue('#Edit7'));
      await waitFor(page, (n) => Number(document.getElementById('Edit7').value) >= n, at + 2,
                    'two drops after the prepare');
      await click(page, 'Button3');
      const [depart] = await waitHandled(page, 'Button2', 1, 120);
      const [prepare] = (await handledEvents(page)).filter((e) => e.id === 'Button1');
      assert.ok(prepare.end < depart.end, 'the prepare was handled during the run');
      assert.ok(Number(await page.inputValue('#Edit7')) < 1000, 'STOP ended the run');
      await rightClick(page, 'PaintBox2');
      assertMenu(await waitMenu(page, 'right button after the run'), [false, true, true],
                 'after a run of two heights');
      await closeMenu(page);
      await page.focus('#Edit5');
      await page.press('Control+S');
      await click(page, 'Button1');
      await waitHandled(page, 'Button1', 2);
      assert.equal(await page.evaluate(() => !!document.querySelector('dialog[open]')), false,
                   'Ctrl+S opens no dialog');
    },
  },
  {
    name: 'Tab into a field selects its whole text, as the desktop\'s fields do',
    async body(page) {
      await page.focus('#Edit1');
      const order = designedTabOrder();
      for (let i = 1; i < order.length; ++i) {
        await page.press('Tab');
        const got = await page.evaluate(() => {
          const e = document.activeElement;
          return e.tagName === 'INPUT' ? [e.id, e.selectionStart, e.selectionEnd, e.value.length]
            : null;
        });
        if (got) assert.deepEqual(got.slice(1, 3), [0, got[3]], `${got[0]}'s selection after Tab`);
      }
    },
  },
  {
    // After a run at height 9 its ball is at the board's top; a repaint with 1 in the height
    // draws the ball of height 1 at rows 246 to 261, which the scroll brings in from row 248.
    name: 'scrolling repaints what comes into view, and only that',
    viewport: { width: 600, height: 200 },
    async body(page) {
      await setFields(page, { Edit1: '9', Edit5: '20', Edit9: '0' });
      await scrollAndWait(page, 0, 80);
      // Typed and clicked without scrolling the field or the button into view.
      await page.evaluate(() => document.getElementById('Button2').click());
      await waitHandled(page, 'Button2', 1, 120);
      await page.evaluate(() => {
        const height = document.getElementById('Edit1');
        height.value = '1';
        height.dispatchEvent(new Event('input'));
      });
      const before = await canvasPixels(page, 'PaintBox1');
      const top = await page.evaluate(() => document.getElementById('PaintBox1')
        .getBoundingClientRect().top);
      const shown = 200 - top;  // the board's rows in view end there
      await scrollAndWait(page, 0, 90);
      await waitFor(page, () => document.getElementById('Edit15').value === '0', null,
                    "the board's repaint to clear the boxes");
      const after = await canvasPixels(page, 'PaintBox1');
      const changed = new Set();
      for (let p = 0; p < after.rgb.length; ++p)
        if (after.rgb[p] !== before.rgb[p]) changed.add(Math.floor(p / after.width));
      const rows = [...changed].sort((a, b) => a - b);
      assert.ok(rows.length > 0, `rows ${shown} to ${shown + 9} came into view: none repainted`);
      assert.ok(rows[0] >= shown && rows.at(-1) < shown + 10,
                `rows ${rows[0]} to ${rows.at(-1)} repainted, only ${shown} to ${shown + 9} ` +
                'came into view');
    },
  },
  {
    name: "the page's dialogs and the error box centred on the screen",
    screens: [
      { name: 'window 800 × 600', viewport: { width: 800, height: 600 } },
      { name: 'phone 390 × 844', viewport: { width: 390, height: 844 }, hasTouch: true,
        isMobile: true },
    ],
    async body(page) {
      await run(page, 9, 100, 0);
      const centred = async (selector, what) => {
        const got = await page.evaluate((sel) => {
          const r = document.querySelector(sel).getBoundingClientRect();
          const v = window.visualViewport;
          return [r.left - v.offsetLeft, v.offsetLeft + v.width - r.right,
                  r.top - v.offsetTop, v.offsetTop + v.height - r.bottom];
        }, selector);
        assert.ok(Math.abs(got[0] - got[1]) <= 1 && Math.abs(got[2] - got[3]) <= 1,
                  `${what}: ${got.map(Math.round)} from the screen's left, right, top, bottom`);
      };
      for (const item of [1, 2]) {
        await chooseByKeys(page, item);
        await waitDialog(page, true, `the dialog of item ${item} to open`);
        await centred('#page-dialog', `the dialog of item ${item}`);
        await page.press('Escape');
        await waitDialog(page, false, 'the dialog to close on Escape');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'Button1',
                     'the focus back where the menu was asked for');
      }
      await setFields(page, { Edit1: 'abc' });
      await page.evaluate(() => document.getElementById('Button2').click());
      await waitFor(page, () => document.getElementById('error-box')?.open === true, null,
                    'the error box to open');
      await centred('#error-box', 'the error box');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'error-box-ok',
                   'the focus on OK');
    },
  },
  {
    name: 'results menu keys: Up from the first item goes to the last, Tab closes; the pointer ' +
          'over an item takes it; a press outside closes',
    async body(page) {
      await run(page, 9, 20, 0);
      // An item's text without the shortcut shown beside it.
      const focused = () => page.evaluate(() => {
        const e = document.activeElement;
        return e.getAttribute('role') === 'menuitem' ? e.firstChild.textContent : e.textContent;
      });
      await page.focus('#Button1');
      await page.press('Shift+F10');
      await waitMenu(page, 'Shift+F10');
      await page.press('ArrowUp');
      assert.equal(await focused(), MENU_ITEMS[2], 'ArrowUp from the first item');
      await page.press('ArrowDown');
      assert.equal(await focused(), MENU_ITEMS[0], 'ArrowDown from the last item');
      await page.press('Tab');
      await assertMenuClosed(page, 'Button1', 'Tab closes the menu',
                             'Tab gives the focus back to the button');
      await rightClick(page, 'PaintBox1');
      await waitMenu(page, 'right button');
      await page.hover(await menuItem(page, 2));
      assert.equal(await focused(), MENU_ITEMS[2], 'the item under the pointer');
      await page.click('#Edit5');
      await assertMenuClosed(page, 'Edit5', 'a press outside closes the menu',
                             'the press outside does what it does');
      await assertNothingChosen(page, 'after the menu closed');
    },
  },
  {
    name: 'results menu: at the pointer on a scrolled page, and within the screen at its edge',
    viewport: { width: 560, height: 300 },
    async body(page) {
      await scrollAndWait(page, 0, 100);
      const box = await page.box('#PaintBox1');
      for (const [dx, what] of [[40, 'the board\'s left'], [box.width - 2, 'the screen\'s edge']]) {
        const at = { x: box.x + dx, y: box.y + 150 };
        await page.mouseClick(at.x, at.y, { button: 'right' });
        const got = await waitMenu(page, `right button at ${what}`);
        const screen = await page.evaluate(() => document.documentElement.clientWidth);
        assert.ok(got.rect.right <= screen + 0.5, `${what}: the menu ends at ${got.rect.right}, ` +
                  `the screen at ${screen}`);
        assert.ok(Math.abs(got.rect.top - at.y) <= 1, `${what}: the menu's top at ` +
                  `${got.rect.top}, the pointer at ${at.y}`);
        if (got.rect.width + at.x <= screen)
          assert.ok(Math.abs(got.rect.left - at.x) <= 1, `${what}: the menu's left at ` +
                    `${got.rect.left}, the pointer at ${at.x}`);
        await closeMenu(page);
      }
    },
  },
  {
    name: "Ctrl+C in a field copies its text, not the results; Ctrl+S waits for an open dialog",
    context: { permissions: ['clipboard-read', 'clipboard-write'] },
    async body(page) {
      await run(page, 9, 100, 0);
      await page.focus('#Edit5');
      await page.press('Control+A');
      await page.press('Control+C');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '100',
                   "the clipboard after Ctrl+C in the drops' field");
      await chooseByKeys(page, 2);
      await waitDialog(page, true, 'the statistics dialog to open');
      await page.press('Control+S');
      await page.press('Escape');
      await waitDialog(page, false, 'the dialog to close on Escape');
      await click(page, 'Button1');
      await waitHandled(page, 'Button1');
      assert.equal(await page.evaluate(() => !!document.querySelector('dialog[open]')), false,
                   'no save dialog after the statistics dialog closed');
      assert.deepEqual((await handledEvents(page)).filter((e) => e.id.startsWith('menu:'))
        .map((e) => e.id), ['menu:2'], 'only the statistics were chosen');
      assert.deepEqual(await page.evaluate(() => window.__talvoCopied), [], 'nothing copied');
    },
  },
  {
    name: "statistics dialog: the table's first row and column are read as its headers",
    async body(page) {
      await run(page, 9, 100, 0);
      await chooseFromMenu(page, 2);
      await waitDialog(page, true, 'the statistics dialog to open');
      const cells = await page.evaluate(() => [...document.querySelectorAll('#page-dialog tr')]
        .map((tr) => [...tr.children].map((c) => c.tagName === 'TH' ? c.scope : c.tagName)));
      const cols = cells[0].length;
      assert.deepEqual(cells[0].slice(1), Array(cols - 1).fill('col'), 'the header row');
      for (const row of cells.slice(1))
        assert.deepEqual(row, ['row', ...Array(cols - 1).fill('TD')], 'a row of bins');
    },
  },
  {
    name: 'the browser\'s language changed: the next run writes its separator',
    initScript: () => {
      window.__language = 'fr-FR';
      Object.defineProperty(Navigator.prototype, 'language', { get: () => window.__language });
    },
    async body(page) {
      assert.deepEqual((await run(page, 9, 8, 0)).boxes, galtonSim(9, 8, ','), 'in French');
      await page.evaluate(() => {
        window.__language = 'en-US';
        window.dispatchEvent(new Event('languagechange'));
      });
      await setFields(page, { Edit5: '8' });
      await click(page, 'Button2');
      await waitHandled(page, 'Button2', 2, 120);
      assert.deepEqual((await outputs(page)).boxes, galtonSimSeries(9, 8, 2, '.'), 'in English');
    },
  },
  {
    name: "the boards' descriptions are for screen readers, not shown",
    async body(page) {
      const shown = await page.evaluate(() => ['PaintBox1', 'PaintBox2'].map((id) => {
        const d = document.getElementById(document.getElementById(id)
          .getAttribute('aria-describedby'));
        return [id, !!d && d.textContent.length > 0, d ? d.checkVisibility() : null];
      }));
      for (const [id, described, visible] of shown)
        assert.deepEqual([described, visible], [true, false], `${id}'s description`);
    },
  },
  {
    name: 'a focused box the run writes shows the beginning of its text',
    async body(page) {
      await setFields(page, { Edit1: '9', Edit5: '7', Edit9: '0' });
      await page.focus('#Edit4');
      await page.evaluate(() => document.getElementById('Button2').click());
      await waitHandled(page, 'Button2', 1, 120);
      const got = await page.evaluate(() => {
        const e = document.getElementById('Edit4');
        return [document.activeElement.id, e.value.length > 1, e.selectionStart, e.selectionEnd];
      });
      assert.deepEqual(got, ['Edit4', true, 0, 0], 'Edit4 focused, its caret at its start');
    },
  },
  {
    // Each drop pauses once per row and once after it: 20 drops from height 1 take 40 pauses,
    // each at most half a millisecond short.
    name: 'a run at pause 5 lasts its pauses at least',
    async body(page) {
      await run(page, 1, 20, 5);
      const [depart] = await handledEvents(page);
      assert.ok(depart.end - depart.start >= 40 * 4.5, `the run took ` +
                `${(depart.end - depart.start).toFixed(1)} ms for 40 pauses of 5 ms`);
    },
  },
  {
    name: "the title from another file name: its first character, the rest in lower case",
    async body(page) {
      const folder = mkdtempSync(path.join(tmpdir(), 'talvo-title-'));
      const file = path.join(folder, 'Ma-Planche.HTML');
      copyFileSync(PAGE, file);
      const other = await openPage(fileUrl(file));
      try {
        await showErrorBox(other, 'abc');
        assert.equal(await other.evaluate(() => document.getElementById(
          'error-box-caption').textContent), 'Ma-planche', "the error box's caption");
      } finally {
        await other.close();
        rmSync(folder, { recursive: true, force: true });
      }
      assert.deepEqual(other.problems, [], 'what the page did that it must not');
    },
  },
  {
    needs: ['download'],
    name: "the save dialog's names, and a PNG the browser cannot write said in it, which stays " +
          'open',
    initScript: () => {
      HTMLCanvasElement.prototype.toBlob = function (done) { setTimeout(() => done(null), 0); };
    },
    async body(page) {
      await run(page, 9, 100, 0);
      await page.focus('#Edit5');
      await page.press('Control+S');
      await waitDialog(page, true, 'the save dialog to open');
      const base = 'planche-hauteur-9-100-laches';
      const advice = () => page.evaluate(() => {
        const line = document.getElementById('page-dialog-advice');
        return [line.textContent, line.getAttribute('role')];
      });
      assert.deepEqual(await advice(), ["Le navigateur enregistre l'histogramme dans son dossier " +
        `de téléchargements, sous le nom « ${base}.png » ou « ${base}.svg ».`, null],
                       'the advice line');
      await page.click('#page-dialog button[data-format="png"]');
      await waitFor(page, () => document.getElementById('page-dialog-advice')
        .getAttribute('role') === 'alert', null, 'the failure to be said');
      assert.deepEqual(await advice(), [`L'histogramme n'a pas pu être enregistré dans « ${base}` +
        ".png » : le navigateur n'a pas pu écrire l'image.", 'alert'], 'the failure said');
      assert.ok(await page.evaluate(() => document.getElementById('page-dialog').open),
                'the dialog still open');
      const svg = await downloadFigure(page, 'svg');
      assert.equal(svg.name, `${base}.svg`, 'the SVG given then');
      await waitDialog(page, false, 'the dialog to close once the SVG is given');
    },
  },
  {
    // A screen of 1.5 device pixels to the CSS pixel, as many a laptop's: each device pixel shows
    // one of the board's pixels, never a blend of two.
    name: 'a high-density screen: the board\'s pixels shown as they are, not smoothed',
    context: { deviceScaleFactor: 1.5 },
    async body(page) {
      await run(page, 9, 20, 0);
      const box = await page.box('#PaintBox1');
      const shot = await page.screenshot('#PaintBox1');
      const got = await page.evaluate(async (data) => {
        const img = new Image();
        img.src = `data:image/png;base64,${data}`;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.naturalWidth;
        c.height = img.naturalHeight;
        const ctx = c.getContext('2d');
        ctx.drawImage(img, 0, 0);
        const d = ctx.getImageData(0, 0, c.width, c.height).data;
        const board = document.getElementById('PaintBox1');
        const b = board.getContext('2d').getImageData(0, 0, board.width, board.height).data;
        const colours = new Set();
        for (let q = 0; q < b.length; q += 4) colours.add((b[q] << 16) | (b[q + 1] << 8) | b[q + 2]);
        let blended = 0, first = null;
        for (let p = 0; p < d.length; p += 4) {
          const v = (d[p] << 16) | (d[p + 1] << 8) | d[p + 2];
          if (colours.has(v)) continue;
          ++blended;
          first ??= v.toString(16).padStart(6, '0');
        }
        return { size: [c.width, c.height], blended, first, colours: colours.size };
      }, shot.toString('base64'));
      assert.deepEqual(got.size, [1.5 * box.width, 1.5 * box.height],
                       'the screenshot in device pixels');
      assert.equal(got.blended, 0, `device pixels of no colour of the board's ${got.colours} ` +
                   `(the first #${got.first})`);
    },
  },
  {
    // The histogram's repaint starts from the window colour, as on the desktop: its handler
    // draws the bars only.
    name: 'the histogram scrolled into view is repainted on the window colour',
    viewport: { width: 600, height: 200 },
    async body(page) {
      // 7 drops: frequencies with decimals, which the snapshot's whole numbers tell apart.
      await run(page, 9, 7, 0);
      const lime = 0x00ff00;
      assert.ok((await canvasPixels(page, 'PaintBox2')).rgb.includes(lime), 'the run\'s lime');
      await scrollAndWait(page, 0, 300);
      const want = desktop(['first-paint']);
      await waitFor(page, (boxes) => document.getElementById('Edit15').value === '100' &&
                      boxes.every((id) => !document.getElementById(id).value.includes(',')),
                    BOXES, 'the histogram\'s repaint to write the snapshot');
      // The lime left is the bars' outline: the pen keeps the colour the run gave it.
      const got = await canvasPixels(page, 'PaintBox2');
      const background = got.rgb.filter((v) => v === want.colour).length;
      assert.ok(background > got.rgb.length / 2, `${background} pixels of the window colour, of ` +
                `${got.rgb.length}`);
    },
  },
  {
    // The board's repaint after a run draws the picture the run left: the band that came into
    // view on the right is the desktop's, pixel for pixel.
    name: 'scrolling sideways brings part of the board back: repainted as the desktop\'s run left it',
    viewport: { width: 400, height: 600 },
    async body(page) {
      await setFields(page, { Edit1: '9', Edit5: '7', Edit9: '0' });
      assert.equal(await page.evaluate(() => window.scrollX + window.scrollY), 0, 'not scrolled');
      await page.evaluate(() => document.getElementById('Button2').click());
      await waitHandled(page, 'Button2', 1, 120);
      await scrollAndWait(page, 100, 0);
      // The histogram's repaint, which follows the board's, writes the snapshot's whole numbers.
      await waitFor(page, (boxes) => document.getElementById('Edit15').value === '100' &&
                      boxes.every((id) => !document.getElementById(id).value.includes(',')),
                    BOXES, 'the repaints to write the snapshot');
      assertSamePixels('PaintBox1', await canvasPixels(page, 'PaintBox1'),
                       desktop(['paint', '9', '7', '0']).PaintBox1);
    },
  },
];

// --- Running them ----------------------------------------------------------------------------

// What a case asks of the driver beyond the common interface.
function caseNeeds(c, screen) {
  const options = { ...c.context, ...screen };
  return [...(c.needs ?? []), ...(options.isMobile ? ['mobile'] : []),
          ...(options.permissions?.includes('clipboard-read') ? ['clipboard'] : []),
          ...(options.deviceScaleFactor ? ['scale'] : []),
          ...(options.javaScriptEnabled === false ? ['noscript'] : [])];
}

async function runCase(url, c, locale, screen, variant) {
  const page = await openPage(url, {
    locale, viewport: screen?.viewport ?? c.viewport, hasTouch: screen?.hasTouch,
    isMobile: screen?.isMobile, ...c.context, initScripts: c.initScript ? [c.initScript] : [],
    waitPainted: c.waitPainted ?? true,
  });
  let failure = null;
  try {
    await c.body(page, locale, screen, variant);
  } catch (e) {
    failure = e;
  } finally {
    try {
      await page.close();
    } catch (e) {
      failure ??= e;
    }
  }
  // What the page did that it must not may be why the case failed: both are told.
  const messages = [];
  if (failure) messages.push(failure.message);
  if (page.problems.length)
    messages.push(`the page did what it must not:\n  ${page.problems.join('\n  ')}`);
  if (messages.length) throw new Error(messages.join('\n'));
}

async function main() {
  for (const [name, value] of [['TALVO_PAGE', PAGE], ['DESKTOP_REFERENCE', DESKTOP],
                               ['GALTON_SIM', GALTON_SIM]]) {
    if (!value) throw new Error(`${name} is not set (CTest sets it)`);
    if (!existsSync(value)) throw new Error(`${name}: ${value} does not exist` +
                                            (name === 'TALVO_PAGE' ? ' (make web builds it)' : ''));
  }
  const url = fileUrl(PAGE);
  const args = process.argv.slice(2);
  const engineName = (args.find((a) => a.startsWith('--engine=')) ?? '--engine=chromium')
    .slice('--engine='.length);
  if (!ENGINES[engineName]) throw new Error(`--engine: one of ${Object.keys(ENGINES).join(', ')}`);
  const filters = args.filter((a) => !a.startsWith('--engine='));
  const chosen = cases.filter((c) => !filters.length || filters.some((f) => c.name.includes(f)));
  if (!chosen.length) throw new Error(`no case matches ${filters.join(', ')}`);

  // A run ended by a signal (CTest's timeout, Ctrl+C) leaves no browser, driver or display behind.
  for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
    process.on(signal, () => {
      endOwned();
      console.log(`web_page_test (${engineName}): ended by ${signal}`);
      process.exit(128 + number);
    });
  }
  process.on('exit', endOwned);
  engine = await launchEngine(engineName);
  console.log(`web page: ${url}\nbrowser: ${engine.version}`);
  const failed = [];
  const notRun = [];
  let passed = 0;
  try {
    for (const c of chosen) {
      for (const [locale, screen, variant] of (c.locales ?? ['fr-FR']).flatMap(
        (l) => (c.screens ?? [undefined]).flatMap(
          (s) => (c.runs ?? [undefined]).map((r) => [l, s, r])))) {
        const name = c.locales ? `${c.name} [${locale}]` : screen ? `${c.name} [${screen.name}]`
          : variant ? `${c.name} [${variant.join(' ')}]` : c.name;
        const reason = notRunReason(engineName, caseNeeds(c, screen), c.name);
        if (reason) {
          notRun.push(`${name}: ${reason}`);
          continue;
        }
        const start = performance.now();
        try {
          await runCase(url, c, locale, screen, variant);
          ++passed;
          console.log(`ok    ${name} (${((performance.now() - start) / 1000).toFixed(1)} s)`);
        } catch (e) {
          failed.push(name);
          console.log(`FAIL  ${name}\n      ${String(e.message).replace(/\n/g, '\n      ')}`);
        }
      }
    }
  } finally {
    await engine.close();
    if (figures) removeFolder(figures);
  }
  for (const line of notRun) console.log(`not run on ${engineName}: ${line}`);
  console.log(`web_page_test (${engineName}): ${passed} passed, ${failed.length} failed, ` +
              `${notRun.length} not run`);
  for (const name of failed) console.log(`  failed: ${name}`);
  return failed.length ? 1 : 0;
}

main().then((code) => { process.exitCode = code; }, (e) => {
  console.error(`web_page_test: ${e.message}`);
  process.exitCode = 1;
});
