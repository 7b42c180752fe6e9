// Debian's Chromium driven by playwright-core, as the browser tests and benchmarks open the page:
// headless, on a fresh profile (playwright makes one per launch and removes it), without the
// browser's own network traffic, every request other than the page's own file refused.

import { chromium } from 'playwright-core';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { recordHandled } from './drivers/common.mjs';

export const LAUNCH_ARGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Chromium from PATH (Debian's /usr/bin/chromium, which make test installs), or $CHROMIUM.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const candidate = path.join(dir, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error("chromium is not on PATH: install Debian's chromium (make test does, " +
                  'through scripts/ensure-deps)');
}

// No sandbox: playwright passes --no-sandbox itself (chromiumSandbox is false by default).
export async function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: LAUNCH_ARGS });
}

export function fileUrl(file) {
  return pathToFileURL(path.resolve(file)).href;
}

// A fresh context and page on `url`, loaded. `problems` collects what counts as a failure: any
// request but the page's own URL (refused), console errors, page errors, a crash. Data and blob
// URLs never leave the page and are not requests to anywhere.
export async function openPage(browser, url, { locale = 'fr-FR', waitPainted = true,
                                              viewport = { width: 800, height: 600 },
                                              hasTouch = false, isMobile = false,
                                              context: options = {}, initScript } = {}) {
  const context = await browser.newContext({ locale, viewport, hasTouch, isMobile, ...options });
  const problems = [];
  const isOwn = (u) => u === url || u.startsWith('data:') || u.startsWith('blob:');
  const refused = new Set();
  const refuse = (u) => {
    if (refused.has(u)) return;
    refused.add(u);
    problems.push(`request refused: ${u}`);
  };
  await context.route('**/*', (route) => {
    const u = route.request().url();
    if (isOwn(u)) return route.continue();
    refuse(u);
    return route.abort('blockedbyclient');
  });
  // What routing may not see still shows here.
  context.on('request', (request) => {
    if (!isOwn(request.url())) refuse(request.url());
  });
  await context.addInitScript(recordHandled);
  for (const script of [initScript ?? []].flat()) await context.addInitScript(script);
  const page = await context.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('crash', () => problems.push('the page crashed'));
  await page.goto(url);
  if (waitPainted) await waitFirstPaint(page);
  return { context, page, problems };
}

export async function waitFirstPaint(page) {
  await waitFor(page, () => document.documentElement.dataset.painted === '1', null,
                'the first paint (data-painted = "1")');
}

// Waits for `predicate(arg)` in the page, up to `seconds`; the error says what was awaited.
export async function waitFor(page, predicate, arg, what, seconds = 60) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: seconds * 1000, polling: 5 });
  } catch (e) {
    if (e.name === 'TimeoutError')
      throw new Error(`gave up after ${seconds} s waiting for ${what}`);
    throw e;
  }
}

// The talvo-handled events so far: {id, start, end}.
export async function handledEvents(page) {
  return page.evaluate(() => window.__talvoHandled.slice());
}

// Waits until `count` handlers of button `id` have returned; returns their events.
export async function waitHandled(page, id, count = 1, seconds = 60) {
  await waitFor(page, ([i, n]) => window.__talvoHandled.filter((e) => e.id === i).length >= n,
                [id, count], `${count} return(s) of ${id}'s handler (talvo-handled)`, seconds);
  return (await handledEvents(page)).filter((e) => e.id === id);
}
