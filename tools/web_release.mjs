// node tools/web_release.mjs SOURCE_DIR BUILD_DIR: finishes the browser
// build. The build's name is a hash of everything the page loads; the page,
// its service worker and its manifest are written with it, the icons copied
// beside them, and every file gets pre-compressed copies (.br, .gz) that a
// server sends to browsers that accept them.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [source, out] = process.argv.slice(2);
if (!source || !out) {
  console.error('usage: node tools/web_release.mjs SOURCE_DIR BUILD_DIR');
  process.exit(2);
}
const web = path.join(source, 'web');
const icons = ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];
const built = ['quarvellon.js', 'quarvellon.wasm', 'quarvellon.data'];
const templates = ['index.html', 'sw.js', 'manifest.webmanifest'];

const hash = crypto.createHash('sha256');
for (const file of [...built.map(f => path.join(out, f)), ...templates.map(f => path.join(web, f)),
                    ...icons.map(f => path.join(web, 'icons', f))])
  hash.update(fs.readFileSync(file));
const build = hash.digest('hex').slice(0, 16);

// Written only when changed, so that an unchanged build keeps its times.
function write(name, bytes) {
  const file = path.join(out, name);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
  fs.writeFileSync(file, bytes);
}
for (const name of templates)
  write(name, Buffer.from(fs.readFileSync(path.join(web, name), 'utf8').replaceAll('@BUILD@', build)));
for (const name of icons) write(name, fs.readFileSync(path.join(web, 'icons', name)));

for (const name of [...built, ...templates, ...icons]) {
  const bytes = fs.readFileSync(path.join(out, name));
  write(name + '.gz', zlib.gzipSync(bytes, { level: 9 }));
  write(name + '.br', zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
}
