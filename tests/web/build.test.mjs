// The browser build's files name no folder of the machine that built them,
// and its data package is named by the data's hash, so that two builds of
// the same sources are the same bytes. The page has a description and loads
// its program deferred.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

const SOURCE_DIR = fs.realpathSync(process.env.QV_SOURCE_DIR);
const WEB_ROOT = fs.realpathSync(process.env.QV_WEB_ROOT);
const FILES = ['index.html', 'quarvellon.js', 'quarvellon.wasm', 'quarvellon.data'];

test('no file of the build names the source or build folder', () => {
  for (const name of FILES) {
    const bytes = fs.readFileSync(path.join(WEB_ROOT, name));
    for (const folder of [SOURCE_DIR, WEB_ROOT])
      assert.equal(bytes.indexOf(Buffer.from(folder)), -1, `${name} names ${folder}`);
  }
});

test('the data package is named by the hash of its data', () => {
  const hash = crypto.createHash('sha256')
    .update(fs.readFileSync(path.join(WEB_ROOT, 'quarvellon.data'))).digest('hex');
  const uuid = [hash.slice(0, 8), hash.slice(8, 12), hash.slice(12, 16), hash.slice(16, 20),
                hash.slice(20, 32)].join('-');
  const js = fs.readFileSync(path.join(WEB_ROOT, 'quarvellon.js'), 'utf8');
  assert.deepEqual(js.match(/"package_uuid":"([^"]*)"/g), [`"package_uuid":"${uuid}"`]);
});

test('the page describes itself and loads its program without holding up the first paint', () => {
  const html = fs.readFileSync(path.join(WEB_ROOT, 'index.html'), 'utf8');
  const description = /<meta name="description" content="([^"]*)">/.exec(html);
  assert.ok(description && description[1].length >= 50, 'a meta description');
  const scripts = [...html.matchAll(/<script\b([^>]*)>/g)].map(m => m[1]).filter(a => /src="quarvellon\.js/.test(a));
  assert.equal(scripts.length, 1);
  assert.match(scripts[0], /\b(defer|async)\b/);
});
