// The page's first drawn frame after load, in headless Chromium on its software renderer, the
// page at a phone's 540x960, and the time the page marks on its first frame
// (Module.mfFirstFrameAt, from navigation start). Two readings of LOADS loads each:
//  - fresh profiles (the goal's figure): one running browser, warmed by one navigation to
//    about:blank, and each load in a fresh browser context of it (its own empty profile: no
//    cache, no service worker, no storage), as a player's phone opens the page with its browser
//    already up;
//  - fresh processes: a just-started browser per load, which also brings up its GPU process
//    (SwiftShader here) on the page's first frames; kept beside the other, with the browser's
//    own floor for it (an empty page's first WebGL context in such a browser).
// Prints one JSON line: each reading's median and every load's time in milliseconds.
//
//   NODE_PATH=~/.cache/mergefield-web/node/node_modules node first_frame.js URL [LOADS]
'use strict';
const puppeteer = require('puppeteer-core');

const url = process.argv[2];
const loads = Number(process.argv[3] || 5);
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
const timeoutMs = 60000;
// Headless Chromium preloads its omnibox popup's WebUI (two renderers of chrome:// pages) for
// every window it opens, windows nobody sees, and on the one core the page is measured on they
// take half of it during the load. A phone's browser has its own interface up before the
// player opens the page: these stay off.
const quietBrowser = '--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,' +
  'WebUIOmniboxFullPopup,WebUIOmniboxAimPopup';

function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader', '--window-size=540,960', quietBrowser],
    defaultViewport: { width: 540, height: 960 },
  });
}

// One load in a fresh context (an empty profile) of `browser`.
async function loadIn(browser) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 540, height: 960 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(url, { waitUntil: 'load', timeout: timeoutMs });
    await page.waitForFunction(
      () => window.Module && typeof Module.mfFirstFrameAt === 'number', { timeout: timeoutMs });
    const status = await page.evaluate(() => Module.mfStarted);
    if (status !== 0) throw new Error('the game started with status ' + status);
    if (errors.length > 0) throw new Error('the page failed: ' + errors.join('; '));
    return await page.evaluate(() => Module.mfFirstFrameAt);
  } finally {
    await context.close();
  }
}

async function freshProfiles() {
  const browser = await launch();
  try {
    const warm = await browser.newPage();
    await warm.goto('about:blank');
    const times = [];
    for (let i = 0; i < loads; ++i) times.push(await loadIn(browser));
    return times;
  } finally {
    await browser.close();
  }
}

async function freshProcessOnce() {
  const browser = await launch();
  try {
    return await loadIn(browser);
  } finally {
    await browser.close();
  }
}

// The browser's own share on a fresh process, which no page can go under: an empty page's
// first WebGL context, from navigation, in a just-started browser.
async function floorOnce() {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto('about:blank');
    return await page.evaluate(() => {
      document.createElement('canvas').getContext('webgl2');
      return performance.now();
    });
  } finally {
    await browser.close();
  }
}

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const ms = (t) => Number(t.toFixed(1));

async function main() {
  if (!url) throw new Error('usage: first_frame.js URL [LOADS]');
  const profiles = await freshProfiles();
  const processes = [];
  const floors = [];
  for (let i = 0; i < loads; ++i) {
    processes.push(await freshProcessOnce());
    floors.push(await floorOnce());
  }
  console.log(JSON.stringify({
    bench: 'first_frame', median_ms: ms(median(profiles)), loads_ms: profiles.map(ms),
    fresh_process_median_ms: ms(median(processes)), fresh_process_loads_ms: processes.map(ms),
    browser_floor_ms: ms(median(floors)),
  }));
}

main().catch((error) => {
  console.error('first_frame: ' + error.message);
  process.exit(1);
});
