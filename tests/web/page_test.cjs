// The browser build in headless Chromium on a phone-sized, touch screen: the page loads and
// plays a scenario, looks like the window, plays a level by touch, keeps the profile across
// loads, refuses it to a second tab, and starts and plays offline once it has been loaded.
//
//   node --test tests/web/page_test.cjs
// with MF_WEB_PAGE (the built page folder), NODE_PATH (where puppeteer-core is), and
// optionally MF_WINDOW_SHOT (the window's screenshot of the same scenario, to compare with).
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const puppeteer = require('puppeteer-core');

const pageFolder = process.env.MF_WEB_PAGE;
// Level 1's line-up as the tables have it, so that a retuned table needs no edit here.
const firstLevelEnemies = JSON.parse(
  fs.readFileSync(path.join(__dirname, '..', '..', 'content', 'levels.json'), 'utf8'),
).levels[0].enemies.length;
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
const phone = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

let server;
let origin;
const profiles = [];

// The page folder as any static server hosts it, with `headers` on every answer.
function serve(folder, headers = {}) {
  return new Promise((resolve) => {
    const s = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      const file = path.join(folder, name === '/' ? 'index.html' : name);
      if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { ...headers, 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(response);
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

// A browser with a storage of its own, as a new player's phone has.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mf-chromium-'));
  profiles.push(profile);
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      `--window-size=${phone.width},${phone.height}`],
  });
}

// A tab on the game, started: main's status, the console's lines, and the page.
async function open(browser, query = '', at = origin) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push('pageerror: ' + error.message));
  await page.goto(`${at}/index.html${query}`, { waitUntil: 'load' });
  const status = await page.evaluate(() => Module.mfStarted);
  await page.waitForFunction(() => Module.mfFirstFrameAt !== undefined, { timeout: 20000, polling: 100 });
  return { page, status, lines };
}

const dump = (page) => page.evaluate(() => Module.mfDump());

// Waits, in the page's real time, until `check(dump)` holds.
async function until(page, what, check, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const state = await dump(page);
    if (check(state)) return state;
    if (Date.now() > end) assert.fail(`${what}: not within ${seconds} s; last state ${JSON.stringify(state.level)}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

async function where(page, target) {
  const at = await page.evaluate((t) => Module.mfWhere(t), target);
  assert.ok(at, `nothing to touch at ${target}`);
  return at;
}

async function tap(page, button) {
  const at = await where(page, `button ${button}`);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger from the unit on one cell to another, in small moves as a player's.
async function drag(page, from, to) {
  const a = await where(page, `unit ${from}`);
  const b = await where(page, `cell ${to}`);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= 10; i += 1) {
    await new Promise((r) => setTimeout(r, 30));
    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / 10, a.y + ((b.y - a.y) * i) / 10);
  }
  await page.touchscreen.touchEnd();
}

// Mean difference per channel, and the share of pixels far apart, of two PNGs of one size.
async function compare(page, first, second) {
  return page.evaluate(async (a, b) => {
    const pixels = async (base64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
    const x = await pixels(a);
    const y = await pixels(b);
    if (x.width !== y.width || x.height !== y.height) return { size: [x.width, x.height, y.width, y.height] };
    let sum = 0;
    let far = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let most = 0;
      for (let c = 0; c < 3; c += 1) {
        const d = Math.abs(x.data[i + c] - y.data[i + c]);
        sum += d;
        most = Math.max(most, d);
      }
      if (most > 64) far += 1;
    }
    const count = x.data.length / 4;
    return { mean: sum / (count * 3), far: far / count };
  }, Buffer.from(first).toString('base64'), Buffer.from(second).toString('base64'));
}

before(async () => {
  assert.ok(pageFolder && fs.existsSync(path.join(pageFolder, 'index.html')),
    'MF_WEB_PAGE names the built page folder');
  server = await serve(path.resolve(pageFolder));
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(() => {
  server.close();
  for (const profile of profiles) fs.rmSync(profile, { recursive: true, force: true });
});

test('the page plays a scenario from the address and shows the board as the window does', async (t) => {
  const browser = await launch();
  try {
    const { page, status, lines } = await open(browser, '?seed=1&commands=frames%2060;dump');
    assert.equal(status, 0, lines.join('\n'));
    const printed = lines.filter((line) => line.startsWith('{"frame":60,'));
    assert.equal(printed.length, 1, 'the scenario\'s dump is printed once');
    const state = JSON.parse(printed[0]);
    assert.equal(state.level.caption, 'LEVEL 1/50');
    assert.equal(state.level.allies.length, 1);
    assert.equal(state.level.enemies.length, firstLevelEnemies);
    await new Promise((r) => setTimeout(r, 500));
    const shot = await page.screenshot({ type: 'png' });
    if (process.env.MF_WEB_SHOT) fs.writeFileSync(process.env.MF_WEB_SHOT, shot);
    if (process.env.MF_WINDOW_SHOT) {
      const difference = await compare(page, shot, fs.readFileSync(process.env.MF_WINDOW_SHOT));
      assert.ok(difference.mean !== undefined, `sizes differ: ${JSON.stringify(difference)}`);
      t.diagnostic(`against the window: ${JSON.stringify(difference)}`);
      // Units idle and bob, and two rasterisers anti-alias differently: close, not equal.
      assert.ok(difference.mean < 2 && difference.far < 0.01,
        `the page differs from the window: ${JSON.stringify(difference)}`);
    }
    // Another phone: narrower, twice the pixels. The canvas follows, and the interface
    // re-fits to it: the start button stays on the screen, centred.
    await page.setViewport({ ...phone, width: 400, height: 860, deviceScaleFactor: 2 });
    await page.waitForFunction(() => Module.canvas.width === 800 && Module.canvas.height === 1720,
      { timeout: 5000, polling: 50 });
    await new Promise((r) => setTimeout(r, 200));
    const start = await where(page, 'button btn_start');
    assert.ok(Math.abs(start.x - 200) < 2 && start.y > 430 && start.y < 860, JSON.stringify(start));
    // The mouse reaches the same pointer as touch: a click opens the settings.
    const settings = await where(page, 'button btn_setting');
    await page.mouse.click(settings.x, settings.y);
    await until(page, 'the settings open', (s) => s.ui.visible.includes('txt_title_setting_popup'), 10);
    // Nothing the page asks for is missing, and nothing it runs throws.
    assert.deepEqual(lines.filter((line) => line.startsWith('pageerror') ||
      line.startsWith('Failed to load resource')), []);
  } finally {
    await browser.close();
  }
});

test('a level is played by touch from buying to the battle\'s end, and kept after a reload', async () => {
  const browser = await launch();
  try {
    let { page, status, lines } = await open(browser, '?seed=1');
    assert.equal(status, 0, lines.join('\n'));
    // The first battle is lost by design; its retry opens the shop.
    await tap(page, 'btn_start');
    await until(page, 'the first battle is lost', (s) => s.level && s.level.winstatus === 'lose');
    await until(page, 'the defeat screen', (s) => s.ui.visible.includes('btn_next_lose_lv3'), 20);
    await new Promise((r) => setTimeout(r, 2500));
    await tap(page, 'btn_next_lose_lv3');
    let state = await until(page, 'the retry with coins', (s) => s.level && s.level.winstatus === 'none' &&
      s.ui.visible.includes('buy_human'), 20);
    const bought = state.profile.human_spawn_count || 0;
    await tap(page, 'buy_human');
    state = await until(page, 'an archer bought', (s) => s.level && s.level.allies.length === 2, 10);
    assert.equal(state.profile.human_spawn_count, bought + 1, 'the shop counted the archer');
    const archer = state.level.allies.find((a) => a.kind === 'human');
    await new Promise((r) => setTimeout(r, 800));
    await drag(page, archer.grid, 12);
    await until(page, 'the archer moved', (s) => s.level && s.level.allies.some((a) => a.kind === 'human' && a.grid === 12), 10);
    await tap(page, 'btn_start');
    state = await until(page, 'the battle is won', (s) => s.level && s.level.winstatus === 'win');
    await until(page, 'the victory screen', (s) => s.ui.visible.includes('btn_next'), 20);
    await new Promise((r) => setTimeout(r, 2500));
    await tap(page, 'btn_next');
    state = await until(page, 'level 2', (s) => s.level && s.level.caption === 'LEVEL 2/50', 20);
    await page.waitForFunction(() => Module.mfIdle() && Module.mfStored > 0, { timeout: 20000, polling: 100 });
    const kept = state.profile;
    await page.close();

    ({ page, status, lines } = await open(browser));
    assert.equal(status, 0, lines.join('\n'));
    state = await until(page, 'the level is set up', (s) => s.level !== null, 20);
    assert.equal(state.level.caption, 'LEVEL 2/50', 'the stored level after a reload');
    for (const key of ['level_unlock', 'current_team']) {
      assert.deepEqual(state.profile[key], kept[key], key);
    }
  } finally {
    await browser.close();
  }
});

test('a second tab of the game is refused the profile, and the first keeps saving', async () => {
  const browser = await launch();
  try {
    const first = await open(browser, '?seed=1');
    assert.equal(first.status, 0);
    const second = await open(browser, '?seed=1');
    assert.ok(second.lines.some((line) => line.includes('cannot use the profile /profile/profile.db (database is locked)')),
      second.lines.join('\n'));
    assert.equal(await second.page.evaluate(() => Module.mfProfileLockHeld), false);
    assert.equal(await first.page.evaluate(() => Module.mfProfileLockHeld), true);
    // The refused tab plays on in memory; the first still writes to the storage.
    const stored = await first.page.evaluate(() => Module.mfStored);
    assert.equal(await first.page.evaluate(() => Module.mfRun('store int rate_use 1')), '');
    await first.page.waitForFunction((n) => Module.mfIdle() && Module.mfStored > n, { timeout: 20000, polling: 100 }, stored)
      .catch(async (error) => {
        const now = await first.page.evaluate(() => [Module.mfStored, Module.mfIdle(), Module.mfDump().profile.rate_use]);
        assert.fail(`${error.message}: stored ${stored} -> ${now}\n${first.lines.filter((l) => !l.startsWith('{')).join('\n')}`);
      });
    await second.page.close();
    await first.page.close();
    const again = await open(browser, '?seed=1');
    assert.equal(await again.page.evaluate(() => Module.mfProfileLockHeld), true,
      'the lock goes with the tab that held it');
    assert.equal((await dump(again.page)).profile.rate_use, 1);
  } finally {
    await browser.close();
  }
});

test('the sound starts on the first touch, as browsers ask', async () => {
  const browser = await launch();
  try {
    const { page, status, lines } = await open(browser, '?seed=1');
    assert.equal(status, 0);
    // A phone's browser gives a page no sound before a touch, so the game opens its audio
    // device on the first one, on an audio context made inside the touch: running at once.
    const before = await page.evaluate(() => Boolean(Module.SDL2 && Module.SDL2.audioContext));
    assert.equal(before, false, 'an audio context before any touch');
    await page.touchscreen.tap(phone.width / 2, phone.height / 2);
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audio !== undefined &&
      Module.SDL2.audioContext.state === 'running', { timeout: 5000, polling: 50 });
    const complaints = lines.filter((line) => /audio device|music/.test(line) && !line.startsWith('{'));
    assert.deepEqual(complaints, [], 'the device or the loop did not open');
  } finally {
    await browser.close();
  }
});

// The loop is OGG, decoded by the stb_vorbis that the page's SDL_mixer carries: a mixer that
// cannot read it says so in the console and the game plays on silent. It starts with the device,
// on the first touch.
test('the music loop loads and plays in the page', async () => {
  const browser = await launch();
  try {
    const { page, status, lines } = await open(browser, '?seed=1');
    assert.equal(status, 0);
    const state = await until(page, 'the music', (s) => s.audio.music.why !== 'not_started', 20);
    assert.deepEqual([state.audio.music.why, state.audio.music.clip], ['on', 'music']);
    await page.touchscreen.tap(phone.width / 2, phone.height / 2);
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audio !== undefined,
      { timeout: 5000, polling: 50 });
    // The mixer's first buffers of the loop, decoded and mixed.
    await new Promise((r) => setTimeout(r, 500));
    const complaints = lines.filter((line) => !line.startsWith('{') && /music|OGG|audio device/.test(line));
    assert.deepEqual(complaints, [], 'the mixer could not play the loop');
  } finally {
    await browser.close();
  }
});

test('a save the browser\'s storage refuses is told to the player, and the next one that lands ends it', async () => {
  const browser = await launch();
  try {
    const { page, status, lines } = await open(browser, '?seed=1');
    assert.equal(status, 0);
    await until(page, 'the level is set up', (s) => s.level !== null, 20);
    // The storage fails every write from now on, as a full disk or a denied quota would.
    await page.evaluate(() => {
      Module.mfRealSyncfs = FS.syncfs;
      FS.syncfs = (populate, done) => (populate ? Module.mfRealSyncfs(populate, done)
        : setTimeout(() => done(new Error('QuotaExceededError')), 0));
    });
    assert.equal(await page.evaluate(() => Module.mfRun('store int rate_use 1')), '');
    const state = await until(page, 'the notice', (s) => s.ui.toast !== null, 10);
    assert.equal(state.ui.toast.text, 'Progress cannot be saved');
    assert.ok(lines.some((line) => line.includes('progress cannot be stored (Error: QuotaExceededError)')),
      lines.filter((line) => !line.startsWith('{')).join('\n'));
    assert.equal(await page.evaluate(() => document.body.getAttribute('data-mf-store-error')),
      'Error: QuotaExceededError');

    await page.evaluate(() => { FS.syncfs = Module.mfRealSyncfs; });
    const stored = await page.evaluate(() => Module.mfStored);
    assert.equal(await page.evaluate(() => Module.mfRun('store int rate_use 0')), '');
    await page.waitForFunction((n) => Module.mfIdle() && Module.mfStored > n,
      { timeout: 20000, polling: 100 }, stored);
    assert.ok(lines.some((line) => line.includes('progress is stored again')));
  } finally {
    await browser.close();
  }
});

test('once loaded, the game starts and plays a level offline, with the profile it had', async () => {
  // A server of its own, which goes away with the connection: nothing can come from it then.
  const own = await serve(path.resolve(pageFolder));
  const at = `http://127.0.0.1:${own.address().port}`;
  let asked = [];
  own.on('request', (request) => asked.push(request.url));
  const browser = await launch();
  try {
    let { page, status, lines } = await open(browser, '?seed=1', at);
    assert.equal(status, 0, lines.join('\n'));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
      { timeout: 30000, polling: 100 });
    const version = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('mergefield-')));
    assert.equal(version.length, 1, JSON.stringify(version));
    const cached = await page.evaluate(async (name) => (await (await caches.open(name)).keys())
      .map((r) => new URL(r.url).pathname).sort(), version[0]);
    assert.deepEqual(cached, ['/icon-192.png', '/icon-512.png', '/icon.svg', '/index.data', '/index.html',
      '/index.js', '/index.wasm', '/manifest.webmanifest']);
    // Some progress to keep: the first battle (lost by design) pays its coins.
    await tap(page, 'btn_start');
    await until(page, 'the first battle is lost', (s) => s.level && s.level.winstatus === 'lose');
    await until(page, 'the defeat screen', (s) => s.ui.visible.includes('btn_next_lose_lv3'), 20);
    await new Promise((r) => setTimeout(r, 2500));
    await tap(page, 'btn_next_lose_lv3');
    await until(page, 'the retry', (s) => s.level && s.level.winstatus === 'none' &&
      s.ui.visible.includes('btn_start'), 20);
    await page.waitForFunction(() => Module.mfIdle() && Module.mfStored > 0, { timeout: 20000, polling: 100 });
    const kept = (await dump(page)).profile;
    assert.ok(kept.coin > 0 && kept.current_team, JSON.stringify(kept));

    await page.setOfflineMode(true);
    own.closeAllConnections();
    await new Promise((r) => own.close(r));
    asked = [];
    lines.length = 0;
    await page.reload({ waitUntil: 'load' });
    status = await page.evaluate(() => Module.mfStarted);
    assert.equal(status, 0, lines.join('\n'));
    await page.waitForFunction(() => Module.mfFirstFrameAt !== undefined, { timeout: 20000, polling: 100 });
    let state = await until(page, 'the level is set up offline', (s) => s.level !== null &&
      s.ui.visible.includes('btn_start'), 20);
    // All of it, but for the count of starts, which this one adds to.
    assert.deepEqual(state.profile, { ...kept, first_open: kept.first_open + 1 },
      'the profile after the offline reload');
    await tap(page, 'btn_start');
    state = await until(page, 'the battle decided offline', (s) => s.level && s.level.winstatus !== 'none');
    assert.ok(['win', 'lose'].includes(state.level.winstatus), state.level.winstatus);
    assert.deepEqual(asked, [], 'nothing reached the server');
    assert.deepEqual(lines.filter((line) => line.startsWith('pageerror')), []);
  } finally {
    await browser.close();
    if (own.listening) own.close();
  }
});

test('a new build replaces the cached one whole, and a server half-way through one is refused', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mf-page-'));
  profiles.push(folder);
  for (const name of fs.readdirSync(pageFolder)) fs.copyFileSync(path.join(pageFolder, name), path.join(folder, name));
  // A server that lets the browser keep what it sends for an hour, as many do: the old
  // index.html is then still in the browser's HTTP cache when the new worker asks for it.
  const own = await serve(folder, { 'Cache-Control': 'max-age=3600' });
  const at = `http://127.0.0.1:${own.address().port}`;
  const browser = await launch();
  try {
    let { page } = await open(browser, '?seed=1', at);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000, polling: 100 });
    const ours = (p) => p.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('mergefield-')));
    const first = await ours(page);
    assert.equal(first.length, 1);
    // Asks the browser to look for a new worker; the state once it is through with it.
    const update = (p) => p.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update().catch(() => {});
      const end = Date.now() + 30000;
      while (registration.installing && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
      return { installing: !!registration.installing, waiting: !!registration.waiting };
    });

    // The next build: another index.html, and its worker with its hash and version.
    const file = (name) => path.join(folder, name);
    const next = fs.readFileSync(file('index.html'), 'utf8').replace('<title>', '<!-- the next build --><title>');
    const sha = crypto.createHash('sha256').update(next).digest('hex');
    const worker = fs.readFileSync(file('sw.js'), 'utf8')
      .replace(/const version = '[0-9a-f]+'/, "const version = 'next'")
      .replace(/'index.html': '[0-9a-f]+'/, `'index.html': '${sha}'`);
    assert.ok(worker.includes("'next'") && worker.includes(sha));
    // Half-way: the new worker is up, the old index.html still is. The install fails, and the
    // old build stays, whole.
    fs.writeFileSync(file('sw.js'), worker);
    assert.deepEqual(await update(page), { installing: false, waiting: false });
    assert.deepEqual(await ours(page), first);
    // The whole build: the new worker waits while a tab runs the old one, then takes over
    // and the old cache goes.
    fs.writeFileSync(file('index.html'), next);
    assert.deepEqual(await update(page), { installing: false, waiting: true });
    assert.deepEqual(await ours(page), [...first, 'mergefield-next'].sort());
    await page.close();
    ({ page } = await open(browser, '?seed=1', at));
    await page.waitForFunction(async () => {
      const keys = (await caches.keys()).filter((k) => k.startsWith('mergefield-'));
      return keys.length === 1 && keys[0] === 'mergefield-next';
    }, { timeout: 20000, polling: 100 });
    const html = await page.evaluate(async () => (await (await caches.open('mergefield-next')).match('index.html')).text());
    assert.equal(html, next);
  } finally {
    await browser.close();
    own.close();
  }
});
