// Measures the built page: its size on disk, file by file, and the time from
// the start of loading to the first frame shown, in Debian's chromium over
// the loopback server, each run in a fresh browser context (nothing cached);
// each against its budget. The exit status is 1 when either is over it.
//
//   node tests/web/measure.js [--page build/web] [--program star_wander] [--runs 9]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { ROOT, option, serve, launch } = require('./harness');

const pageDir = path.resolve(option('page', path.join(ROOT, 'build', 'web')));
const program = option('program', 'star_wander');
const runs = Number(option('runs', '9'));
const SIZE_BUDGET = 300000;  // bytes, uncompressed (300 kB; 307,200 would be 300 KiB)
const FIRST_FRAME_BUDGET_MS = 250;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  let total = 0;
  let totalGzip = 0;
  console.log('page files in ' + pageDir + ' (bytes; gzip -9 for a server that compresses):');
  for (const name of fs.readdirSync(pageDir).sort()) {
    const data = fs.readFileSync(path.join(pageDir, name));
    const gzip = zlib.gzipSync(data, { level: 9 }).length;
    total += data.length;
    totalGzip += gzip;
    console.log(`  ${name.padEnd(16)} ${String(data.length).padStart(8)} ${String(gzip).padStart(8)}`);
  }
  console.log(`  ${'total'.padEnd(16)} ${String(total).padStart(8)} ${String(totalGzip).padStart(8)}`);

  const { child, url } = await serve(pageDir);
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
  console.log(`size ${total} bytes: ${verdict(total <= SIZE_BUDGET)} the budget of ${SIZE_BUDGET}; ` +
    `first frame ${median(first).toFixed(1)} ms: ${verdict(median(first) <= FIRST_FRAME_BUDGET_MS)} the budget of ${FIRST_FRAME_BUDGET_MS} ms`);
  if (total > SIZE_BUDGET || median(first) > FIRST_FRAME_BUDGET_MS) process.exitCode = 1;
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
