// Measures the built page: its size on disk, file by file, and the time from
// the start of loading to the first frame shown, in Debian's chromium over
// the loopback server, each run in a fresh browser context (nothing cached).
//
//   node tests/web/measure.js [--page build/web] [--program star_wander] [--runs 9]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');

function option(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const pageDir = path.resolve(option('page', path.join(ROOT, 'build', 'web')));
const program = option('program', 'star_wander');
const runs = Number(option('runs', '9'));

function serve(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(ROOT, 'web', 'serve.js'), dir, '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    child.once('error', reject);
    child.stdout.once('data', (chunk) => resolve({ child, url: String(chunk).trim() }));
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  let total = 0;
  console.log('page files in ' + pageDir + ':');
  for (const name of fs.readdirSync(pageDir).sort()) {
    const size = fs.statSync(path.join(pageDir, name)).size;
    total += size;
    console.log(`  ${name.padEnd(16)} ${String(size).padStart(8)} bytes`);
  }
  console.log(`  ${'total'.padEnd(16)} ${String(total).padStart(8)} bytes`);

  const { child, url } = await serve(pageDir);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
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
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
