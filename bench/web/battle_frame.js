// The battle frame of bench/battle_frame_bench.cpp in a page of headless Chromium: serves the
// web build's bench folder on a free port of 127.0.0.1, opens a page that runs
// mf_battle_frame_bench_page.js with the given options, and prints the JSON line it prints.
// Run it under `taskset -c N` to keep the browser (its renderer above all) on one core.
//
//   NODE_PATH=~/.cache/mergefield-web/node/node_modules node battle_frame.js BENCH-DIR [OPTION...]
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const dir = process.argv[2];
const options = process.argv.slice(3);
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
const timeoutMs = 300000;
const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

function page() {
  return '<!doctype html><meta charset="utf-8"><title>battle frame</title><script>' +
    `var Module = { arguments: ${JSON.stringify(options)},` +
    ' print: (text) => console.log(text), printErr: (text) => console.log("stderr: " + text) };' +
    '</script><script src="mf_battle_frame_bench_page.js"></script>';
}

function serve() {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://x').pathname);
    if (name === '' || name === 'index.html') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(page());
      return;
    }
    const file = path.join(dir, name);
    if (!name.startsWith('mf_battle_frame_bench_page.') || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
  if (!dir) throw new Error('usage: battle_frame.js BENCH-DIR [OPTION...]');
  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // The module compiled by the optimising tier before main starts, not by the baseline tier
    // first: the optimising tier then runs on background threads of low priority, which on the
    // one core of a pinned run get no time beside the busy page for seconds. This measures the
    // code a long battle runs, without the inlining the dynamic tiers learn (a few % slower).
    args: ['--headless=new', '--no-sandbox', '--js-flags=--no-liftoff'],
  });
  try {
    const tab = await browser.newPage();
    let resolveLine;
    let rejectLine;
    const line = new Promise((resolve, reject) => { resolveLine = resolve; rejectLine = reject; });
    tab.on('console', (message) => {
      const text = message.text();
      // The program's own errors only: the browser's (a missing favicon) are no failure.
      if (text.startsWith('{"bench"')) resolveLine(text);
      else if (text.startsWith('stderr: ')) rejectLine(new Error(text.slice(8)));
    });
    tab.on('pageerror', (error) => rejectLine(error));
    const timer = setTimeout(() => rejectLine(new Error('no figure within the time')), timeoutMs);
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    console.log(await line);
    clearTimeout(timer);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error('battle_frame: ' + error.message);
  process.exit(1);
});
