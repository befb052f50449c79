// A static server for the built page on 127.0.0.1. A request that accepts
// brotli or gzip gets the pre-compressed copy beside the file, with
// Content-Encoding. Files named by the build (a ?v= query) are kept by the
// browser for a year; the rest is revalidated by its ETag on every load.
//   node tests/web/server.mjs ROOT [PORT]   serves until stopped
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

function encodings(header) {
  const accepted = new Set(String(header || '').split(',').map(p => p.split(';')[0].trim()));
  return [['br', '.br'], ['gzip', '.gz']].filter(([name]) => accepted.has(name));
}

export function serve(root, port = 0) {
  const server = http.createServer((req, res) => {
    let url, file;
    try {
      url = new URL(req.url, 'http://127.0.0.1');
      file = path.join(root, decodeURIComponent(url.pathname));
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    if (file.endsWith('/')) file += 'index.html';
    let body = null, encoding = null;
    for (const [name, suffix] of encodings(req.headers['accept-encoding'])) {
      try {
        body = fs.readFileSync(file + suffix);
        encoding = name;
        break;
      } catch (e) {
        // No copy in this encoding.
      }
    }
    try {
      body ??= fs.readFileSync(file);
    } catch (e) {
      res.writeHead(404).end();
      return;
    }
    const tag = '"' + crypto.createHash('sha1').update(body).digest('hex').slice(0, 20) + '"';
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': url.searchParams.has('v') ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': tag, 'Vary': 'Accept-Encoding',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close(),
                server });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  // The address is printed once the port is bound; a busy or bad port ends
  // with one line naming it and exit code 1.
  const root = path.resolve(process.argv[2] || '.');
  const text = process.argv[3] || '8640';
  const port = /^[0-9]+$/.test(text) ? Number(text) : -1;
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`no built page in ${root}`);
    process.exit(1);
  }
  if (port < 1 || port > 65535) {
    console.error(`bad port '${text}' (QV_WEB_PORT takes a number from 1 to 65535)`);
    process.exit(1);
  }
  try {
    await serve(root, port);
  } catch (e) {
    const other = port < 65535 ? port + 1 : 8640;
    console.error(`port ${port} on 127.0.0.1 cannot be used (${e.code || e.message}); ` +
                  `choose another with QV_WEB_PORT, for example QV_WEB_PORT=${other} ./web.sh`);
    process.exit(1);
  }
  console.log(`Quarvellon is served at http://127.0.0.1:${port}/ (Ctrl+C stops it)`);
}
