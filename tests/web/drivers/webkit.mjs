// WebKitGTK driven by WebKitWebDriver (classic W3C WebDriver over HTTP), its MiniBrowser on a
// private Xvfb display started here. Classic WebDriver has no scripts run before the page's,
// no view of requests and no console: the page is opened as a copy of its file with the test's
// first scripts inlined ahead of its own, and one of them records console errors, uncaught
// exceptions and every resource the page fetched (Resource Timing), which count as failures.
// Requests cannot be refused, only seen once made.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  ActionsPage, argJson, freePort, keepFrames, ownedFolder, recordHandled, removeFolder, spawnOwned,
  unwrapResult, wrapFunction,
} from './common.mjs';

const MINIBROWSER = process.env.MINIBROWSER ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// What the page does that it must not, recorded from its first script on.
function recordProblems() {
  const problems = [];
  window.__talvoProblems = problems;
  const error = console.error.bind(console);
  console.error = (...args) => {
    problems.push(`console error: ${args.map(String).join(' ')}`);
    error(...args);
  };
  window.addEventListener('error', (e) => problems.push(`page error: ${e.message}`));
  window.addEventListener('unhandledrejection',
                          (e) => problems.push(`page error: ${String(e.reason)}`));
  const own = location.href;
  const seen = (list) => {
    for (const entry of list.getEntries()) {
      const u = entry.name;
      if (u !== own && !u.startsWith('data:') && !u.startsWith('blob:'))
        problems.push(`request made: ${u}`);
    }
  };
  new PerformanceObserver(seen).observe({ type: 'resource', buffered: true });
}

async function stop({ child, exited }) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const killer = setTimeout(() => child.kill('SIGKILL'), 20000);
  await exited;
  clearTimeout(killer);
}

// Xvfb on the first free display, which it writes on the pipe given as -displayfd.
async function startXvfb() {
  const x = spawnOwned('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten',
                                  'tcp', '-noreset'],
                         { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let err = '';
  x.child.stderr.on('data', (d) => { err += d; });
  const display = await new Promise((resolve, reject) => {
    let out = '';
    x.child.on('error', (e) => reject(new Error(`Xvfb: ${e.message} (make test installs xvfb)`)));
    x.exited.then((code) => reject(new Error(`Xvfb exited (${code}): ${err}` +
                                             (code === 127 ? ' (make test installs xvfb)' : ''))));
    x.child.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(`:${out.trim()}`);
    });
  });
  return { ...x, display };
}

class Driver {
  constructor(proc, port) {
    this.proc = proc;
    this.base = `http://127.0.0.1:${port}`;
  }

  async call(method, route, body) {
    const res = await fetch(`${this.base}${route}`, {
      method, headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${route}: ${json.value?.error}: ${json.value?.message}`);
    return json.value;
  }
}

// WebKitWebDriver on a port free now; its browsers take its environment, the language too.
async function startDriver(display, language, locales) {
  const posix = `${language.replace('-', '_')}.UTF-8`;
  // Debian installs no locale but C: the language's compiled here, from its source.
  if (!existsSync(path.join(locales, posix))) {
    execFileSync('localedef', ['-i', language.replace('-', '_'), '-f', 'UTF-8',
                               path.join(locales, posix)], { stdio: ['ignore', 'ignore', 'pipe'] });
  }
  for (let attempt = 0; ; ++attempt) {
    const port = await freePort();
    const env = { ...process.env, DISPLAY: display, LANGUAGE: language.replace('-', '_'),
                  LANG: posix, LC_ALL: posix, LOCPATH: locales };
    const proc = spawnOwned('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
                              { stdio: ['ignore', 'ignore', 'pipe'], env });
    let err = '';
    proc.child.stderr.on('data', (d) => { err += d; });
    const driver = new Driver(proc, port);
    let gone = false;
    proc.exited.then(() => { gone = true; });
    // Ready once it answers; until then the connection is refused.
    for (;;) {
      if (gone) break;
      try {
        await driver.call('GET', '/status');
        return driver;
      } catch (e) {
        if (e.cause?.code !== 'ECONNREFUSED') throw e;
        await new Promise((r) => setImmediate(r));
      }
    }
    if (attempt === 2) throw new Error(`WebKitWebDriver did not start: ${err}`);
  }
}

export async function launch() {
  const xvfb = await startXvfb();
  const engine = new WebKitEngine(xvfb);
  try {
    const d = await engine.driver('fr-FR');
    const s = await d.driver.call('POST', '/session', engine.capabilities([]));
    engine.version = `WebKitGTK ${s.capabilities.browserVersion}`;
    await d.driver.call('DELETE', `/session/${s.sessionId}`);
    d.busy = false;
  } catch (e) {
    await engine.close();
    throw e;
  }
  return engine;
}

class WebKitEngine {
  constructor(xvfb) {
    this.name = 'webkit';
    this.xvfb = xvfb;
    this.drivers = [];
    this.copies = ownedFolder('talvo-webkit-');
    this.count = 0;
  }

  // A driver of the language with no session: WebKitWebDriver holds one at a time.
  async driver(language) {
    const idle = this.drivers.find((d) => d.language === language && !d.busy);
    if (idle) {
      idle.busy = true;
      return idle;
    }
    const entry = { language, busy: true, driver: null };
    this.drivers.push(entry);
    entry.driver = await startDriver(this.xvfb.display, language, this.copies);
    return entry;
  }

  capabilities(args) {
    return { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', ...args] },
    } } };
  }

  async newPage(url, options) {
    const page = new WebKitPage(this, url);
    await page.open(options);
    return page;
  }

  async close() {
    for (const d of this.drivers) if (d.driver) await stop(d.driver.proc);
    await stop(this.xvfb);
    removeFolder(this.copies);
  }
}

class WebKitPage extends ActionsPage {
  constructor(engine, url) {
    super();
    this.engine = engine;
    this.url = url;
    this.problems = [];
  }

  async open({ locale = 'fr-FR', viewport = { width: 800, height: 600 }, initScripts = [],
               javaScriptEnabled = true }) {
    this.held = await this.engine.driver(locale);
    this.driver = this.held.driver;
    const dir = path.join(this.engine.copies, String(++this.engine.count));
    const file = fileURLToPath(this.url);
    const html = readFileSync(file, 'utf8');
    const head = /<head[^>]*>/i.exec(html);
    if (!head) throw new Error(`${file}: no <head>`);
    const at = head.index + head[0].length;
    const inline = [recordProblems, keepFrames, recordHandled, ...initScripts].map((fn) => `(${fn.toString()})();`).join('\n');
    const copy = path.join(dir, path.basename(file));
    mkdirSync(dir);
    writeFileSync(copy, html.slice(0, at) + `<script>${inline}</script>` + html.slice(at));
    this.dir = dir;
    const s = await this.driver.call('POST', '/session', this.engine.capabilities(
      javaScriptEnabled ? [] : ['--enable-javascript=false']));
    this.session = `/session/${s.sessionId}`;
    await this.call('POST', '/timeouts', { script: 300000, pageLoad: 120000 });
    await this.call('POST', '/window/rect', { width: viewport.width, height: viewport.height });
    // The window's frame and bars are outside the viewport: the window grown by them.
    const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    if (inner[0] !== viewport.width || inner[1] !== viewport.height) {
      await this.call('POST', '/window/rect', { width: 2 * viewport.width - inner[0],
                                                height: 2 * viewport.height - inner[1] });
    }
    await this.call('POST', '/url', { url: pathToFileURL(copy).href });
  }

  call(method, route, body) {
    return this.driver.call(method, `${this.session}${route}`, body);
  }

  async evaluate(fn, arg) {
    const script = `const done = arguments[arguments.length - 1];
      (${wrapFunction(fn)})(arguments[0]).then(done);`;
    const text = await this.call('POST', '/execute/async', { script, args: [argJson(arg) ?? null] });
    return unwrapResult(text, fn.name || 'a function');
  }

  async actions(...sources) {
    await this.call('POST', '/actions', { actions: sources });
  }

  async screenshot(sel) {
    const el = await this.call('POST', '/element', { using: 'css selector', value: sel });
    return Buffer.from(await this.call('GET', `/element/${el[ELEMENT]}/screenshot`), 'base64');
  }

  async close() {
    try {
      const seen = await this.evaluate(() => window.__talvoProblems?.slice() ?? []);
      this.problems.push(...seen);
    } finally {
      await this.driver.call('DELETE', this.session);
      this.held.busy = false;
      rmSync(this.dir, { recursive: true, force: true });
    }
  }
}
