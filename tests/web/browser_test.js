// The web page in a real browser (Debian's chromium, driven by playwright-core):
// the deterministic mode gives the recorder's frames byte for byte, whatever
// the view the picture is shown through; the
// page's keyboard, Stop button and text screen work as in the window; the
// picture fills the page at 4:3 with sharp scaling, goes fullscreen, takes
// taps on a phone, leaves the browser its keys; a page that cannot load says
// why; and the page as an app (app_test.js).
//
//   node tests/web/browser_test.js --page build/web --recorder build/anaglyph_record
//                                  [--make-files build/packaging/make_files]
//                                  [--data data] [--shots DIR] [--only REGEXP]
// --only runs the tests whose names match (and the first, which lists the programs).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { ROOT, option, serve, launch, stopWhenLoadFails, installCanvasHash } = require('./harness');

const pageDir = path.resolve(option('page', path.join(ROOT, 'build', 'web')));
const recorderPath = path.resolve(option('recorder', path.join(ROOT, 'build', 'anaglyph_record')));
const dataDir = path.resolve(option('data', path.join(ROOT, 'data')));
const shotsDir = option('shots', '');
const only = new RegExp(option('only', ''));

const FRAME_BYTES = 64000 + 768;

// How long any wait for the page may take. The waits are for conditions, so a
// fast machine never waits this long; a slow or busy one (two cores, other
// suites beside) gets time enough, and a page that never gets there still
// fails instead of holding the suite.
const PATIENCE_MS = 60000;

// The recorder options each program is compared with; programs not listed
// here get the default. Keys that end a program, switch its modes or stop it
// are among them, so the exit status is compared too.
const CASES = {
  cube_keys: [
    { frames: 60, keys: '5:Up,12:Up,20:PageUp,28:Right,40:Space,45:Down' },
    { frames: 30, keys: '20:Escape' },
  ],
  cube_spin: [{ frames: 50 }, { frames: 30, keys: '25:Escape' }],
  star_wander: [
    { frames: 60, keys: '10:Space', seed: 5 },
    { frames: 40, keys: '30:Escape', seed: 2 },
  ],
  star_circle: [{ frames: 50, seed: 9 }, { frames: 40, keys: '12:CtrlBreak', seed: 4 }],
  point_wave: [{ frames: 50 }, { frames: 30, keys: '20:q' }],
  skull_view: [{ frames: 50, keys: '10:x,20:Y,30:z' }, { frames: 30, keys: '25:Escape' }],
  surface_spin: [{ frames: 50 }],
};
const DEFAULT_CASES = [{ frames: 40 }];

// The recorder's last frame and exit status, run where skull_view finds its point file.
function record(program, c) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'anaglyph-web-'));
  const raw = path.join(dir, 'frames.raw');
  const args = [program, '--frames', String(c.frames), '--seed', String(c.seed ?? 1), '--raw', raw];
  if (c.keys) args.push('--keys', c.keys);
  let status = 0;
  let stderr = '';
  try {
    execFileSync(recorderPath, args, { cwd: fs.existsSync(dataDir) ? dataDir : dir, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    if (typeof e.status !== 'number') throw e;
    status = e.status;
    stderr = String(e.stderr);
  }
  if (!fs.existsSync(raw)) throw new Error(`the recorder wrote no frames (status ${status}): ${stderr.trim()}`);
  const bytes = fs.readFileSync(raw);
  fs.rmSync(dir, { recursive: true, force: true });
  return { status, frame: bytes.subarray(bytes.length - FRAME_BYTES) };
}

function query(c, program) {
  const q = new URLSearchParams({ program, frames: String(c.frames), seed: String(c.seed ?? 1), dump: '1' });
  if (c.keys) q.set('keys', c.keys);
  return 'index.html?' + q.toString();
}

function describeDifference(a, b) {
  if (a.length !== b.length) return `lengths ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) {
      const where = i < 64000 ? `pixel (${i % 320}, ${Math.floor(i / 320)})` : `DAC byte ${i - 64000}`;
      return `first difference at ${where}: page ${a[i]}, recorder ${b[i]}`;
    }
  }
  return 'none';
}

// An 8-bit PNG, paletted or RGB as the recorder writes them, or RGBA as the
// icons are: its RGBA.
function decodePng(bytes) {
  let at = 8;
  let width = 0;
  let height = 0;
  let type = 0;
  let palette = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const name = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') [width, height, type] = [body.readUInt32BE(0), body.readUInt32BE(4), body[9]];
    if (name === 'PLTE') palette = body;
    if (name === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = require('zlib').inflateSync(Buffer.concat(data));
  const step = { 2: 3, 3: 1, 6: 4 }[type];
  const stride = width * step;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const a = x >= step ? rows[y * stride + x - step] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= step && y > 0 ? rows[(y - 1) * stride + x - step] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      rows[y * stride + x] = (raw[y * (stride + 1) + 1 + x] + predicted) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    if (type === 6) rgba.set(rows.subarray(4 * i, 4 * i + 4), 4 * i);
    else rgba.set([...(type === 3 ? palette.subarray(3 * rows[i], 3 * rows[i] + 3) : rows.subarray(3 * i, 3 * i + 3)), 255], 4 * i);
  }
  return { width, height, rgba };
}

// The last frame of the recorder's run through a view, as it writes it with
// --png --view: what the page should hand its canvas for that view.
function recordedView(program, c, view, swapEyes = false) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'anaglyph-view-'));
  const png = path.join(dir, 'view.png');
  const args = [program, '--frames', String(c.frames), '--seed', String(c.seed ?? 1), '--view', view, '--png', png];
  if (swapEyes) args.push('--swap-eyes');
  if (c.keys) args.push('--keys', c.keys);
  execFileSync(recorderPath, args, { cwd: fs.existsSync(dataDir) ? dataDir : dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const picture = decodePng(fs.readFileSync(png));
  fs.rmSync(dir, { recursive: true, force: true });
  return picture;
}

function fnv(bytes) {
  let h = 2166136261;
  for (let i = 0; i < bytes.length; ++i) h = Math.imul(h ^ bytes[i], 16777619);
  return h >>> 0;
}

// From now on the page keeps what it is handed to show: the last picture
// (window.lastPresent, its RGBA in base64) and every one's time and hash
// (window.presentLog). Once for each page loaded.
async function capturePresents(page) {
  await page.evaluate(() => {
    if (window.presentLog) return;
    const target = Module.anaglyphPage;
    const present = target.present.bind(target);
    window.presentLog = [];
    target.present = (rgba, width, height, ...shape) => {
      let h = 2166136261;
      for (let i = 0; i < rgba.length; ++i) h = Math.imul(h ^ rgba[i], 16777619);
      window.presentLog.push({ t: performance.now(), hash: h >>> 0, width });
      let binary = '';
      for (let i = 0; i < rgba.length; i += 0x8000) binary += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
      window.lastPresent = { width, height, data: btoa(binary) };
      return present(rgba, width, height, ...shape);
    };
  });
}

async function waitState(page, state) {
  await page.waitForFunction((s) => document.body.dataset.state === s, state);
}

// Waits until the page has shown n more pictures, or the program has ended:
// however slow the machine, the program has had its frames to read any key
// typed before (and to show what it did with it).
async function framesPass(page, n) {
  const from = await page.evaluate(() => window.anaglyphTiming.presents);
  await page.waitForFunction(([from, n]) =>
    window.anaglyphTiming.presents >= from + n || document.body.dataset.state !== 'running', [from, n]);
}

async function canvasHash(page) {
  return page.evaluate(() => window.canvasHash());
}

// The canvas's fingerprint once it shows something other than from; fails
// with what when that does not come.
async function changedHash(page, from, what) {
  const changed = await page.waitForFunction((from) => {
    const h = window.canvasHash();
    return h !== from && { h };
  }, from, { polling: 100 }).catch((e) => check(false, `${what} (${e.message.split('\n')[0]})`));
  return (await changed.jsonValue()).h;
}

// The screen's box on the page, in CSS pixels, and its canvas's own size.
async function screenBox(page) {
  return page.$eval('#screen', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height, deviceWidth: canvas.width, deviceHeight: canvas.height };
  });
}

// A checkerboard of white and black picture pixels, handed to the page as the
// programs hand it theirs.
async function showCheckerboard(page, width = 320) {
  await page.evaluate((width) => {
    const rgba = new Uint8Array(width * 200 * 4);
    for (let i = 0; i < width * 200; ++i) {
      const v = ((i % width) + Math.floor(i / width)) % 2 ? 0 : 255;
      rgba.set([v, v, v, 255], 4 * i);
    }
    Module.anaglyphPage.present(rgba, width, 200);
  }, width);
}

// The heights of the picture's rows and the widths of its columns as they
// are on the screen, in device pixels: from a screenshot, along the column and
// the row of the most contrast near the middle, each edge where the
// brightness crosses half way (between the two device pixels around it); the
// first and last edges, at the picture's border, are left out. With them, how
// many device pixels along each line are a mix of black and white.
async function pixelSizesOnScreen(page) {
  const box = await screenBox(page);
  const clip = { x: Math.floor(box.x) - 2, y: Math.floor(box.y) - 2, width: Math.ceil(box.width) + 4, height: Math.ceil(box.height) + 4 };
  const png = (await page.screenshot({ clip })).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const green = (x, y) => pixels[4 * (y * canvas.width + x) + 1];
    const spread = (line) => line.reduce((sum, v) => sum + Math.abs(v - 127.5), 0);
    const sharpest = (lines) => lines.reduce((a, b) => (spread(b) > spread(a) ? b : a));
    const nearMiddle = (n) => Array.from({ length: 12 }, (_, i) => Math.floor(n / 2) - 6 + i);
    const runs = (line) => {
      const edges = [];
      for (let i = 0; i + 1 < line.length; ++i) {
        const a = line[i] - 127.5;
        const b = line[i + 1] - 127.5;
        if (a * b < 0) edges.push(i + a / (a - b));
      }
      const inner = edges.slice(1, -1);
      const mixed = line.filter((v) => v > 8 && v < 247).length;
      return { sizes: inner.slice(1).map((edge, i) => edge - inner[i]), mixed };
    };
    const column = sharpest(nearMiddle(canvas.width).map((x) => Array.from({ length: canvas.height }, (_, y) => green(x, y))));
    const row = sharpest(nearMiddle(canvas.height).map((y) => Array.from({ length: canvas.width }, (_, x) => green(x, y))));
    return { rows: runs(column), columns: runs(row) };
  }, png);
}

// Each size within 0.4 device pixel of ideal (a nearest-neighbour scaling at
// a scale that is not whole gives sizes a whole pixel apart, each at least
// half a pixel off), and no more than one mixed device pixel at each edge
// (a linear scaling of the whole picture blurs each edge over several).
function checkSharp(line, ideal, expected, what) {
  const sizes = line.sizes;
  check(sizes.length >= expected - 4, `${sizes.length} ${what} measured, not about ${expected}`);
  const worst = Math.max(...sizes.map((s) => Math.abs(s - ideal)));
  check(worst <= 0.4, `${what}: ideal ${ideal.toFixed(3)} device px, found ${Math.min(...sizes).toFixed(3)} to ${Math.max(...sizes).toFixed(3)}`);
  check(line.mixed <= sizes.length + 4, `${what}: ${line.mixed} mixed device pixels at ${sizes.length + 1} edges`);
}

// The screen shows its picture at 4:3 (within 1 %; or a wider shape), its
// canvas exactly as large as the device pixels it covers.
async function checkShape(page, ratio, shape = 4 / 3) {
  const box = await screenBox(page);
  const aspect = box.width / box.height;
  check(Math.abs(aspect / shape - 1) <= 0.01, `the picture is ${box.width} x ${box.height}, not ${shape.toFixed(3)}:1`);
  check(Math.abs(box.width * ratio - box.deviceWidth) < 0.01 && Math.abs(box.height * ratio - box.deviceHeight) < 0.01,
    `the canvas holds ${box.deviceWidth} x ${box.deviceHeight} pixels for ${box.width} x ${box.height} CSS px at ratio ${ratio}`);
  return box;
}

async function activeId(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

async function state(page) {
  return page.evaluate(() => document.body.dataset.state);
}

// Whether the program moved its scene is told by the pictures it hands the
// page, never by the canvas: a new layout (the on-screen keys shown, a
// resize) draws the same picture anew at another size.

// The hash of the program's pictures over the next frames, all the same:
// the cube has not moved.
async function stillHash(page, what) {
  await capturePresents(page);
  const from = await page.evaluate(() => window.presentLog.length);
  await framesPass(page, 10);
  const hashes = await page.evaluate((from) => window.presentLog.slice(from).map((p) => p.hash), from);
  check(hashes.length > 0, `${what}: no pictures came`);
  check(hashes.every((h) => h === hashes[0]), what);
  return hashes[0];
}

// The program's pictures change from still and keep changing: the cube turns.
async function checkTurning(page, still, what) {
  await capturePresents(page);
  const from = await page.evaluate(() => window.presentLog.length);
  await page.waitForFunction(([from, still]) => {
    const log = window.presentLog.slice(from);
    const moved = log.findIndex((p) => p.hash !== still);
    return moved >= 0 && log.slice(moved + 1).some((p) => p.hash !== log[moved].hash);
  }, [from, still], { polling: 100 }).catch((e) => check(false, `${what} (${e.message.split('\n')[0]})`));
}

// Two of the browser's frames drawn: every layout and scroll that was coming
// has come, and its scroll events have been sent.
async function framesDrawn(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function startProgram(page, name) {
  const before = await page.evaluate(() => window.anaglyphTiming.presents);
  await page.selectOption('#program', name);
  await page.click('#start');
  await waitState(page, 'running');
  // A few frames in, so the scene is up.
  await page.waitForFunction((n) => window.anaglyphTiming.presents > n + 3, before);
}

async function shot(page, name) {
  if (!shotsDir) return;
  fs.mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: path.join(shotsDir, name) });
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function main() {
  const { child, url } = await serve(pageDir);
  const browser = await launch();
  const failures = [];
  let listing = true;
  // options: the page's (viewport and the like), and loadMayFail for a test
  // of a page that cannot start; any other test stops as soon as it cannot.
  const run = async (name, body, { loadMayFail = false, ...options } = {}) => {
    if (!listing && !only.test(name)) return;
    listing = false;
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, ...options });
    page.setDefaultTimeout(PATIENCE_MS);
    const loadError = loadMayFail ? () => null : await stopWhenLoadFails(page);
    await page.addInitScript(installCanvasHash);
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    try {
      await body(page);
      check(errors.length === 0, 'page errors: ' + errors.join('; '));
      console.log('ok    ' + name);
    } catch (e) {
      failures.push(name);
      const why = loadError() !== null ? 'the page could not start: ' + loadError() : e && e.message ? e.message : e;
      console.log('FAIL  ' + name + ': ' + why);
    } finally {
      await page.close();
    }
  };

  try {
    let programs = [];
    await run('the picker lists the programs with their keys', async (page) => {
      await page.goto(url);
      await waitState(page, 'ready');
      programs = await page.$$eval('#program option', (options) => options.map((o) => o.value));
      check(programs.length > 0, 'no programs in the picker');
      for (const name of programs) {
        await page.selectOption('#program', name);
        check((await page.textContent('#keys')).trim() !== '', name + ' shows no keys');
      }
    });

    for (const program of programs) {
      for (const c of CASES[program] || DEFAULT_CASES) {
        await run(`${program} on virtual time matches the recorder (${query(c, program)})`, async (page) => {
          const expected = record(program, c);
          await page.goto(url + query(c, program));
          await waitState(page, 'ended');
          const frame = Buffer.from(await page.textContent('#frame'), 'base64');
          const exit = (await page.textContent('#exit')).trim();
          check(frame.equals(expected.frame), 'frames differ: ' + describeDifference(frame, expected.frame));
          check(exit === String(expected.status), `exit ${exit}, recorder ${expected.status}`);
        });
      }
    }

    await run('a bad key list is reported, not run', async (page) => {
      await page.goto(url + 'index.html?program=' + programs[0] + '&frames=5&keys=5:Nope&dump=1');
      await waitState(page, 'ended');
      check((await page.textContent('#exit')).trim() === 'error', 'no error in #exit');
      check((await page.textContent('#error')).includes('Nope'), 'the message does not name the key');
    });

    await run('a deterministic run past a million frames is refused; a long one leaves the page answering, shows its progress and stops on Stop', async (page) => {
      for (const frames of ['2147483647', '1000001']) {
        await page.goto(url + `index.html?program=${programs[0]}&frames=${frames}&dump=1`);
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === 'error', `frames=${frames}: no error in #exit`);
        const error = await page.textContent('#error');
        check(error.includes('from 1 to 1000000') && error.includes(frames), `frames=${frames}: the page says "${error}"`);
      }
      // The browser's own polls see the progress move while the run goes on:
      // a run that held the page would show nothing until its end.
      await page.goto(url + `index.html?program=${programs[0]}&frames=1000000&dump=1`);
      await page.waitForFunction(() => !document.getElementById('progress').hidden && document.getElementById('progress').value > 0);
      const seen = await page.$eval('#progress', (bar) => [bar.value, bar.max]);
      check(seen[1] === 1000000, 'the progress is not out of the frames asked for: ' + seen);
      await page.waitForFunction((v) => document.getElementById('progress').value > v, seen[0]);
      check((await page.textContent('#status')).includes(`${programs[0]} on virtual time: frame `), 'the status does not say how far it is');
      await page.click('#stop');
      await waitState(page, 'ended');
      check((await page.textContent('#exit')).trim() === 'stopped', 'Stop did not end the run: ' + (await page.textContent('#exit')));
      check(/stopped after \d+ of 1000000 frames/.test(await page.textContent('#status')), 'the status: ' + (await page.textContent('#status')));
      check(await page.isHidden('#progress'), 'the progress is still shown');
    });

    if (programs.includes('cube_keys')) {
      await run('cube_keys turns after an arrow key', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'cube_keys');
        const still = await stillHash(page, 'the cube moved before any key');
        await page.keyboard.press('ArrowUp');
        await checkTurning(page, still, 'the cube does not turn');
        await page.keyboard.press('Escape');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '0', 'exit code not 0');
      });
    }

    if (programs.includes('star_circle')) {
      await run('star_circle quits on a typed letter, banner and exit code 0', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'star_circle');
        await page.keyboard.press('q');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '0', 'exit code not 0');
        check((await page.textContent('#text')).includes('Written in a fit of 3D experimentation in 1993.'), 'no banner');
      });
    }

    // Without a point file in the page, skull_view's runtime stop shows its report.
    if (programs.includes('skull_view') && !fs.existsSync(path.join(ROOT, 'data', 'skull.dot'))) {
      await run('skull_view without skull.dot: the runtime error report and exit code 2', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await page.selectOption('#program', 'skull_view');
        await page.click('#start');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '2', 'exit code not 2');
        check(/^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\./.test(await page.textContent('#text')), 'no report');
        check(await page.isVisible('#text'), 'the report is not shown');
      });
    }

    if (programs.includes('star_wander')) {
      await run('star_wander streams, Space is taken, Escape brings the banner and exit code 0', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'star_wander');
        await changedHash(page, await canvasHash(page), 'the stars do not move');
        await page.keyboard.press('Space');
        await framesPass(page, 20);
        await shot(page, 'star_wander.png');
        check(await page.isVisible('#screen'), 'the picture is gone after Space');
        await page.keyboard.press('Escape');
        await waitState(page, 'ended');
        await shot(page, 'star_wander_banner.png');
        check((await page.textContent('#exit')).trim() === '0', 'exit code not 0');
        check(await page.isVisible('#text'), 'the text screen is not shown');
        const text = await page.textContent('#text');
        check(text.startsWith('\u2584\u2584\u2584\u2584\u2584'), 'the banner does not start top-left');
        check(text.includes('Written in a fit of 3D experimentation in 1993.'), 'no banner');
        // The tag line in light cyan, the lens in light grey on red.
        const colours = await page.$$eval('#text span', (spans) => spans.map((s) => [s.className, s.textContent]));
        check(colours.some(([c, t]) => c === 'f11 b0' && t.includes('Written in a fit')), 'tag line not light cyan');
        const lens = colours.filter(([c]) => c.startsWith('f7 b4')).map(([, t]) => t).join('');
        check(lens.includes('\u2588   \u2588'), 'red lens not grey on red');
        // Whole glyphs: the font's whole height (an inline box of its tallest
        // and longest-tailed letters) fits inside a row, and the 25 rows
        // stack exactly, filling the screen but for less than a row.
        const rows = await page.evaluate(() => {
          const lines = Array.from(document.querySelectorAll('#text > div'));
          const probe = document.createElement('span');
          probe.style.display = 'inline';
          probe.textContent = '\u00c5gjpqy\u2588';
          lines[12].appendChild(probe);
          const box = (e) => e.getBoundingClientRect();
          const out = {
            count: lines.length,
            row: { top: box(lines[12]).top, bottom: box(lines[12]).bottom },
            font: { top: box(probe).top, bottom: box(probe).bottom },
            gaps: lines.slice(1).map((line, i) => box(line).top - box(lines[i]).bottom),
            height: box(lines[24]).bottom - box(lines[0]).top,
            screen: box(document.getElementById('display')).height,
          };
          probe.remove();
          return out;
        });
        check(rows.count === 25, `${rows.count} rows`);
        check(rows.font.top >= rows.row.top - 0.01 && rows.font.bottom <= rows.row.bottom + 0.01,
          `the font (${rows.font.top}..${rows.font.bottom}) overflows its row (${rows.row.top}..${rows.row.bottom})`);
        check(rows.gaps.every((g) => Math.abs(g) < 0.01), 'rows overlap or leave gaps: ' + rows.gaps.join(' '));
        check(rows.height <= rows.screen + 0.01 && rows.height > rows.screen - 25, `25 rows are ${rows.height} px tall on a ${rows.screen} px screen`);
      });

      await run('Stop acts as Ctrl-Break: exit code 255, no banner', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'star_wander');
        await page.click('#stop');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '255', 'exit code not 255');
        check(!(await page.textContent('#text')).includes('Written in a fit'), 'banner after a stop');
        // The page runs the next program after a stop.
        await startProgram(page, 'star_wander');
        await page.keyboard.press('Escape');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '0', 'second run: exit code not 0');
      });

      await run('a double-click on Start while star_wander runs: one new run, which takes its keys', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'star_wander');
        await page.dblclick('#start');
        await framesPass(page, 20);
        check((await state(page)) === 'running', 'no program runs after the double-click');
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.body.dataset.state !== 'running');
        check((await page.textContent('#exit')).trim() === '0', 'exit code not 0: ' + (await page.textContent('#status')));
      });
    }

    // The picture as large as the page allows, at 4:3, its rows and columns
    // even on the screen itself.
    const LAYOUTS = [
      { width: 1280, height: 900, ratio: 1, least: 900 },
      { width: 1000, height: 800, ratio: 1, least: 640 },
      { width: 1000, height: 800, ratio: 2, least: 640 },
      { width: 390, height: 844, ratio: 3, touch: true, least: 370 },
    ];
    for (const l of LAYOUTS) {
      await run(`at ${l.width} x ${l.height}, ratio ${l.ratio}${l.touch ? ', touch' : ''}: the picture at least ${l.least} px wide, 4:3, sharp`, async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await showCheckerboard(page);
        const box = await checkShape(page, l.ratio);
        check(box.width >= l.least, `the picture is ${box.width} px wide`);
        check(box.x >= 0 && box.x + box.width <= l.width && box.y + box.height <= l.height, 'the picture is not all in sight');
        const pageWidth = await page.evaluate(() => document.documentElement.scrollWidth);
        check(pageWidth <= l.width, `the page is ${pageWidth} px wide`);
        const sizes = await pixelSizesOnScreen(page);
        checkSharp(sizes.rows, box.deviceHeight / 200, 198, 'rows');
        checkSharp(sizes.columns, box.deviceWidth / 320, 318, 'columns');
      }, { viewport: { width: l.width, height: l.height }, deviceScaleFactor: l.ratio, hasTouch: !!l.touch, isMobile: !!l.touch });
    }

    await run('a 640 x 200 picture (two views side by side) is shown twice as wide, as sharp', async (page) => {
      await page.goto(url);
      await waitState(page, 'ready');
      await showCheckerboard(page, 640);
      const box = await checkShape(page, 1, 8 / 3);
      check(box.width >= 900, `the picture is ${box.width} px wide`);
      const sizes = await pixelSizesOnScreen(page);
      checkSharp(sizes.rows, box.deviceHeight / 200, 198, 'rows');
      checkSharp(sizes.columns, box.deviceWidth / 640, 638, 'columns');
    }, { viewport: { width: 1280, height: 900 } });

    await run('?view=parallel: the pair at 8:3, made from the frame, which dump=1 still gives exact; the picker shows every view, at its shape, with the eyes swapped too', async (page) => {
      const c = { frames: 30 };
      const expected = record('cube_spin', c);
      await page.goto(url + query(c, 'cube_spin') + '&view=parallel');
      await waitState(page, 'ended');
      const frame = Buffer.from(await page.textContent('#frame'), 'base64');
      check(frame.equals(expected.frame), 'the dump is not the frame as drawn: ' + describeDifference(frame, expected.frame));
      check((await page.$eval('#view', (s) => s.value)) === 'parallel', 'the picker does not show parallel');
      await checkShape(page, 1, 8 / 3);
      await capturePresents(page);
      // The views the recorder has too (the page's own, cardboard, is tried on its own).
      const views = await page.$$eval('#view option:not([data-page-view])', (options) => options.map((o) => o.value));
      for (const name of ['red-cyan-dubois', 'amber-blue', 'green-magenta', 'side-by-side', 'top-bottom', 'rows']) {
        check(views.includes(name), `the picker has no ${name}: ${views.join(', ')}`);
      }
      // Each at its shape: the pairs and side-by-side 8:3, top-bottom's two pictures 2:3, the rest 4:3.
      const shapes = { parallel: 8 / 3, cross: 8 / 3, 'side-by-side': 8 / 3, 'top-bottom': 2 / 3 };
      for (const swapEyes of [false, true]) {
        if (swapEyes) await page.check('#swap-eyes');
        for (const view of views.filter((v) => v !== 'wiggle')) {
          await page.selectOption('#view', view);
          const shown = await page.evaluate(() => window.lastPresent);
          // The anaglyph's eyes are its colours: as drawn, swapped or not (the recorder refuses to).
          const want = recordedView('cube_spin', c, view, swapEyes && view !== 'anaglyph');
          const what = `${view}${swapEyes ? ', eyes swapped' : ''}`;
          check(shown && shown.width === want.width && shown.height === want.height, `${what}: handed ${shown && shown.width} x ${shown && shown.height}`);
          const got = Buffer.from(shown.data, 'base64');
          const differs = got.findIndex((v, i) => v !== want.rgba[i]);
          check(differs < 0, `${what}: first difference at picture pixel ${Math.floor(differs / 4) % want.width}, ${Math.floor(differs / 4 / want.width)}`);
          await checkShape(page, 1, shapes[view] ?? 4 / 3);
          const address = new URL(page.url()).searchParams;
          check(address.get('view') === (view === 'anaglyph' ? null : view), `the address says view=${address.get('view')} for ${what}`);
          check(address.get('swap-eyes') === (swapEyes ? '1' : null), `the address says swap-eyes=${address.get('swap-eyes')} for ${what}`);
          const about = await page.textContent('#view-about');
          check(about.includes('cannot be swapped') === (swapEyes && view === 'anaglyph'), `${what}: the note says: ${about}`);
        }
      }
    }, { viewport: { width: 1280, height: 900 } });

    await run('?view=bogus says so beside the picker and shows the anaglyph', async (page) => {
      await page.goto(url + 'index.html?program=' + programs[0] + '&frames=5&dump=1&view=bogus');
      await waitState(page, 'ended');
      const about = await page.textContent('#view-about');
      check(about.includes('unknown view "bogus"') && about.includes('parallel'), 'the note says: ' + about);
      check((await page.$eval('#view', (s) => s.value)) === 'anaglyph', 'the picker does not show anaglyph');
    });

    // The picker while a program runs: the view changes at once, as with
    // Ctrl+F6, and the run ends as always, by its own key or by Stop; then
    // Start and Stop work again.
    for (const end of [{ by: 'Escape', exit: '0' }, { by: 'Stop', exit: '255' }]) {
      await run(`the view picker and the eyes' box during a run change the view at once; ${end.by} then ends the run as always`, async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'cube_spin');
        await capturePresents(page);
        for (const [view, width] of [['parallel', 640], ['left', 320]]) {
          await page.selectOption('#view', view);
          check((await page.evaluate(() => window.lastPresent.width)) === width, `picking ${view} did not show it at once`);
          await framesPass(page, 3);
          check((await page.evaluate(() => window.presentLog.at(-1).width)) === width, `the frames after ${view} are not shown through it`);
        }
        // The eyes' box the same way: the left view shows the right eye's picture at once.
        const before = await page.evaluate(() => window.presentLog.length);
        await page.check('#swap-eyes');
        check((await page.evaluate(() => window.presentLog.length)) > before, 'swapping the eyes did not show the picture again at once');
        await framesPass(page, 3);
        // Told when the run hands the page its end, so that a page that
        // misses it fails at once rather than waiting for ever.
        await page.evaluate(() => {
          const target = Module.anaglyphPage;
          const finished = target.finished.bind(target);
          target.finished = (...args) => {
            window.runEnded = true;
            return finished(...args);
          };
        });
        if (end.by === 'Escape') {
          await page.click('#display');
          await page.keyboard.press('Escape');
        } else {
          await page.click('#stop');
        }
        await page.waitForFunction(() => window.runEnded);
        await framesDrawn(page);
        const status = await page.textContent('#status');
        check(status === `cube_spin ended with exit code ${end.exit}`, `the status says "${status}"`);
        check((await page.textContent('#exit')).trim() === end.exit, `exit code not ${end.exit}`);
        if (end.by === 'Escape') check((await page.textContent('#text')).includes('Written in a fit'), 'no banner');
        await startProgram(page, 'cube_spin');
        await page.click('#stop');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '255', 'Start and Stop after the run: exit code not 255');
      });
    }

    if (programs.includes('cube_keys') && programs.includes('point_wave')) {
      await run('wiggle: the two eyes in turn, 125 ms each, on a still frame and between frames; Ctrl+F6 steps the view and Ctrl+F7 swaps the eyes, never reaching the program', async (page) => {
        // The cube stands still until a key turns it.
        const eyes = new Set(['left', 'right'].map((eye) => fnv(recordedView('cube_keys', { frames: 10 }, eye).rgba)));
        await page.goto(url + 'index.html?view=wiggle');
        await waitState(page, 'ready');
        await capturePresents(page);
        await startProgram(page, 'cube_keys');
        // The program shows its still cube at every retrace; the eye changes
        // by the clock. Nine turns, however long a busy machine takes for them.
        const from = await page.evaluate(() => window.presentLog.length);
        await page.waitForFunction((from) => {
          const log = window.presentLog.slice(from);
          return log.filter((p, i) => i > 0 && p.hash !== log[i - 1].hash).length >= 9;
        }, from, { polling: 100 }).catch(() => check(false, 'the eyes do not take turns'));
        const log = await page.evaluate((from) => window.presentLog.slice(from), from);
        check(log.every((p) => eyes.has(p.hash)), 'a picture that is neither eye of the still cube');
        const turns = log.filter((p, i) => i > 0 && p.hash !== log[i - 1].hash);
        const gaps = turns.slice(1).map((p, i) => p.t - turns[i].t).sort((a, b) => a - b);
        const median = gaps[Math.floor(gaps.length / 2)];
        check(median > 100 && median < 160, `turns ${median.toFixed(0)} ms apart, not 125`);
        await page.keyboard.press('Escape');
        await waitState(page, 'ended');

        // Ten frames a second: the eye still changes every 125 ms, between
        // frames too, so some second holds 14 pictures or more (the frames'
        // 10 and most of the wiggle's 8), as the frames alone never do.
        await startProgram(page, 'cube_spin');
        const spinFrom = await page.evaluate(() => window.presentLog.length);
        await page.waitForFunction((from) => {
          const times = window.presentLog.slice(from).map((p) => p.t);
          return times.some((t, i) => i + 13 < times.length && times[i + 13] - t < 1000);
        }, spinFrom, { polling: 100 }).catch(() => check(false, 'never 14 pictures in a second: the wiggle waits for the frames'));
        await page.keyboard.press('Escape');
        await waitState(page, 'ended');

        // point_wave ends at any key that reaches it.
        await startProgram(page, 'point_wave');
        const viewBecomes = (name, what) =>
          page.waitForFunction((n) => document.getElementById('view').value === n, name)
            .catch(() => check(false, what));
        await page.keyboard.press('Control+F6');
        await viewBecomes('side-by-side', 'Ctrl+F6 after wiggle did not show side-by-side');
        await page.keyboard.press('Control+F6');
        await viewBecomes('top-bottom', 'Ctrl+F6 after side-by-side did not show top-bottom');
        await page.keyboard.press('Control+Shift+F6');
        await page.keyboard.press('Control+Shift+F6');
        await viewBecomes('wiggle', 'Ctrl+Shift+F6 twice did not step back to wiggle');
        await page.keyboard.press('Control+F7');
        await page.waitForFunction(() => document.getElementById('swap-eyes').checked)
          .catch(() => check(false, 'Ctrl+F7 did not swap the eyes'));
        await framesPass(page, 10);
        check(new URL(page.url()).searchParams.get('view') === 'wiggle', 'the address does not follow');
        check(new URL(page.url()).searchParams.get('swap-eyes') === '1', 'the address does not say the eyes are swapped');
        check((await state(page)) === 'running', 'a view key reached point_wave, which ended');
        await page.keyboard.press('q');
        await waitState(page, 'ended');
      });
    }

    await run('the picture follows a resize and a change of the device pixel ratio', async (page) => {
      await page.goto(url);
      await waitState(page, 'ready');
      const large = await checkShape(page, 1);
      // Chromium's emulation re-evaluates the page's media queries only with a
      // change of size, so the ratio changes with one.
      const cdp = await page.context().newCDPSession(page);
      const emulate = (width, height, deviceScaleFactor) =>
        cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: false });
      await emulate(1000, 800, 1);
      await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width !== w, large.width);
      const small = await checkShape(page, 1);
      check(small.width < large.width && small.width >= 640, `${large.width} px wide, then ${small.width}`);
      await emulate(1100, 850, 2);
      await page.waitForFunction(() => devicePixelRatio === 2 && document.getElementById('screen').width > 1100);
      await checkShape(page, 2);
    }, { viewport: { width: 1280, height: 900 } });

    // cube_spin quits on Escape, so an Escape it should not get shows.
    await run('#fullscreen shows the picture alone at 4:3; a double-click leaves and comes back; Escape there only leaves', async (page) => {
      await page.goto(url);
      await waitState(page, 'ready');
      await startProgram(page, 'cube_spin');
      const before = await screenBox(page);
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'));
      await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width !== w, before.width);
      const full = await checkShape(page, 1);
      const view = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
      check(Math.abs(full.height - view.height) <= 1 && Math.abs(full.x + full.width / 2 - view.width / 2) <= 1,
        `fullscreen: ${full.width} x ${full.height} at ${full.x}, ${full.y} on ${view.width} x ${view.height}`);
      check(await page.isVisible('#fullscreen-note'), 'no word on leaving fullscreen');
      check((await page.textContent('#fullscreen-note')).includes('Escape'), 'the note does not name Escape');
      check((await activeId(page)) === 'display', 'the picture does not have the focus in fullscreen');
      await page.dblclick('#display');
      await page.waitForFunction(() => !document.fullscreenElement);
      await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width === w, before.width);
      await page.dblclick('#display');
      await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'));
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.fullscreenElement);
      await framesPass(page, 5);
      check((await state(page)) === 'running', 'Escape in fullscreen reached the program');
      await page.keyboard.press('Escape');
      await waitState(page, 'ended');
      check((await page.textContent('#exit')).trim() === '0', 'exit code not 0');
    });

    // A parallel pair can be free-viewed as it opens: its halves' centres at
    // most 6.5 cm apart at 96 CSS px to the inch; the size control makes it
    // larger or smaller, keeps the choice, and cross opens as large as fits.
    await run('?view=parallel at 1280 x 900: the halves at most 65 mm apart, at 8:3; the size control changes it and keeps it', async (page) => {
      const mmApart = (box) => box.width / 2 / 96 * 25.4;
      const setSize = async (mm) => {
        await page.$eval('#pair-size', (input, mm) => {
          input.value = String(mm === 'max' ? input.max : mm);
          input.dispatchEvent(new Event('input'));
        }, mm);
        return checkShape(page, 1, 8 / 3);
      };
      await page.goto(url + 'index.html?program=cube_spin&view=parallel');
      await waitState(page, 'running');
      check(await page.isVisible('#pair-size'), 'no size control for the pair');
      let box = await checkShape(page, 1, 8 / 3);
      check(mmApart(box) <= 65 && mmApart(box) > 63, `the halves' centres ${mmApart(box).toFixed(1)} mm apart`);
      box = await setSize('max');
      check(box.width >= 900, `at the control's top the pair is ${box.width} px wide`);
      check((await page.textContent('#pair-size-value')).includes('as large as fits'), 'the control does not say it fits');
      box = await setSize(50);
      check(Math.abs(mmApart(box) - 50) < 0.3, `asked 50 mm, the centres are ${mmApart(box).toFixed(1)} mm apart`);
      check((await page.textContent('#pair-size-value')).includes('5.0 cm'), 'the control does not say 5.0 cm');
      await page.reload();
      await waitState(page, 'running');
      box = await checkShape(page, 1, 8 / 3);
      check(Math.abs(mmApart(box) - 50) < 0.3, `after a reload the centres are ${mmApart(box).toFixed(1)} mm apart, not 50`);
      await page.selectOption('#view', 'cross');
      box = await checkShape(page, 1, 8 / 3);
      check(box.width >= 900, `cross opens ${box.width} px wide, not as large as fits`);
      await page.selectOption('#view', 'anaglyph');
      await checkShape(page, 1);
      check(!(await page.isVisible('#pair-size')), 'a size control for one picture');
    }, { viewport: { width: 1280, height: 900 } });

    if (programs.includes('cube_keys')) {
      // Every on-screen key in sight, none over the picture, which is all in sight too.
      const checkKeysBesidePicture = async (page, within) => {
        const picture = await screenBox(page);
        check(picture.x >= 0 && picture.y >= 0 && picture.x + picture.width <= within.width + 0.01 &&
          picture.y + picture.height <= within.height + 0.01, `the picture at ${picture.x}, ${picture.y} is not all in sight`);
        const found = await page.evaluate(() => {
          const screen = document.getElementById('screen').getBoundingClientRect();
          return Array.from(document.querySelectorAll('button[data-key]'), (b) => {
            const r = b.getBoundingClientRect();
            const over = r.right > screen.left && r.left < screen.right && r.bottom > screen.top && r.top < screen.bottom;
            const onTop = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === b;
            return { key: b.dataset.key, over, onTop, box: [r.x, r.y, r.right, r.bottom], inside: b.closest(':fullscreen') !== null };
          });
        });
        check(found.length === 9, `${found.length} on-screen keys`);
        for (const k of found) {
          check(!k.over, `${k.key} covers the picture`);
          check(k.onTop && k.box[0] >= 0 && k.box[1] >= 0 && k.box[2] <= within.width && k.box[3] <= within.height, `${k.key} is out of sight`);
        }
        return found;
      };
      const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
      const sideways = { ...phone, viewport: { width: 844, height: 390 } };

      await run('on a phone #fullscreen holds the picture and its keys, with words for touch; a double-tap leaves', async (page) => {
        await page.goto(url + 'index.html?program=cube_keys');
        await waitState(page, 'running');
        await page.tap('#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement);
        await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().top === 0 ||
          document.getElementById('screen').getBoundingClientRect().width >= 389);
        const keys = await checkKeysBesidePicture(page, phone.viewport);
        check(keys.every((k) => k.inside), 'on-screen keys outside the fullscreen element');
        const box = await checkShape(page, 3);
        check(box.width >= 389, `the picture is ${box.width} px wide in fullscreen`);
        const note = await page.innerText('#fullscreen-note');
        check(note.includes('Double-tap') && !note.includes('Escape'), `the note says "${note}"`);
        const still = await stillHash(page, 'the cube moved before any key');
        await page.tap('button[data-key="Right"]');
        await checkTurning(page, still, 'a tap on Right in fullscreen does not turn the cube');
        await page.tap('#display');
        await page.tap('#display');
        await page.waitForFunction(() => !document.fullscreenElement);
        check((await state(page)) === 'running', 'the double-tap reached the program');
      }, phone);

      await run('on a phone held sideways (844 x 390) the picture takes the height, its keys beside it; and in fullscreen', async (page) => {
        await page.goto(url + 'index.html?program=cube_keys');
        await waitState(page, 'running');
        let box = await checkShape(page, 3);
        check(box.height >= 234, `the picture is ${box.width} x ${box.height}`);
        await checkKeysBesidePicture(page, sideways.viewport);
        await page.tap('#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement);
        await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().height >= 389);
        box = await checkShape(page, 3);
        await checkKeysBesidePicture(page, sideways.viewport);
      }, sideways);

      await run('on a desktop the on-screen keys, once Tab shows them, sit under the picture, not over it', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'cube_keys');
        const before = await checkShape(page, 1);
        // Where the picture is at each scroll: a scroll that takes its top
        // away shows even when the layout puts it back a frame later.
        await page.evaluate(() => {
          window.scrolledPicture = [];
          window.addEventListener('scroll', () => {
            const r = document.getElementById('screen').getBoundingClientRect();
            window.scrolledPicture.push({ y: scrollY, top: r.top, bottom: r.bottom });
          });
        });
        await page.keyboard.press('Tab');
        await page.waitForFunction(() => document.activeElement.closest('#pad') !== null);
        await framesDrawn(page);
        for (const s of await page.evaluate(() => window.scrolledPicture)) {
          check(s.top >= 0 && s.bottom <= 720, `scrolled to ${s.y}, the picture at ${s.top}..${s.bottom} is not all in sight`);
        }
        check((await page.evaluate(() => scrollY)) === 0, 'the page scrolled, with room for the picture and its keys');
        await checkKeysBesidePicture(page, { width: 1280, height: 720 });
        const after = await checkShape(page, 1);
        check(after.width >= 640, `the picture shrank to ${after.width} px for the keys`);
        await page.keyboard.press('Shift+Tab');
        await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width === w, before.width);
      });
    }

    if (programs.includes('cube_keys')) {
      await run('on a phone (390 x 844, touch) cube_keys shows its keys; a tap on Right turns the cube', async (page) => {
        await page.goto(url + 'index.html?program=cube_keys');
        await waitState(page, 'running');
        await page.waitForFunction(() => window.anaglyphTiming.presents > 3);
        for (const key of ['Left', 'Right', 'Up', 'Down', 'PageUp', 'PageDown', 'End', 'Space', 'Escape']) {
          const box = await page.locator(`button[data-key="${key}"]`).boundingBox();
          check(box && box.width >= 40 && box.height >= 40, `no button for ${key} large enough to tap`);
          check(box.x >= 0 && box.x + box.width <= 390 && box.y + box.height <= 844, `${key} is out of sight`);
          const onTop = await page.evaluate(({ key, x, y }) => document.elementFromPoint(x, y) === document.querySelector(`button[data-key="${key}"]`),
            { key, x: box.x + box.width / 2, y: box.y + box.height / 2 });
          check(onTop, `${key} is hidden`);
        }
        const still = await stillHash(page, 'the cube moved before any key');
        await page.tap('button[data-key="Right"]');
        await checkTurning(page, still, 'the cube does not turn');
        await page.tap('button[data-key="Escape"]');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '0', 'exit code not 0');
      }, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });

      await run('on a desktop the on-screen keys are one Tab from the picture; Enter on one sends its key', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'cube_keys');
        const still = await stillHash(page, 'the cube moved before any key');
        await page.keyboard.press('Tab');
        check(await page.evaluate(() => document.activeElement.dataset.key === 'Left'), 'Tab did not reach the on-screen keys');
        await page.keyboard.press('ArrowRight');
        check(await page.evaluate(() => document.activeElement.dataset.key === 'Right'), 'the arrow keys do not move among them');
        check(await page.isVisible('button[data-key="Right"]'), 'the focused key is not shown');
        check((await stillHash(page, 'an arrow key pressed on the on-screen keys turned the cube')) === still,
          'an arrow key pressed on the on-screen keys reached the program');
        await page.keyboard.press('Enter');
        await checkTurning(page, still, 'Enter on Right does not turn the cube');
      });
    }

    // A label as one reads it: the key it names.
    const LABELLED = { '\u2190': 'ArrowLeft', '\u2192': 'ArrowRight', '\u2191': 'ArrowUp', '\u2193': 'ArrowDown',
      PgUp: 'PageUp', PgDn: 'PageDown', End: 'End', Space: 'Space', Esc: 'Escape' };
    await run('each on-screen key sends the key on its label', async (page) => {
      await page.goto(url);
      await waitState(page, 'ready');
      await page.evaluate(() => {
        const target = Module.anaglyphPage;
        const nextKey = target.nextKey.bind(target);
        window.keysRead = [];
        target.nextKey = () => {
          const key = nextKey();
          if (key) window.keysRead.push(key.code);
          return key;
        };
      });
      for (const program of programs) {
        await page.selectOption('#program', program);
        const labels = await page.$$eval('#pad button', (buttons) => buttons.map((b) => b.textContent));
        check(labels.length > 0, `${program} has no on-screen keys`);
        for (const [i, label] of labels.entries()) {
          // Anew for each program, and after a key that ended it.
          if (i === 0 || (await state(page)) !== 'running') await startProgram(page, program);
          const from = await page.evaluate(() => window.keysRead.length);
          await page.tap(`#pad button >> nth=${i}`);
          await page.waitForFunction((from) => window.keysRead.length > from, from)
            .catch(() => check(false, `${program}: the key labelled "${label}" sends nothing`));
          const sent = await page.evaluate((from) => window.keysRead.slice(from), from);
          const named = LABELLED[label] || (/^[A-Z]$/.test(label) ? 'Key' + label : label);
          check(sent.join() === named, `${program}: the key labelled "${label}" sends ${sent.join(', ')}, not ${named}`);
          await framesPass(page, 2);  // the program has read it, and ended if it ends on it
        }
      }
    }, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });

    if (programs.includes('star_circle')) {
      // star_circle quits on any key it gets, so a key it should not get shows.
      await run('keys go to the program only while the picture has the focus; Tab and the browser\'s keys stay the browser\'s', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'star_circle');
        check((await activeId(page)) === 'display', 'Start does not give the picture the focus');
        const ring = await page.$eval('#display', (e) => getComputedStyle(e).boxShadow + ' ' + getComputedStyle(e).outlineStyle);
        check(ring !== 'none none', 'no focus ring on the picture');
        // The test stops the browser acting on them, after the page has seen them.
        await page.evaluate(() => {
          window.seen = [];
          window.addEventListener('keydown', (e) => {
            window.seen.push(e.code + (e.defaultPrevented ? ' taken' : ''));
            e.preventDefault();
          });
        });
        for (const combo of ['Control+KeyR', 'Control+KeyL', 'Control+KeyT', 'Control+KeyW', 'Control+Shift+KeyT', 'F5', 'Alt+ArrowLeft']) {
          await page.keyboard.press(combo);
        }
        const seen = await page.evaluate(() => window.seen);
        check(seen.every((key) => !key.endsWith('taken')), 'the page took a browser key: ' + seen.join(', '));
        await framesPass(page, 5);
        check((await state(page)) === 'running', 'a browser key reached the program');

        await page.click('#scene');
        check(await page.isVisible('#hint'), 'no "click the picture to type" while the picture lacks the focus');
        check((await page.textContent('#hint')).includes('click the picture to type'.replace('c', 'C')), 'the hint says something else');
        await page.keyboard.press('q');
        await framesPass(page, 5);
        check((await state(page)) === 'running', 'a key typed outside the picture reached the program');
      });

      await run('Tab from the picture reaches Stop, typing nothing; Enter there stops the program', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'star_circle');
        await page.click('#display');
        check(!(await page.isVisible('#hint')), 'the hint stays while the picture has the focus');
        for (let i = 0; i < 8 && (await activeId(page)) !== 'stop'; ++i) await page.keyboard.press('Tab');
        check((await activeId(page)) === 'stop', 'Tab does not reach Stop');
        await framesPass(page, 5);
        check((await state(page)) === 'running', 'Tab reached the program');
        await page.keyboard.press('Enter');
        await waitState(page, 'ended');
        check((await page.textContent('#exit')).trim() === '255', 'exit code not 255');
        check((await activeId(page)) === 'start', 'the focus is lost after Stop');
      });
    }

    await require('./app_test')({
      run, url, pageDir, check, waitState, capturePresents, framesPass, framesDrawn, stillHash, checkTurning,
      recordedView, decodePng, screenBox, startProgram,
    });

    // Opened as a file, from the build tree or as an installed copy (in a
    // PREFIX/share/anaglyph13/web of its own, with a space in its name).
    const installedRoot = fs.mkdtempSync(path.join(os.tmpdir(), 'anaglyph-installed '));
    const installed = path.join(installedRoot, 'share', 'anaglyph13', 'web');
    fs.cpSync(pageDir, installed, { recursive: true });
    const fromDisk = [
      { where: 'in the build tree', dir: pageDir, says: './run web' },
      { where: 'installed', dir: installed, says: `python3 -m http.server -b 127.0.0.1 -d '${installed}/' 8000`, not: './run web' },
    ];
    try {
      for (const { where, dir, says, not } of fromDisk) {
        await run(`opened as a file ${where} the page says why and how to serve it within 3 s`, async (page) => {
          // The time is the page's own, from the start of its loading: a busy
          // machine's slow start of a browser tab is not the page's.
          await page.addInitScript(() => {
            new MutationObserver(() => {
              if (document.body.dataset.state === 'failed' && window.failedAt === undefined) window.failedAt = performance.now();
            }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
          });
          await page.goto('file://' + path.join(dir, 'index.html'));
          await waitState(page, 'failed');
          const failedAt = await page.evaluate(() => window.failedAt);
          check(failedAt <= 3000, `the page said it ${failedAt === undefined ? 'without changing its state' : `after ${Math.round(failedAt)} ms`}`);
          const notice = await page.textContent('#notice');
          check(notice.includes(says), `the screen does not say ${says}: ${notice}`);
          check(!not || !notice.includes(not), `the screen says ${not}: ${notice}`);
          check(await page.isVisible('#notice'), 'the message is not on the screen');
        }, { loadMayFail: true });
      }
    } finally {
      fs.rmSync(installedRoot, { recursive: true, force: true });
    }

    // A failed load names what failed and why.
    const BROKEN = [
      { file: 'anaglyph.wasm', answer: { status: 404 }, reason: 'HTTP 404' },
      { file: 'anaglyph.wasm', answer: { status: 200, contentType: 'application/wasm', body: 'not a module' }, reason: 'CompileError' },
      { file: 'anaglyph.js', answer: { status: 404 }, reason: 'anaglyph.js did not load (HTTP 404' },
    ];
    for (const b of BROKEN) {
      await run(`${b.file} answered with ${b.answer.status}${b.answer.body ? ' and no module' : ''}: the page says so`, async (page) => {
        await page.route('**/' + b.file, (route) => route.fulfill(b.answer));
        await page.goto(url);
        await waitState(page, 'failed');
        const error = await page.textContent('#error');
        check(error.includes(b.reason), `the page says "${error}"`);
        check((await page.textContent('#notice')) === error, 'the screen does not say it');
        check(await page.isDisabled('#fullscreen'), 'Fullscreen is offered with nothing to show');
      }, { loadMayFail: true });
    }

    await run('a load that stalls says so after 10 s', async (page) => {
      await page.clock.install();
      await page.route('**/anaglyph.wasm', () => {});  // never answered
      await page.goto(url);
      await page.clock.runFor(11000);
      check((await page.textContent('#notice')).includes('Still loading after 10 s'), 'no word of the stalled load');
      check(await page.isVisible('#notice'), 'the word is not on the screen');
    });
  } finally {
    await browser.close();
    child.removeAllListeners('exit');
    child.kill();
  }
  if (failures.length) {
    console.log(`${failures.length} browser test(s) failed`);
    process.exit(1);
  }
  console.log('all browser tests passed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
