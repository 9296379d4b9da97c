// Checks an exported WARC file against the mirror's manifest of the same
// export, through warcio: the command-line index and CDX index must list
// every document of the manifest with its URL and type, and every record's
// body, as warcio's parser reads it, must be the cache file byte for byte,
// with both digests of its header the SHA-1 of those bytes.
//   node check-warc.mjs WARC INDEX_JSONL CDX MANIFEST CACHE_DIR
import { createHash } from 'node:crypto';
import { createReadStream, readFileSync } from 'node:fs';
import path from 'node:path';
import { WARCParser } from 'warcio';

const [warcFile, indexFile, cdxFile, manifestFile, cacheDir] = process.argv.slice(2);

// RFC 4180 rows.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\r' && text[i + 1] === '\n') { row.push(field); rows.push(row); row = []; field = ''; i++; }
    else field += c;
  }
  return rows;
}

const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
function base32(bytes) {
  let bits = 0, value = 0, out = '';
  for (const byte of bytes) {
    value = (value << 8) | byte; bits += 8;
    while (bits >= 5) { out += BASE32[(value >>> (bits - 5)) & 31]; bits -= 5; }
  }
  if (bits > 0) out += BASE32[(value << (5 - bits)) & 31];
  while (out.length % 8) out += '=';
  return out;
}
const sha1 = (bytes) => 'sha1:' + base32(createHash('sha1').update(bytes).digest());

let failures = 0;
function fail(message) { failures++; console.log('FAIL ' + message); }

const [header, ...rows] = parseCsv(readFileSync(manifestFile, 'utf8'));
const col = Object.fromEntries(header.map((name, i) => [name, i]));
const expected = new Map();
for (const row of rows) {
  if (row[col.url] !== '') expected.set(row[col.url], row);
}

const indexed = new Map();
for (const line of readFileSync(indexFile, 'utf8').split('\n').filter(Boolean)) {
  const entry = JSON.parse(line);
  if (entry['warc-type'] === 'resource') indexed.set(entry['warc-target-uri'], entry);
}
const cdx = new Map();
for (const line of readFileSync(cdxFile, 'utf8').split('\n').filter(Boolean)) {
  const json = JSON.parse(line.slice(line.indexOf('{')));
  cdx.set(json.url, json);
}

for (const [url, row] of expected) {
  const entry = indexed.get(url);
  if (!entry) { fail(`warcio index lacks ${url}`); continue; }
  if (entry['content-type'] !== row[col.mime_type]) fail(`${url}: type ${entry['content-type']}`);
  const digest = sha1(readFileSync(path.join(cacheDir, row[col.cache_file])));
  if (entry['warc-payload-digest'] !== digest) fail(`${url}: payload digest ${entry['warc-payload-digest']}, file ${digest}`);
  if (entry['warc-block-digest'] !== digest) fail(`${url}: block digest ${entry['warc-block-digest']}`);
  const line = cdx.get(url);
  if (!line) fail(`warcio cdx-index lacks ${url}`);
  else if (line.mime !== row[col.mime_type]) fail(`${url}: cdx mime ${line.mime}`);
}
if (indexed.size !== expected.size) fail(`${indexed.size} resource records, ${expected.size} documents`);

// The bodies as warcio's own parser reads them.
let records = 0;
const parser = new WARCParser(createReadStream(warcFile));
for await (const record of parser) {
  const body = await record.readFully(false);
  records++;
  if (record.warcType !== 'resource') continue;
  const url = record.warcTargetURI;
  const row = expected.get(url);
  if (!row) { fail(`record for ${url} not in the manifest`); continue; }
  const file = readFileSync(path.join(cacheDir, row[col.cache_file]));
  if (Buffer.compare(Buffer.from(body), file) !== 0) fail(`${url}: the body is not the cache file`);
  if (record.warcHeader('WARC-Block-Digest') !== sha1(body)) fail(`${url}: block digest of the body`);
}
console.log(`${records} records read, ${expected.size} documents checked, ${failures} failures`);
process.exit(failures === 0 && expected.size > 0 ? 0 : 1);
