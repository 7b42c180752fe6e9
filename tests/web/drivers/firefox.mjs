// Firefox ESR driven over WebDriver BiDi: headless, on a fresh profile of its own removed after,
// every request other than the page's own file refused (network.addIntercept), console errors
// and uncaught exceptions seen (log.entryAdded).

import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import WebSocket from 'ws';
import {
  ActionsPage, argJson, keepFrames, ownedFolder, ownUrl, pointerSource, recordHandled,
  removeFolder, spawnOwned, unwrapResult, wrapFunction,
} from './common.mjs';

// The profile's preferences: no first-run pages or updates, downloads into the profile's own
// folder without asking, the asynchronous clipboard readable without its paste prompt (a
// permission the driver cannot grant otherwise), touch events on.
function preferences(downloads) {
  return {
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.page': 0,
    'app.update.disabledForTesting': true,
    'datareporting.policy.dataSubmissionEnabled': false,
    'browser.download.dir': downloads,
    'browser.download.folderList': 2,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.download.alwaysOpenPanel': false,
    'browser.download.start_downloads_in_tmp_dir': false,
    'dom.events.testing.asyncClipboard': true,
    'dom.events.asyncClipboard.clipboardItem': true,
    'dom.events.asyncClipboard.readText': true,
  };
}

class Bidi {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.pending = new Map();
    this.listeners = new Set();
    socket.on('message', (data) => {
      const m = JSON.parse(data.toString());
      if (m.id !== undefined && this.pending.has(m.id)) {
        const { resolve, reject, method } = this.pending.get(m.id);
        this.pending.delete(m.id);
        if (m.type === 'error') reject(new Error(`${method}: ${m.error}: ${m.message}`));
        else resolve(m.result);
      } else if (m.type === 'event') {
        for (const l of this.listeners) l(m.method, m.params);
      }
    });
    socket.on('close', () => {
      for (const { reject, method } of this.pending.values())
        reject(new Error(`${method}: Firefox closed the connection`));
      this.pending.clear();
    });
  }

  send(method, params = {}) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }
}

export async function launch() {
  const profile = ownedFolder('talvo-firefox-');
  const downloads = path.join(profile, 'downloads');
  writeFileSync(path.join(profile, 'user.js'), Object.entries(preferences(downloads))
    .map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
  const binary = process.env.FIREFOX || 'firefox-esr';
  const { child, exited } = spawnOwned(
    binary, ['--headless', '--no-remote', '--remote-debugging-port=0', '-profile', profile],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  let bidi;
  try {
    const endpoint = await new Promise((resolve, reject) => {
      child.on('error', (e) => reject(new Error(`${binary}: ${e.message}`)));
      child.on('exit', (code) => reject(new Error(`${binary} exited (${code}):\n${log}`)));
      child.stderr.on('data', (d) => {
        log += d;
        const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(log);
        if (m) resolve(m[1]);
      });
    });
    const socket = new WebSocket(`${endpoint}/session`, { perMessageDeflate: false });
    await new Promise((resolve, reject) => {
      socket.on('open', resolve);
      socket.on('error', reject);
    });
    bidi = new Bidi(socket);
    const { capabilities } = await bidi.send('session.new', { capabilities: {} });
    await bidi.send('session.subscribe', {
      events: ['log.entryAdded', 'network.beforeRequestSent', 'browsingContext.downloadEnd'],
    });
    return new FirefoxEngine(bidi, child, exited, profile, downloads,
                             `${capabilities.browserName} ${capabilities.browserVersion}`);
  } catch (e) {
    child.kill('SIGKILL');
    await exited;
    removeFolder(profile);
    throw e;
  }
}

class FirefoxEngine {
  constructor(bidi, child, exited, profile, downloads, version) {
    this.name = 'firefox';
    this.bidi = bidi;
    this.child = child;
    this.exited = exited;
    this.profile = profile;
    this.downloads = downloads;
    this.version = version;
    this.pages = new Map();  // context id -> page
    bidi.listeners.add((method, params) => this.event(method, params));
  }

  event(method, params) {
    const page = this.pages.get(params.context ?? params.source?.context);
    if (!page) return;
    if (method === 'log.entryAdded') {
      if (params.level === 'error')
        page.problems.push(params.type === 'javascript' ? `page error: ${params.text}`
          : `console error: ${params.text}`);
    } else if (method === 'network.beforeRequestSent') {
      page.request(params);
    } else if (method === 'browsingContext.downloadEnd') {
      page.downloaded(params);
    }
  }

  async newPage(url, options) {
    const page = new FirefoxPage(this, url);
    await page.open(options);
    return page;
  }

  async close() {
    try {
      await this.bidi.send('browser.close');
    } catch {
      // already gone
    }
    this.bidi.socket.close();
    const killer = setTimeout(() => this.child.kill('SIGKILL'), 30000);
    await this.exited;
    clearTimeout(killer);
    removeFolder(this.profile);
  }
}

class FirefoxPage extends ActionsPage {
  constructor(engine, url) {
    super();
    this.engine = engine;
    this.bidi = engine.bidi;
    this.url = url;
    this.problems = [];
    this.isOwn = ownUrl(url);
    this.refused = new Set();
    this.downloadWaiters = [];
  }

  async open({ locale = 'fr-FR', viewport = { width: 800, height: 600 }, initScripts = [],
               deviceScaleFactor }) {
    const b = this.bidi;
    this.userContext = (await b.send('browser.createUserContext')).userContext;
    this.context = (await b.send('browsingContext.create',
                                 { type: 'tab', userContext: this.userContext })).context;
    this.engine.pages.set(this.context, this);
    const contexts = [this.context];
    this.intercept = (await b.send('network.addIntercept',
                                   { phases: ['beforeRequestSent'], contexts })).intercept;
    await b.send('emulation.setLocaleOverride', { locale, contexts });
    await b.send('browsingContext.setViewport', {
      context: this.context, viewport,
      ...(deviceScaleFactor ? { devicePixelRatio: deviceScaleFactor } : {}),
    });
    await b.send('browser.setDownloadBehavior', {
      downloadBehavior: { type: 'allowed', destinationFolder: this.engine.downloads },
      userContexts: [this.userContext],
    });
    // Firefox runs them in the blank document it makes as the tab moves to the file's process
    // too: there they are not the page's.
    for (const fn of [keepFrames, recordHandled, ...initScripts]) {
      await b.send('script.addPreloadScript', {
        functionDeclaration: `() => { if (location.protocol === 'file:') (${fn.toString()})(); }`,
        contexts,
      });
    }
    await b.send('browsingContext.navigate', { context: this.context, url: this.url,
                                               wait: 'complete' });
  }

  request(params) {
    const u = params.request.url;
    if (params.isBlocked) {
      if (this.isOwn(u)) {
        this.bidi.send('network.continueRequest', { request: params.request.request })
          .catch(() => {});
        return;
      }
      this.bidi.send('network.failRequest', { request: params.request.request }).catch(() => {});
    }
    if (this.isOwn(u) || this.refused.has(u)) return;
    this.refused.add(u);
    this.problems.push(`request refused: ${u}`);
  }

  downloaded(params) {
    const waiter = this.downloadWaiters.shift();
    if (waiter) waiter(params);
  }

  async evaluate(fn, arg) {
    const r = await this.bidi.send('script.callFunction', {
      functionDeclaration: wrapFunction(fn),
      arguments: arg === undefined ? [] : [{ type: 'string', value: argJson(arg) }],
      target: { context: this.context }, awaitPromise: true, resultOwnership: 'none',
    });
    if (r.type === 'exception') throw new Error(`in the page: ${r.exceptionDetails.text}`);
    return unwrapResult(r.result.value, fn.name || 'a function');
  }

  async actions(...sources) {
    await this.bidi.send('input.performActions', { context: this.context, actions: sources });
  }

  async tap(sel) {
    const at = await this.centre(sel);
    await this.actions(pointerSource(at.x, at.y, { pointerType: 'touch' }));
  }

  async screenshot(sel) {
    const b = await this.box(sel);
    const { data } = await this.bidi.send('browsingContext.captureScreenshot', {
      context: this.context, origin: 'viewport',
      clip: { type: 'box', x: b.x, y: b.y, width: b.width, height: b.height },
    });
    return Buffer.from(data, 'base64');
  }

  // Clicks `sel` and returns the file it downloads: its name and bytes.
  async download(sel) {
    const ended = new Promise((resolve) => this.downloadWaiters.push(resolve));
    await this.click(sel);
    const end = await ended;
    if (end.status !== 'complete') throw new Error(`the download ended ${end.status}`);
    const bytes = readFileSync(end.filepath);
    rmSync(end.filepath, { force: true });
    return { name: path.basename(end.filepath), bytes };
  }

  async close() {
    this.engine.pages.delete(this.context);
    await this.bidi.send('network.removeIntercept', { intercept: this.intercept }).catch(() => {});
    await this.bidi.send('browsingContext.close', { context: this.context }).catch(() => {});
    await this.bidi.send('browser.removeUserContext', { userContext: this.userContext });
  }
}

