// The web page in a real browser (Debian's chromium, driven by playwright-core):
// the deterministic mode gives the recorder's frames byte for byte, and the
// page's keyboard, Stop button and text screen work as in the window.
//
//   node tests/web/browser_test.js --page build/web --recorder build/anaglyph_record
//                                  [--data data] [--shots DIR]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { ROOT, option, serve, launch } = require('./harness');

const pageDir = path.resolve(option('page', path.join(ROOT, 'build', 'web')));
const recorderPath = path.resolve(option('recorder', path.join(ROOT, 'build', 'anaglyph_record')));
const dataDir = path.resolve(option('data', path.join(ROOT, 'data')));
const shotsDir = option('shots', '');

const FRAME_BYTES = 64000 + 768;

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

async function waitState(page, state, timeout = 20000) {
  await page.waitForFunction((s) => document.body.dataset.state === s, state, { timeout });
}

// A fingerprint of what the canvas shows now.
async function canvasHash(page) {
  return page.evaluate(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
    let h = 2166136261;
    for (let i = 0; i < data.length; ++i) h = Math.imul(h ^ data[i], 16777619);
    return h >>> 0;
  });
}

async function startProgram(page, name) {
  const before = await page.evaluate(() => window.anaglyphTiming.presents);
  await page.selectOption('#program', name);
  await page.click('#start');
  await waitState(page, 'running');
  // A few frames in, so the scene is up.
  await page.waitForFunction((n) => window.anaglyphTiming.presents > n + 3, before, { timeout: 20000 });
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
  const run = async (name, body) => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    try {
      await body(page);
      check(errors.length === 0, 'page errors: ' + errors.join('; '));
      console.log('ok    ' + name);
    } catch (e) {
      failures.push(name);
      console.log('FAIL  ' + name + ': ' + (e && e.message ? e.message : e));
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
          await waitState(page, 'ended', 60000);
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

    if (programs.includes('cube_keys')) {
      await run('cube_keys turns after an arrow key', async (page) => {
        await page.goto(url);
        await waitState(page, 'ready');
        await startProgram(page, 'cube_keys');
        const still = await canvasHash(page);
        await page.waitForTimeout(300);
        check((await canvasHash(page)) === still, 'the cube moved before any key');
        await page.keyboard.press('ArrowUp');
        await page.waitForTimeout(300);
        const turning = await canvasHash(page);
        await page.waitForTimeout(300);
        check(turning !== still && (await canvasHash(page)) !== turning, 'the cube does not turn');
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
        const first = await canvasHash(page);
        await page.waitForTimeout(400);
        check((await canvasHash(page)) !== first, 'the stars do not move');
        await page.keyboard.press('Space');
        await page.waitForTimeout(600);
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
        check(colours.some(([c, t]) => c === 'f7 b4' && t === '\u2588   \u2588'), 'red lens not grey on red');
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
    }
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
