// What the drivers of Firefox (WebDriver BiDi) and WebKit (classic WebDriver) share: the W3C
// input actions, a page function called with a JSON argument, waiting in the page, and the
// problems a page must not cause.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

// What the run started and must not leave behind: process groups, each a program started here
// with what it starts, and temporary folders.
const ownedGroups = new Set();
const ownedFolders = new Set();
const SETPRIV = '/usr/bin/setpriv';

function killGroup(pid) {
  try {
    process.kill(-pid, 'SIGKILL');
  } catch {
    // the group is gone already
  }
}

// `binary` started as the leader of a process group of its own, ended with it when it exits.
// Should this process die of a signal no handler sees (CTest's SIGKILL), the kernel kills the
// program too (setpriv's parent-death signal, util-linux's), and what it started dies with it.
export function spawnOwned(binary, args, options) {
  const [file, argv] = existsSync(SETPRIV)
    ? [SETPRIV, ['--pdeathsig', 'SIGKILL', '--', binary, ...args]] : [binary, args];
  const child = spawn(file, argv, { ...options, detached: true });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    killGroup(child.pid);
    ownedGroups.delete(child.pid);
    resolve(code ?? signal);
  }));
  child.on('error', () => {});
  if (child.pid) ownedGroups.add(child.pid);
  return { child, exited };
}

// A temporary folder of `prefix`, removed by removeFolder or by endOwned.
export function ownedFolder(prefix) {
  const folder = mkdtempSync(path.join(tmpdir(), prefix));
  ownedFolders.add(folder);
  return folder;
}

export function removeFolder(folder) {
  rmSync(folder, { recursive: true, force: true });
  ownedFolders.delete(folder);
}

// Ends at once, synchronously, every program the run started and removes its folders: for a run
// ended by a signal, which leaves no time to close the browser in order.
export function endOwned() {
  for (const pid of ownedGroups) killGroup(pid);
  ownedGroups.clear();
  for (const folder of ownedFolders) rmSync(folder, { recursive: true, force: true });
  ownedFolders.clear();
}

// Records every talvo-handled event from the page's first script on.
export function recordHandled() {
  window.__talvoHandled = [];
  window.addEventListener('talvo-handled', (e) => window.__talvoHandled.push(e.detail));
  window.__talvoCopied = [];
  window.addEventListener('talvo-copied', (e) => window.__talvoCopied.push(e.detail));
}

// The browser's own requestAnimationFrame, kept for settle(): a case may hold the page's back.
export function keepFrames() {
  window.__talvoFrame = window.requestAnimationFrame.bind(window);
}

// A keyboard key as playwright names it ("Control+Shift+C", "Space", "a") to its WebDriver
// values, the modifiers first.
const KEYS = {
  Control: '\uE009', Shift: '\uE008', Alt: '\uE00A', Meta: '\uE03D', Enter: '\uE007',
  Escape: '\uE00C', Tab: '\uE004', Space: ' ', Backspace: '\uE003', Delete: '\uE017',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Home: '\uE011', End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F',
  F1: '\uE031', F2: '\uE032', F3: '\uE033', F4: '\uE034', F5: '\uE035', F6: '\uE036',
  F7: '\uE037', F8: '\uE038', F9: '\uE039', F10: '\uE03A', F11: '\uE03B', F12: '\uE03C',
};

export function keyValue(name) {
  if (name in KEYS) return KEYS[name];
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key for "${name}"`);
}

// A chord's key downs then ups, as one key source's actions. With Shift held a letter is sent
// as its capital, as a keyboard gives it.
export function chordActions(chord) {
  const parts = chord.split('+').filter((p, i, all) => p || i === all.length - 1);
  const keys = parts.map((p) => p || '+');
  const shift = keys.includes('Shift');
  const values = keys.map((k) => keyValue(shift && /^[a-z]$/.test(k) ? k.toUpperCase() : k));
  return [...values.map((value) => ({ type: 'keyDown', value })),
          ...values.reverse().map((value) => ({ type: 'keyUp', value }))];
}

export function keySource(actions) {
  return { type: 'key', id: 'keyboard', actions };
}

// A pointer's press of `button` (0 left, 2 right) at viewport point (x, y); a touch for 'touch'.
export function pointerSource(x, y, { button = 0, pointerType = 'mouse', press = true,
                                      hold = null } = {}) {
  const at = { type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0,
               origin: 'viewport' };
  const actions = [at];
  if (press) {
    actions.push({ type: 'pointerDown', button });
    if (hold) actions.push({ type: 'pause', duration: hold });
    actions.push({ type: 'pointerUp', button });
  }
  return { type: 'pointer', id: pointerType === 'touch' ? 'finger' : 'mouse',
           parameters: { pointerType }, actions };
}

// The page function `fn` called with `arg` (anything JSON carries), awaited; what it returns
// comes back as JSON, undefined kept apart from null, an exception as its message. `settle` is
// in its scope.
export function wrapFunction(fn) {
  return `async function(json) {
    const settle = ${settle.toString()};
    try {
      const r = await (${fn.toString()})(json == null ? undefined : JSON.parse(json));
      return JSON.stringify(r === undefined ? { undef: true } : { value: r });
    } catch (e) {
      return JSON.stringify({ error: (e && e.stack) || String(e) });
    }
  }`;
}

export function unwrapResult(text, what) {
  const r = JSON.parse(text);
  if (r.error) throw new Error(`in the page (${what}): ${r.error}`);
  return r.undef ? undefined : r.value;
}

export function argJson(arg) {
  return arg === undefined ? undefined : JSON.stringify(arg);
}

// Polls `predicate(arg)` in the page every 5 ms up to `ms`; true once it held.
export function pollFunction(predicate) {
  return `async ([arg, ms]) => {
    const p = ${predicate.toString()};
    const end = performance.now() + ms;
    for (;;) {
      if (await p(arg)) return true;
      if (performance.now() > end) return false;
      await new Promise((r) => setTimeout(r, 5));
    }
  }`;
}

// Resolves once the page's scroll position has held for two animation frames, the page's scroll
// handlers run. Gecko scrolls a field whose text was just selected and typed at a later frame:
// an action that came before that scroll would land elsewhere, or the page see the scroll after it.
export async function settle() {
  if (document.hidden) return;
  const frame = window.__talvoFrame ?? window.requestAnimationFrame.bind(window);
  let last = '';
  for (let same = 0; same < 2;) {
    await new Promise((resolve) => frame(() => resolve()));
    const at = `${window.scrollX} ${window.scrollY}`;
    same = at === last ? same + 1 : 0;
    last = at;
  }
}

// Whether the element can take a pointer at its centre, as playwright's actions wait for: shown,
// scrolled into view where it is not wholly in it, the scrolling settled, and the element (not
// one above it) at its centre; `force` waives the last.
export async function readyForPointer([sel, force]) {
  const el = document.querySelector(sel);
  if (!el || !el.getClientRects().length) return false;
  const v = window.visualViewport;
  const inView = (b) => b.left >= 0 && b.top >= 0 && b.right <= v.width && b.bottom <= v.height;
  if (!inView(el.getBoundingClientRect()))
    el.scrollIntoView({ block: 'center', inline: 'center' });
  await settle();
  const r = el.getBoundingClientRect();
  if (!r.width || !r.height) return false;
  if (force) return true;
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return !!hit && (hit === el || el.contains(hit));
}

// The element's centre in the viewport; null while it has no box.
export function elementCentre(sel) {
  const r = document.querySelector(sel)?.getBoundingClientRect();
  if (!r || !r.width || !r.height) return null;
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}

// As playwright's fill: the field focused, its text selected and replaced as typed text is.
export function fillField([sel, text]) {
  const el = document.querySelector(sel);
  if (!el) throw new Error(`no element ${sel}`);
  el.focus();
  el.select();
  if (text) document.execCommand('insertText', false, text);
  else document.execCommand('delete');
  if (el.value !== text) {
    el.value = text;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  }
  el.dispatchEvent(new Event('change', { bubbles: true }));
}

export function focusElement(sel) {
  const el = document.querySelector(sel);
  if (!el) throw new Error(`no element ${sel}`);
  el.focus();
}

export function elementBox(sel) {
  const el = document.querySelector(sel);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}

// A TCP port free now on the loopback, for a program that cannot choose its own.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Whether a request's URL is the page's own (data: and blob: URLs never leave the page).
export function ownUrl(pageUrl) {
  return (u) => u === pageUrl || u.startsWith('data:') || u.startsWith('blob:') ||
    u === 'about:blank';
}

// A page driven by W3C input actions and page functions (Firefox's and WebKit's), whose driver
// gives evaluate(fn, arg) and actions(...sources).
export class ActionsPage {
  async waitFor(predicate, arg, what, seconds = 60) {
    // Polled in the page, which may be between documents: asked again until it answers.
    if (!await this.evaluate(pollFunction(predicate), [arg, seconds * 1000]))
      throw new Error(`gave up after ${seconds} s waiting for ${what}`);
  }

  async centre(sel, force = false) {
    await this.waitFor(readyForPointer, [sel, force], `${sel} to be shown, in view and on top`);
    const at = await this.evaluate(elementCentre, sel);
    if (!at) throw new Error(`${sel} has no box`);
    return at;
  }

  async click(sel, { button = 'left', force = false } = {}) {
    const at = await this.centre(sel, force);
    await this.mouseClick(at.x, at.y, { button });
  }

  async mouseClick(x, y, { button = 'left' } = {}) {
    await this.actions(pointerSource(x, y, { button: button === 'right' ? 2 : 0 }));
  }

  async hover(sel) {
    const at = await this.centre(sel);
    await this.actions(pointerSource(at.x, at.y, { press: false }));
  }

  async fill(sel, text) {
    await this.evaluate(fillField, [sel, text]);
    await this.evaluate(settle);
  }

  async focus(sel) {
    await this.evaluate(focusElement, sel);
    await this.evaluate(settle);
  }

  async inputValue(sel) {
    return this.evaluate((s) => document.querySelector(s).value, sel);
  }

  async box(sel) {
    return this.evaluate(elementBox, sel);
  }

  async press(chord) {
    await this.actions(keySource(chordActions(chord)));
  }

  async type(text) {
    await this.actions(keySource([...text].flatMap((c) => [{ type: 'keyDown', value: c },
                                                            { type: 'keyUp', value: c }])));
  }

  async keyDown(key) {
    await this.actions(keySource([{ type: 'keyDown', value: keyValue(key) }]));
  }

  async keyUp(key) {
    await this.actions(keySource([{ type: 'keyUp', value: keyValue(key) }]));
  }
}
