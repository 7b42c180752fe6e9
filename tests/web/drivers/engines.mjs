// The three engines a class meets, each behind the same small interface (chromium.mjs,
// firefox.mjs, webkit.mjs): launch() gives an engine with newPage(url, options) and close(); a
// page has evaluate, waitFor, click, mouseClick, hover, tap, fill, focus, inputValue, box, press,
// type, keyDown, keyUp, screenshot, download, close, and `problems`, what it did that it must not.
//
// What an engine's driver cannot do, by the name a case gives it in `needs`, with the reason.

export const ENGINES = {
  chromium: { load: () => import('./chromium.mjs'), lacks: {} },
  firefox: {
    load: () => import('./firefox.mjs'),
    lacks: {
      cdp: "its driver (WebDriver BiDi) has no DevTools protocol: the accessibility tree, " +
           "touch events held down and the page's zoom are Chromium's",
      mobile: "WebDriver BiDi emulates no mobile browser's viewport (the page laid out at its " +
              "width, touch)",
      noscript: "Firefox 153's WebDriver BiDi cannot turn JavaScript off for one page " +
                '(emulation.setScriptingEnabled is unknown to it)',
    },
  },
  webkit: {
    load: () => import('./webkit.mjs'),
    lacks: {
      cdp: "its driver (classic WebDriver) has no DevTools protocol: the accessibility tree, " +
           "touch events held down and the page's zoom are Chromium's",
      mobile: "classic WebDriver emulates no mobile browser's viewport (the page laid out at " +
              'its width, touch)',
      download: 'classic WebDriver cannot see or fetch a download',
      clipboard: 'classic WebDriver cannot grant the clipboard-read permission',
      scale: 'classic WebDriver cannot set the screen density (device pixels per CSS pixel)',
    },
  },
};

// Where the page still shows the engine otherwise than the desktop's window, by the case's name:
// to be mended in the page, and meanwhile said as not run.
export const DIFFERS = {
  firefox: {},
  webkit: {},
};

export async function launchEngine(name) {
  const known = ENGINES[name];
  if (!known) throw new Error(`no engine "${name}": one of ${Object.keys(ENGINES).join(', ')}`);
  return (await known.load()).launch();
}

// Why the engine cannot run a case with these needs, or null.
export function notRunReason(name, needs, caseName) {
  const lacks = ENGINES[name].lacks;
  const missing = needs.filter((n) => n in lacks);
  if (missing.length) return missing.map((n) => lacks[n]).join('; ');
  const differs = Object.entries(DIFFERS[name] ?? {}).find(([k]) => caseName.startsWith(k));
  return differs ? `the page differs, to be mended: ${differs[1]}` : null;
}
