// Lighthouse's performance score of the page, as its mobile preset measures it (a mid-range
// phone: slow 4G simulated, the CPU 4 times slower), run RUNS times in a fresh headless
// Chromium each, the median run reported: its score and metrics, and every run's score.
// Prints one JSON line.
//
//   node lighthouse.js LIGHTHOUSE_CLI URL [RUNS]
// MF_CHROMIUM names the browser (default /usr/bin/chromium).
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [cli, url, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 3);
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
const metrics = {
  fcp_ms: 'first-contentful-paint', lcp_ms: 'largest-contentful-paint',
  speed_index_ms: 'speed-index', tbt_ms: 'total-blocking-time',
  cls: 'cumulative-layout-shift', tti_ms: 'interactive',
};

function runOnce(work, i) {
  const out = path.join(work, `run${i}.json`);
  // The renderer the page tests use: software WebGL (headless Chromium has no GPU here); the
  // browser's unseen omnibox popup off, as in bench/web/first_frame.js, beside the features
  // Lighthouse's launcher turns off itself (one --disable-features replaces the other).
  // Lighthouse's own log stays quiet; what a run could not measure is in its report.
  execFileSync(process.execPath, [cli, url, '--quiet', '--output=json', `--output-path=${out}`,
    '--only-categories=performance', '--form-factor=mobile',
    '--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader ' +
    '--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,WebUIOmniboxFullPopup,' +
    'WebUIOmniboxAimPopup,Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,' +
    'CalculateNativeWinOcclusion,InterestFeedContentSuggestions,' +
    'CertificateTransparencyComponentUpdater,AutofillServerCommunication,PrivacySandboxSettings4'],
  { env: { ...process.env, CHROME_PATH: chromium }, stdio: 'ignore' });
  const report = JSON.parse(fs.readFileSync(out, 'utf8'));
  if (report.runtimeError) throw new Error(report.runtimeError.message);
  const run = { score: report.categories.performance.score };
  for (const [key, audit] of Object.entries(metrics)) {
    const value = report.audits[audit].numericValue;
    if (typeof value !== 'number') {
      throw new Error(`${audit}: ${report.audits[audit].errorMessage || 'no value'}`);
    }
    run[key] = key === 'cls' ? Number(value.toFixed(3)) : Math.round(value);
  }
  run.long_tasks_ms = (report.audits['long-tasks'].details?.items || [])
    .map((task) => Math.round(task.duration));
  return run;
}

function main() {
  if (!cli || !url) throw new Error('usage: lighthouse.js LIGHTHOUSE_CLI URL [RUNS]');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mf-lighthouse-'));
  try {
    // A run Lighthouse cannot finish (no largest paint found in its trace, say) is told and
    // run again, up to as many times as the runs asked for.
    const all = [];
    const failures = [];
    for (let i = 0; all.length < runs && failures.length < runs; ++i) {
      try {
        all.push(runOnce(work, i));
      } catch (error) {
        console.error(`lighthouse: run ${i + 1} failed: ${error.message}`);
        failures.push(error.message);
      }
    }
    if (all.length < runs) throw new Error(`${failures.length} runs failed: ${failures[0]}`);
    const median = [...all].sort((a, b) => a.score - b.score)[Math.floor(all.length / 2)];
    console.log(JSON.stringify({
      bench: 'lighthouse', ...median, scores: all.map((r) => r.score), failed_runs: failures.length,
    }));
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

try {
  main();
} catch (error) {
  console.error('lighthouse: ' + error.message);
  process.exit(1);
}
