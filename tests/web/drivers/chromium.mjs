// Debian's Chromium through playwright-core (../browser.mjs), behind the drivers' interface.

import { readFileSync } from 'node:fs';
import { launchBrowser, openPage, waitFor } from '../browser.mjs';

export async function launch() {
  const browser = await launchBrowser();
  return {
    name: 'chromium',
    version: `Chromium ${browser.version()}`,
    async newPage(url, { locale, viewport, hasTouch, isMobile, javaScriptEnabled = true,
                         permissions, deviceScaleFactor, initScripts = [] }) {
      const context = {
        javaScriptEnabled, ...(permissions ? { permissions } : {}),
        ...(deviceScaleFactor ? { deviceScaleFactor } : {}),
      };
      const opened = await openPage(browser, url, {
        locale, viewport, hasTouch, isMobile, context, waitPainted: false,
        initScript: initScripts.length ? initScripts : undefined,
      });
      return new ChromiumPage(opened, url);
    },
    close: () => browser.close(),
  };
}

class ChromiumPage {
  constructor({ context, page, problems }, url) {
    this.context = context;
    this.page = page;
    this.problems = problems;
    this.url = url;
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  waitFor(predicate, arg, what, seconds) { return waitFor(this.page, predicate, arg, what, seconds); }
  // Clicks and returns at once: the handler runs on the page's own time.
  click(sel, { button = 'left', force = false } = {}) {
    return this.page.click(sel, { button, force, noWaitAfter: true });
  }
  mouseClick(x, y, { button = 'left' } = {}) { return this.page.mouse.click(x, y, { button }); }
  hover(sel) { return this.page.hover(sel); }
  tap(sel) { return this.page.tap(sel, { noWaitAfter: true }); }
  fill(sel, text) { return this.page.fill(sel, text); }
  focus(sel) { return this.page.focus(sel); }
  inputValue(sel) { return this.page.inputValue(sel); }
  box(sel) { return this.page.locator(sel).boundingBox(); }
  press(chord) { return this.page.keyboard.press(chord); }
  type(text) { return this.page.keyboard.type(text); }
  keyDown(key) { return this.page.keyboard.down(key); }
  keyUp(key) { return this.page.keyboard.up(key); }
  async screenshot(sel) { return this.page.screenshot({ clip: await this.box(sel) }); }

  async download(sel) {
    const [download] = await Promise.all([this.page.waitForEvent('download'), this.click(sel)]);
    const failure = await download.failure();
    if (failure !== null) throw new Error(`the download failed: ${failure}`);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
  }

  // The DevTools protocol, Chromium's alone.
  cdp() { return this.context.newCDPSession(this.page); }
  close() { return this.context.close(); }
}
