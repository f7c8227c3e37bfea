// The page's long tasks on its main thread, from Chromium's trace of one load in a fresh
// browser context (as bench/web/first_frame.js loads it): every task over 12 ms (what
// Lighthouse's 4-times-slower CPU counts as blocking) up to a few seconds after the first
// frame, with the longest events inside it and the page's user-timing marks. For finding what
// blocks, not a figure for the goals.
//
//   NODE_PATH=~/.cache/mergefield-web/node/node_modules node long_tasks.js URL [TRACE.json]
'use strict';
const fs = require('node:fs');
const puppeteer = require('puppeteer-core');

const url = process.argv[2];
const out = process.argv[3] || '/tmp/mf-trace.json';
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
// As bench/web/first_frame.js: the browser's own unseen interface off.
const quietBrowser = '--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,' +
  'WebUIOmniboxFullPopup,WebUIOmniboxAimPopup';
const afterMs = Number(process.env.MF_TRACE_AFTER_MS || 1500);

async function main() {
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader', '--window-size=540,960', quietBrowser],
  });
  try {
    const warm = await browser.newPage();
    await warm.goto('about:blank');
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 540, height: 960 });
    await page.tracing.start({
      path: out,
      categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8',
        'disabled-by-default-v8.compile', 'v8.execute', 'blink.user_timing', 'gpu', 'toplevel',
        'disabled-by-default-devtools.timeline.frame', 'loading'],
    });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && typeof Module.mfFirstFrameAt === 'number',
      { timeout: 60000 });
    const first = await page.evaluate(() => Module.mfFirstFrameAt);
    await new Promise((resolve) => setTimeout(resolve, afterMs));
    await page.tracing.stop();
    report(JSON.parse(fs.readFileSync(out, 'utf8')), first);
  } finally {
    await browser.close();
  }
}

function report(trace, firstFrame) {
  const events = trace.traceEvents || trace;
  // The page's renderer main thread: the one with the navigation's user-timing marks.
  const marks = events.filter((e) => e.cat && e.cat.includes('blink.user_timing') &&
    String(e.name).startsWith('mf-'));
  const nav = events.find((e) => e.name === 'navigationStart' && e.args?.data?.isLoadingMainFrame &&
    e.args.data.documentLoaderURL?.startsWith('http'));
  const main = marks.length ? { pid: marks[0].pid, tid: marks[0].tid } : nav;
  if (!main || !nav) throw new Error('no page thread in the trace');
  const t0 = nav.ts;
  const thread = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X');
  const tasks = thread.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask')
    .filter((e) => e.dur > 12000).sort((a, b) => a.ts - b.ts);
  const at = (ts) => ((ts - t0) / 1000).toFixed(1);
  console.log(`first frame ${firstFrame.toFixed(1)} ms; marks: ` +
    marks.map((m) => `${m.name}@${at(m.ts)}`).join(' '));
  let blocking = 0;
  for (const task of tasks) {
    blocking += Math.max(0, task.dur / 1000 - 50);
    const inside = thread.filter((e) => e !== task && e.ts >= task.ts &&
      e.ts + e.dur <= task.ts + task.dur && e.dur > 2000 && e.name !== 'RunTask');
    inside.sort((a, b) => b.dur - a.dur);
    console.log(`task @${at(task.ts)} ${(task.dur / 1000).toFixed(1)} ms: ` + inside.slice(0, 6)
      .map((e) => `${e.name}${e.args?.data?.functionName ? '(' + e.args.data.functionName + ')' : ''}` +
        `${e.args?.data?.url ? '[' + e.args.data.url.split('/').pop() + ']' : ''} ${(e.dur / 1000).toFixed(1)}`)
      .join(', '));
  }
  console.log(`tasks over 12 ms: ${tasks.length}; over 50 ms, their blocking: ${blocking.toFixed(0)} ms`);
}

main().catch((error) => {
  console.error('long_tasks: ' + error.stack);
  process.exit(1);
});
