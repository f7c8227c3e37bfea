// A static server of the page as a host would run it: the right types (application/wasm for
// the module, so the browser compiles it while it downloads), gzip for whatever compresses,
// and validators so a visit again asks and gets 304s. Used by scripts/web-bench (first frame,
// Lighthouse); any compressing static server does as well.
//
//   node serve.js FOLDER [PORT]    prints "serving http://127.0.0.1:PORT/" once listening
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');

const folder = path.resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || 0);

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};
// PNGs are compressed already.
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.svg',
  '.txt']);

// Each file read and compressed once, again only when it changes on disk (a new build).
const kept = new Map();
function load(file) {
  const stat = fs.statSync(file);
  const known = kept.get(file);
  if (known && known.mtimeMs === stat.mtimeMs && known.size === stat.size) return known;
  const body = fs.readFileSync(file);
  const entry = {
    mtimeMs: stat.mtimeMs, size: stat.size, body,
    gzip: compressible.has(path.extname(file)) ? zlib.gzipSync(body, { level: 9 }) : null,
    etag: '"' + crypto.createHash('sha256').update(body).digest('hex').slice(0, 20) + '"',
  };
  kept.set(file, entry);
  return entry;
}

const server = http.createServer((request, response) => {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
  if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  const entry = load(file);
  // The files keep their names from build to build, so each visit checks them (a 304 when
  // unchanged); the service worker is what keeps them for offline play.
  const headers = {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-cache', ETag: entry.etag, Vary: 'Accept-Encoding',
  };
  if (request.headers['if-none-match'] === entry.etag) {
    response.writeHead(304, headers).end();
    return;
  }
  const gzip = entry.gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
  const body = gzip ? entry.gzip : entry.body;
  if (gzip) headers['Content-Encoding'] = 'gzip';
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});
