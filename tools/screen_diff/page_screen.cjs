// The gallery's picture of the browser page: serves the built page, opens it in headless
// Chromium on a 540x960 touch screen (as tests/web/page_test.cjs does), plays a scenario
// script from the address before the first frame, stops the page's frame loop at once so
// that no real-time frames move the picture on, and writes a screenshot.
//
//   node tools/screen_diff/page_screen.cjs PAGE_FOLDER SCRIPT OUT.png
// with NODE_PATH where puppeteer-core is (scripts/setup-web).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [folder, scriptPath, out] = process.argv.slice(2);
if (!folder || !scriptPath || !out) {
  console.error('usage: page_screen.cjs PAGE_FOLDER SCRIPT OUT.png');
  process.exit(2);
}
const phone = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

function serve(root) {
  return new Promise((resolve) => {
    const s = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      const file = path.join(root, name === '/' ? 'index.html' : name);
      if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(response);
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

async function main() {
  const commands = fs.readFileSync(scriptPath, 'utf8').split('\n')
    .map((line) => line.replace(/#.*/, '').trim()).filter((line) => line !== '');
  const server = await serve(path.resolve(folder));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mf-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.MF_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      `--window-size=${phone.width},${phone.height}`],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    const lines = [];
    page.on('console', (message) => lines.push(message.text()));
    page.on('pageerror', (error) => lines.push('pageerror: ' + error.message));
    const query = `?seed=1&commands=${encodeURIComponent(commands.join(';'))}`;
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html${query}`, { waitUntil: 'load' });
    const status = await page.evaluate(() => Module.mfStarted);
    if (status !== 0) throw new Error(`the page did not start (${status}):\n${lines.join('\n')}`);
    // The first frame shows the scenario's end; the loop stops there, before real time
    // steps the game any further.
    await page.waitForFunction(() => Module.mfFirstFrameAt !== undefined, { timeout: 20000, polling: 'raf' });
    await page.evaluate(() => Browser.mainLoop.pause());
    await new Promise((r) => setTimeout(r, 300));
    fs.writeFileSync(out, await page.screenshot({ type: 'png' }));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`page_screen: ${error.message}`);
  process.exit(1);
});
