// What the browser tests and the measurement share: the page's server on a
// free loopback port, and Debian's chromium with its caches in the build tree.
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

// web/serve.js on port 0; resolves once it prints its address, and fails
// if that takes longer than a minute.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(ROOT, 'web', 'serve.js'), dir, '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error('the server did not start within a minute'));
    }, 60000);
    child.once('error', reject);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error('the server exited with ' + code));
    });
    child.stdout.once('data', (chunk) => {
      clearTimeout(timer);
      child.removeAllListeners('exit');
      resolve({ child, url: String(chunk).trim() });
    });
  });
}

// The system's chromium, never a downloaded one; what it would cache under
// the home directory (shader caches and the like) goes to build-web/ instead.
// WebGL (the headset's drawing) on the CPU, as a machine without a graphics
// card has it.
function browserOptions() {
  const home = path.join(ROOT, 'build-web', 'browser-home');
  fs.mkdirSync(home, { recursive: true });
  return {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu-shader-disk-cache', '--enable-unsafe-swiftshader'],
    env: {
      ...process.env,
      XDG_CACHE_HOME: path.join(home, 'cache'),
      XDG_CONFIG_HOME: path.join(home, 'config'),
      MESA_SHADER_CACHE_DISABLE: 'true',
    },
  };
}

function launch() {
  return chromium.launch(browserOptions());
}

// A browser with a profile of its own in dir, as a person's is: a page can
// be installed from it, as from no fresh context.
function launchWithProfile(dir) {
  return chromium.launchPersistentContext(dir, browserOptions());
}

// Ends every wait on the page at once when the page says it could not start
// (its state "failed"): the page is closed. Gives a function that returns the
// page's own reason then (null before), for the report in place of a timeout.
async function stopWhenLoadFails(page) {
  let reason = null;
  await page.exposeFunction('anaglyphTestLoadFailed', (why) => {
    if (reason !== null) return;
    reason = why || 'no reason given';
    page.close().catch(() => {});
  });
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.body.dataset.state === 'failed') window.anaglyphTestLoadFailed(document.getElementById('error').textContent);
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
  });
  return () => reason;
}

// Put into a page (page.addInitScript): window.canvasHash(), a fingerprint
// of what the canvas shows now.
function installCanvasHash() {
  window.canvasHash = () => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let h = 2166136261;
    for (let i = 0; i < data.length; ++i) h = Math.imul(h ^ data[i], 16777619);
    return h >>> 0;
  };
}

module.exports = { ROOT, option, serve, launch, launchWithProfile, stopWhenLoadFails, installCanvasHash };
