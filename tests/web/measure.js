// Measures the built page: its size file by file, as it is and as the page's
// server sends it compressed, and the time from the start of loading to the
// first frame shown, in Debian's chromium over the loopback server, each run
// in a fresh browser context (nothing cached); each against its budget. The
// size's budget is the bytes on the wire where the browser takes brotli (as
// chromium does, even from the loopback server). The exit status is 1 when
// either is over its budget.
//
//   node tests/web/measure.js [--page build/web] [--program star_wander] [--runs 9]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { ROOT, option, serve, launch } = require('./harness');

const pageDir = path.resolve(option('page', path.join(ROOT, 'build', 'web')));
const program = option('program', 'star_wander');
const runs = Number(option('runs', '9'));
const WIRE_BUDGET = 150000;  // bytes sent with brotli (150 kB; 153,600 would be 150 KiB)
const FIRST_FRAME_BUDGET_MS = 250;

// The bytes the server sends for name to a browser that takes encoding, and
// the encoding it says it sent them in.
function fetched(url, name, encoding) {
  return new Promise((resolve, reject) => {
    http.get(url + encodeURIComponent(name), { headers: { 'Accept-Encoding': encoding } }, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => (bytes += chunk.length));
      response.on('end', () => {
        if (response.statusCode !== 200) reject(new Error(`${name}: HTTP ${response.statusCode}`));
        else resolve({ bytes, encoding: response.headers['content-encoding'] || 'none' });
      });
      response.on('error', reject);
    }).on('error', reject);
  });
}

// The page's files, and what each costs as it is and on the wire; the
// compressed copies beside them are what the server sends, not files of their own.
async function sizes(url) {
  const names = fs.readdirSync(pageDir).sort();
  const copies = new Set(names.filter((n) => /\.(br|gz)$/.test(n) && names.includes(n.replace(/\.(br|gz)$/, ''))));
  const files = [];
  for (const name of names.filter((n) => !copies.has(n))) {
    const gzip = await fetched(url, name, 'gzip');
    const br = await fetched(url, name, 'br');
    files.push({ name, raw: fs.statSync(path.join(pageDir, name)).size, gzip, br });
  }
  return files;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const { child, url } = await serve(pageDir);
  const files = await sizes(url).catch((e) => {
    child.kill();
    throw e;
  });
  const column = (v, width = 9) => String(v).padStart(width);
  const sent = (f) => column(f.bytes) + (f.encoding === 'none' ? '*' : ' ');
  console.log(`the page's files in ${pageDir}, bytes:`);
  console.log(`  ${'file'.padEnd(20)} ${column('as it is')} ${column('gzip')}  ${column('brotli')}`);
  for (const f of files) console.log(`  ${f.name.padEnd(20)} ${column(f.raw)} ${sent(f.gzip)} ${sent(f.br)}`);
  const sum = (pick) => files.reduce((s, f) => s + pick(f), 0);
  const total = { raw: sum((f) => f.raw), gzip: sum((f) => f.gzip.bytes), br: sum((f) => f.br.bytes) };
  console.log(`  ${'total'.padEnd(20)} ${column(total.raw)} ${column(total.gzip)}  ${column(total.br)}`);
  console.log('  (gzip and brotli: as the server sends each to a browser that takes it; * sent as it is, no compressed copy)');

  const browser = await launch();
  const ready = [];
  const first = [];
  try {
    for (let i = 0; i < runs; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(url + 'index.html?program=' + encodeURIComponent(program));
      await page.waitForFunction(() => window.anaglyphTiming && window.anaglyphTiming.firstFrameMs !== null, null, {
        timeout: 30000,
      });
      // performance.now() counts from the start of the navigation.
      const timing = await page.evaluate(() => window.anaglyphTiming);
      ready.push(timing.runtimeReadyMs);
      first.push(timing.firstFrameMs);
      await context.close();
    }
  } finally {
    await browser.close();
    child.kill();
  }
  const list = (values) => values.map((v) => v.toFixed(1)).join(' ');
  console.log(`${program}, ${runs} loads: navigation start to runtime ready, ms: median ${median(ready).toFixed(1)} (${list(ready)})`);
  console.log(`${program}, ${runs} loads: navigation start to first frame, ms: median ${median(first).toFixed(1)} (${list(first)})`);
  const verdict = (within) => (within ? 'within' : 'OVER');
  console.log(`on the wire with brotli ${total.br} bytes: ${verdict(total.br <= WIRE_BUDGET)} the budget of ${WIRE_BUDGET}; ` +
    `first frame ${median(first).toFixed(1)} ms: ${verdict(median(first) <= FIRST_FRAME_BUDGET_MS)} the budget of ${FIRST_FRAME_BUDGET_MS} ms`);
  if (total.br > WIRE_BUDGET || median(first) > FIRST_FRAME_BUDGET_MS) process.exitCode = 1;
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
