// The page's first drawn frame after load, in headless Chromium on its software renderer: one
// fresh browser (empty profile, empty cache) per load, the page at a phone's 540x960, and the
// time the page marks on its first frame (Module.mfFirstFrameAt, from navigation start).
// Prints one JSON line: the median and every load's time in milliseconds, and the browser's
// own floor (below).
//
//   NODE_PATH=~/.cache/mergefield-web/node/node_modules node first_frame.js URL [LOADS]
'use strict';
const puppeteer = require('puppeteer-core');

const url = process.argv[2];
const loads = Number(process.argv[3] || 5);
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
const timeoutMs = 60000;

function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader', '--window-size=540,960'],
    defaultViewport: { width: 540, height: 960 },
  });
}

async function loadOnce() {
  const browser = await launch();
  try {
    const page = await browser.newPage();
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
    await browser.close();
  }
}

// The browser's own share, which no page can go under: in the same fresh browser, an empty
// page's first WebGL context, from navigation. A just-started headless Chromium brings up its
// GPU process (here SwiftShader's software renderer) on its first frames, and every WebGL
// context, as every first paint, waits for it.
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

async function main() {
  if (!url) throw new Error('usage: first_frame.js URL [LOADS]');
  const times = [];
  const floors = [];
  for (let i = 0; i < loads; ++i) {
    times.push(await loadOnce());
    floors.push(await floorOnce());
  }
  console.log(JSON.stringify({
    bench: 'first_frame', median_ms: Number(median(times).toFixed(1)),
    loads_ms: times.map((t) => Number(t.toFixed(1))),
    browser_floor_ms: Number(median(floors).toFixed(1)),
  }));
}

main().catch((error) => {
  console.error('first_frame: ' + error.message);
  process.exit(1);
});
