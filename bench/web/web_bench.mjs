// The web page's speed in Debian's Chromium, each figure against a floor page opened in the same
// browser session, taken in turn with it, medians (floors.mjs says what each floor is):
//  - file size: the page against 1 MiB;
//  - run overhead: DEPART of 100 drops from the default height (1) at pause 1 ms, 200 pauses,
//    against 200 waits of 1 ms by the page's own means;
//  - paced run: DEPART of --paced-drops (50,000) drops from height 9 at pause 0, against a
//    plain page drawing the same drops and blitting once per animation frame;
//  - load: from navigation to the first complete paint (window.talvoFirstPaint), against the
//    page's own controls and canvases filled by a few lines of script.
// Prints "NAME: ratio R (target T)" lines; exits non-zero only when it could not measure.
//
// Usage: node web_bench.mjs PAGE [--repetitions=7] [--paced-drops=50000]
//        [--paced-repetitions=3] [--loads=11]

import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  fileUrl, handledEvents, launchBrowser, openPage, waitHandled,
} from '../../tests/web/browser.mjs';
import { loadFloor, PACED_FLOOR, SLEEPS_FLOOR } from './floors.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const a = args.find((x) => x.startsWith(`--${name}=`));
  return a ? Number(a.slice(name.length + 3)) : fallback;
};
const PAGE = args.find((a) => !a.startsWith('--'));
const REPETITIONS = option('repetitions', 7);
const PACED_DROPS = option('paced-drops', 50000);
const PACED_REPETITIONS = option('paced-repetitions', 3);
const LOADS = option('loads', 11);

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const m = v.length >> 1;
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
};

function printRatio(name, ratio, target) {
  console.log(`${name}: ratio ${ratio.toFixed(3)} (target ${target.toFixed(2)})`);
}

// Everything a page did that it must not (a request, a console error) stops the benchmark: its
// figures would not be those of the page as a pupil meets it.
function checkProblems(opened, what) {
  if (opened.problems.length)
    throw new Error(`${what}: ${opened.problems.join('; ')}`);
}

// Clicks `id` and returns its handler's duration in ms, from its talvo-handled event, and the
// animation frames the page had meanwhile.
async function timedClick(page, id, seconds = 300) {
  const before = (await handledEvents(page)).filter((e) => e.id === id).length;
  await page.evaluate(() => {
    window.__frames = [];
    const count = (t) => {
      window.__frames.push(t);
      window.__counting = requestAnimationFrame(count);
    };
    window.__counting = requestAnimationFrame(count);
  });
  await page.click(`#${id}`, { noWaitAfter: true });
  const events = await waitHandled(page, id, before + 1, seconds);
  const e = events[before];
  const frames = await page.evaluate(([start, end]) => {
    cancelAnimationFrame(window.__counting);
    return window.__frames.filter((t) => t >= start && t <= end).length;
  }, [e.start, e.end]);
  return { ms: e.end - e.start, frames };
}

async function setFields(page, fields) {
  for (const [id, text] of Object.entries(fields)) await page.fill(`#${id}`, text);
}

async function setData(page, data) {
  await page.evaluate((d) => Object.assign(document.getElementById('go').dataset, d), data);
}

// The page's markup after its first paint, without its program: head and body, scripts left
// out, the fields' texts kept.
async function staticCopy(page) {
  return page.evaluate(() => {
    const head = document.head.cloneNode(true);
    const body = document.body.cloneNode(true);
    for (const s of [...head.querySelectorAll('script'), ...body.querySelectorAll('script')])
      s.remove();
    for (const input of body.querySelectorAll('input'))
      input.setAttribute('value', document.getElementById(input.id)?.value ?? '');
    return { head: head.innerHTML, body: body.innerHTML };
  });
}

async function main() {
  if (!PAGE) throw new Error('usage: web_bench.mjs PAGE [--repetitions=N] ...');
  const size = statSync(PAGE).size;
  const folder = mkdtempSync(path.join(os.tmpdir(), 'web-bench-'));
  const browser = await launchBrowser();
  try {
    const pageUrl = fileUrl(PAGE);
    const floorFile = (name, html) => {
      const file = path.join(folder, name);
      writeFileSync(file, html);
      return fileUrl(file);
    };
    console.log(`Chromium ${browser.version()}, ${PAGE}, medians of ${REPETITIONS} ` +
                `(paced runs ${PACED_REPETITIONS}, loads ${LOADS}), each taken in turn with its ` +
                'floor');

    console.log(`file: ${size} bytes (${(size / 1024).toFixed(1)} KiB), at most 1 MiB`);
    printRatio('web_file_size', size / (1024 * 1024), 1.0);

    const page = await openPage(browser, pageUrl);
    const sleeps = await openPage(browser, floorFile('sleeps_floor.html', SLEEPS_FLOOR));
    const paced = await openPage(browser, floorFile('paced_floor.html', PACED_FLOOR));
    const copy = await staticCopy(page.page);
    const loadUrl = floorFile('load_floor.html', loadFloor(copy.head, copy.body));

    // Run overhead: 100 drops from height 1, two pauses a drop.
    const pauses = 200;
    await setFields(page.page, { Edit5: '100', Edit9: '1' });
    await setData(sleeps.page, { pauses: String(pauses) });
    const height = await page.page.inputValue('#Edit1');
    const overheadRun = [], overheadFloor = [];
    for (let r = -1; r < REPETITIONS; ++r) {  // the first of each is a warm-up
      await sleeps.page.bringToFront();
      const f = await timedClick(sleeps.page, 'go');
      await page.page.bringToFront();
      const t = await timedClick(page.page, 'Button2');
      if (r >= 0) { overheadFloor.push(f.ms); overheadRun.push(t.ms); }
    }
    console.log(`run overhead: DEPART of 100 drops from height ${height} at 1 ms (${pauses} ` +
                `pauses): ${median(overheadRun).toFixed(1)} ms; floor (${pauses} waits of 1 ms, ` +
                'a MessageChannel message until the deadline): ' +
                `${median(overheadFloor).toFixed(1)} ms`);
    if (median(overheadRun) < pauses)
      console.log(`  the run took less than its ${pauses} pauses of 1 ms: they are shorter ` +
                  'than 1 ms');
    printRatio('web_run_overhead', median(overheadRun) / median(overheadFloor), 1.05);
    // For information: the same run without its sleeps, the run's own work.
    await setFields(page.page, { Edit9: '0' });
    const unpaused = [];
    for (let r = -1; r < REPETITIONS; ++r) {
      const t = await timedClick(page.page, 'Button2');
      if (r >= 0) unpaused.push(t.ms);
    }
    console.log(`  the same run at pause 0: ${median(unpaused).toFixed(1)} ms`);

    // Paced run: height 9, pause 0.
    await setFields(page.page, { Edit1: '9', Edit5: String(PACED_DROPS), Edit9: '0' });
    await setData(paced.page, { height: '9', drops: String(PACED_DROPS) });
    const pacedRun = [], pacedFloor = [], runFrames = [], floorFrames = [];
    for (let r = -1; r < PACED_REPETITIONS; ++r) {
      await paced.page.bringToFront();
      const f = await timedClick(paced.page, 'go');
      await page.page.bringToFront();
      const t = await timedClick(page.page, 'Button2');
      if (r >= 0) {
        pacedFloor.push(f.ms); pacedRun.push(t.ms);
        floorFrames.push(f.frames / (f.ms / 1000)); runFrames.push(t.frames / (t.ms / 1000));
      }
    }
    console.log(`paced run: DEPART of ${PACED_DROPS} drops from height 9 at 0 ms: ` +
                `${(median(pacedRun) / 1000).toFixed(3)} s; floor (the same drops drawn into ` +
                `pixel buffers, blitted once per animation frame): ` +
                `${(median(pacedFloor) / 1000).toFixed(3)} s`);
    console.log('  animation frames a second during the run ' +
                `${median(runFrames).toFixed(1)}, during ` +
                `the floor ${median(floorFrames).toFixed(1)}`);
    printRatio('web_paced_run', median(pacedRun) / median(pacedFloor), 2.5);

    for (const p of [page, sleeps, paced]) {
      checkProblems(p, p === page ? 'the page' : 'a floor page');
      await p.context.close();
    }

    // Load: each in a fresh context, nothing cached.
    const firstPaint = async (url) => {
      const opened = await openPage(browser, url);
      const t = await opened.page.evaluate(() => ({
        paint: window.talvoFirstPaint,
        parsed: performance.getEntriesByType('navigation')[0]?.domContentLoadedEventEnd,
      }));
      checkProblems(opened, url);
      await opened.context.close();
      if (typeof t.paint !== 'number') throw new Error(`${url}: no window.talvoFirstPaint`);
      return t;
    };
    const loadRun = [], loadFloorTimes = [], parsedRun = [], parsedFloor = [];
    for (let r = -1; r < LOADS; ++r) {
      const f = await firstPaint(loadUrl);
      const t = await firstPaint(pageUrl);
      if (r >= 0) {
        loadFloorTimes.push(f.paint); loadRun.push(t.paint);
        parsedFloor.push(f.parsed); parsedRun.push(t.parsed);
      }
    }
    console.log(`load: navigation to the first complete paint ${median(loadRun).toFixed(1)} ms ` +
                `(range ${Math.min(...loadRun).toFixed(1)} to ` +
                `${Math.max(...loadRun).toFixed(1)});` +
                ` floor (the same controls and canvases, filled by a few lines of script): ` +
                `${median(loadFloorTimes).toFixed(1)} ms`);
    console.log(`  the document parsed (DOMContentLoaded) at ${median(parsedRun).toFixed(1)} ms, ` +
                `the floor's at ${median(parsedFloor).toFixed(1)} ms`);
    printRatio('web_load', median(loadRun) / median(loadFloorTimes), 1.5);
  } finally {
    await browser.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`web_bench: ${e.message}`);
  process.exitCode = 1;
});
