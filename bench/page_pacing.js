// How well the web page keeps the programs' pace, in Debian's headless
// chromium: skull_view (a 20 ms delay a frame, 50 pictures a second) and
// cube_keys turning (the retrace, 70.086 a second), each run for a while,
// and for each the pictures shown a second, the intervals between them, how
// late the program's waits ended past their deadlines, how late the
// browser's timers fired past what they were asked, and the CPU the page's
// processes took. Given --base, the same for a second build of the page
// (an older one, say), side by side.
//
//   node bench/page_pacing.js [--page build/web] [--base DIR] [--seconds 10]
//
// playwright-core comes from tests/web (./test, or cd tests/web && npm ci).
'use strict';
const path = require('path');
const { ROOT, option, serve, launch, installCanvasHash } = require('../tests/web/harness');

const pageDir = path.resolve(option('page', path.join(ROOT, 'build', 'web')));
const baseDir = option('base', '');
const seconds = Number(option('seconds', '10'));
const PROGRAMS = [
  { name: 'skull_view', keys: [], target: 50 },
  { name: 'cube_keys', keys: ['ArrowUp'], target: 70.086 },
];

// Before the page runs: every timer's asked delay and its real one, in ms.
function logTimers() {
  const setTimer = window.setTimeout;
  window.timerLog = [];
  window.setTimeout = function (callback, ms, ...rest) {
    const asked = Number(ms) || 0;
    const at = performance.now();
    return setTimer.call(window, (...args) => {
      window.timerLog.push([asked, performance.now() - at]);
      return callback(...args);
    }, ms, ...rest);
  };
}

// Once the programs have loaded: each picture's time, and each wait's end
// where the page reports it (a page without that report leaves it empty).
function logPresentsAndWaits() {
  const target = Module.anaglyphPage;
  window.presentLog = [];
  window.waitLog = [];
  const present = target.present.bind(target);
  target.present = (...args) => {
    window.presentLog.push(performance.now());
    return present(...args);
  };
  if (target.waited) {
    const waited = target.waited.bind(target);
    target.waited = (lateMs, timers, turns) => {
      window.waitLog.push([lateMs, timers, turns]);
      return waited(lateMs, timers, turns);
    };
  }
}

function quantile(sorted, q) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
}

function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mean = sorted.reduce((s, v) => s + v, 0) / sorted.length;
  const f = (v) => v.toFixed(3);
  return `mean ${f(mean)} median ${f(quantile(sorted, 0.5))} p99 ${f(quantile(sorted, 0.99))} max ${f(sorted[sorted.length - 1])}`;
}

// The CPU time of the browser's processes (the page's renderer, and all of
// them), and the time the page's main thread spent in tasks, s.
async function cpuSeconds(browserSession, pageSession) {
  const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
  const sum = (list) => list.reduce((s, p) => s + p.cpuTime, 0);
  const { metrics } = await pageSession.send('Performance.getMetrics');
  const metric = (name) => metrics.find((m) => m.name === name).value;
  return {
    renderer: sum(processInfo.filter((p) => p.type === 'renderer')), all: sum(processInfo),
    tasks: metric('TaskDuration'),
  };
}

async function measure(browser, cdp, url, program) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const pageSession = await context.newCDPSession(page);
  await pageSession.send('Performance.enable');
  try {
    await page.addInitScript(logTimers);
    await page.addInitScript(installCanvasHash);
    await page.goto(url + 'index.html?program=' + program.name);
    await page.waitForFunction(() => window.anaglyphTiming && window.anaglyphTiming.presents > 5, null, { timeout: 60000 });
    for (const key of program.keys) await page.keyboard.press(key);
    // A turning cube changes its picture: it is shown, not just presented.
    const before = await page.evaluate(() => window.canvasHash());
    await page.waitForFunction((h) => window.canvasHash() !== h, before, { timeout: 60000 }).catch(() => {});
    await page.evaluate(logPresentsAndWaits);
    const cpu0 = await cpuSeconds(cdp, pageSession);
    const t0 = await page.evaluate(() => performance.now());
    await page.waitForTimeout(seconds * 1000);
    const cpu1 = await cpuSeconds(cdp, pageSession);
    const run = await page.evaluate(() => ({
      now: performance.now(), presents: window.presentLog, waits: window.waitLog, timers: window.timerLog,
      changed: window.canvasHash(),
    }));
    const wall = (run.now - t0) / 1000;
    return {
      moved: run.changed !== before, wall, presents: run.presents, waits: run.waits, timers: run.timers,
      cpu: Object.fromEntries(Object.keys(cpu0).map((k) => [k, (cpu1[k] - cpu0[k]) / wall])),
    };
  } finally {
    await context.close();
  }
}

function report(label, program, r) {
  const rate = r.presents.length / r.wall;
  const intervals = r.presents.slice(1).map((t, i) => t - r.presents[i]);
  console.log(`${label}: ${program.name} ${rate.toFixed(2)} pictures a second (target ${program.target}; ` +
    `${r.presents.length} in ${r.wall.toFixed(1)} s)${r.moved ? '' : ' THE PICTURE DID NOT CHANGE'}`);
  if (intervals.length) console.log(`  interval between pictures, ms: ${spread(intervals)}`);
  if (r.waits.length) {
    const late = r.waits.map(([lateMs]) => lateMs);
    const perWait = (k) => (r.waits.reduce((s, w) => s + w[k], 0) / r.waits.length).toFixed(2);
    console.log(`  waits: ${r.waits.length}, ended past the deadline, ms: ${spread(late)}; ` +
      `timers ${perWait(1)} and turns ${perWait(2)} a wait`);
  } else {
    console.log('  waits: not reported by this page');
  }
  const short = r.timers.filter(([asked]) => asked < 4);
  const long = r.timers.filter(([asked]) => asked >= 4);
  if (short.length) console.log(`  timers asked under 4 ms: ${short.length}, fired after, ms: ${spread(short.map(([, real]) => real))}`);
  if (long.length) console.log(`  timers asked 4 ms or more: ${long.length}, late past the ask, ms: ${spread(long.map(([asked, real]) => real - asked))}`);
  const share = (v) => (100 * v).toFixed(1) + ' %';
  console.log(`  CPU, share of a core: the page's main thread busy ${share(r.cpu.tasks)}, ` +
    `the renderer process ${share(r.cpu.renderer)}, all the browser's processes ${share(r.cpu.all)}`);
}

async function main() {
  const pages = [['this page', pageDir]];
  if (baseDir) pages.push(['base page', path.resolve(baseDir)]);
  const servers = [];
  const browser = await launch();
  try {
    for (const [, dir] of pages) servers.push(await serve(dir));
    const cdp = await browser.newBrowserCDPSession();
    for (const program of PROGRAMS) {
      for (let i = 0; i < pages.length; ++i) {
        report(pages[i][0], program, await measure(browser, cdp, servers[i].url, program));
      }
    }
  } finally {
    await browser.close();
    for (const { child } of servers) child.kill();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
