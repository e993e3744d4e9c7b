// The page around the programs: the picker, the canvas, the keyboard, the
// text screen after a program ends, and the deterministic mode the tests use:
//   index.html?program=P&frames=N&keys=LIST&seed=S&dump=1
// runs P on virtual time as the recorder does and writes the last frame
// (64000 picture bytes, 768 DAC bytes, base64; empty when there was none) into #frame and the exit
// status into #exit. index.html?program=P alone starts P at once.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const deterministic = ['frames', 'keys', 'seed', 'dump'].some((name) => params.has(name));

  const el = (id) => document.getElementById(id);
  const display = el('display');
  const canvas = el('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(320, 200);
  const textScreen = el('text');
  const picker = el('program');
  const startButton = el('start');
  const stopButton = el('stop');

  let programs = [];
  let running = null;  // the promise of the program running, if any
  let breakRequested = false;
  const keyQueue = [];
  const timing = { runtimeReadyMs: null, firstFrameMs: null, presents: 0 };
  window.anaglyphTiming = timing;

  function setState(state, message) {
    document.body.dataset.state = state;
    if (message !== undefined) el('status').textContent = message;
  }

  function showError(message) {
    const error = el('error');
    error.textContent = message;
    error.hidden = false;
  }

  // The 4:3 shape of the VGA screen, at a whole-number multiple of 320 x 240
  // when one fits beside the panel, else as large as fits.
  function fit() {
    const room = Math.max(320, Math.min(window.innerWidth - 380, (window.innerHeight - 90) * 4 / 3));
    const scale = room >= 320 ? Math.floor(room / 320) : room / 320;
    const width = 320 * scale;
    const height = 240 * scale;
    display.style.width = width + 'px';
    display.style.height = height + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    layoutText();
  }

  // The text screen's 80 x 25 cells stretched over the same 4:3 box, as the
  // VGA stretches its 640 x 400 text picture.
  function layoutText() {
    if (textScreen.hidden) return;
    textScreen.style.transform = 'none';
    const naturalWidth = textScreen.scrollWidth;
    const naturalHeight = textScreen.scrollHeight;
    if (!naturalWidth || !naturalHeight) return;
    const sx = display.clientWidth / naturalWidth;
    const sy = display.clientHeight / naturalHeight;
    textScreen.style.transform = `scale(${sx}, ${sy})`;
  }
  window.addEventListener('resize', fit);
  fit();

  function showText(visible) {
    textScreen.hidden = !visible;
    canvas.hidden = visible;
    layoutText();
  }

  // Attribute byte to the classes of its foreground and background colour
  // (bit 7, blinking, is not shown).
  function drawText(text, attributes) {
    textScreen.textContent = '';
    const rows = text.split('\n');
    for (let row = 0; row < 25; ++row) {
      const characters = Array.from(rows[row] || '');
      let column = 0;
      while (column < 80) {
        const attribute = attributes[row * 80 + column];
        let end = column + 1;
        while (end < 80 && attributes[row * 80 + end] === attribute) ++end;
        const span = document.createElement('span');
        span.className = 'f' + (attribute & 15) + ' b' + ((attribute >> 4) & 7);
        span.textContent = characters.slice(column, end).join('');
        textScreen.appendChild(span);
        column = end;
      }
      if (row < 24) textScreen.appendChild(document.createTextNode('\n'));
    }
    layoutText();
  }

  // What the C++ side calls (frame/web).
  const page = {
    setMode(graphics) {
      showText(!graphics);
      if (!graphics) textScreen.textContent = '';
    },
    present(rgba) {
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      if (timing.firstFrameMs === null) timing.firstFrameMs = performance.now();
      ++timing.presents;
      showText(false);
    },
    nextKey() {
      return keyQueue.shift() || null;
    },
    takeBreak() {
      const wanted = breakRequested;
      breakRequested = false;
      return wanted;
    },
    finished(text, attributes, exitCode, normalEnd) {
      drawText(text, attributes);
      // After a stop the picture stays; the report is shown under it only
      // when there is one.
      if (normalEnd || text.trim() !== '') showText(true);
    },
  };

  // Keys the browser keeps for itself; all others go to the program only.
  const browserKeys = new Set(['F5', 'F11', 'F12']);

  function onKeyDown(event) {
    if (!running || event.metaKey) return;
    if (!browserKeys.has(event.code)) event.preventDefault();
    keyQueue.push({
      code: event.code,
      modifiers: (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState('CapsLock') ? 8 : 0) | (event.getModifierState('NumLock') ? 16 : 0),
    });
  }
  window.addEventListener('keydown', onKeyDown);

  function describe(name) {
    const program = programs.find((p) => p.name === name);
    el('scene').textContent = program ? program.scene : '';
    el('keys').textContent = program ? program.keys : '';
  }

  async function stopRunning() {
    if (!running) return;
    breakRequested = true;
    try {
      await running;
    } catch (e) {
      // already reported
    }
  }

  async function start(name) {
    await stopRunning();
    describe(name);
    el('exit').textContent = '';
    el('error').hidden = true;
    textScreen.textContent = '';
    keyQueue.length = 0;
    breakRequested = false;
    showText(false);
    stopButton.disabled = false;
    setState('running', name + ' is running');
    canvas.focus();
    running = Module.ccall('anaglyph_run', 'number', ['string'], [name], { async: true });
    try {
      const code = await running;
      if (code < 0) {
        showError(Module.ccall('anaglyph_last_error', 'string', [], []));
        setState('ended', name + ' did not start');
      } else {
        el('exit').textContent = String(code);
        setState('ended', name + ' ended with exit code ' + code);
      }
    } catch (e) {
      showError(String(e));
      setState('ended', name + ' failed');
    } finally {
      running = null;
      stopButton.disabled = true;
    }
  }

  function toBase64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function runDeterministic(name) {
    describe(name);
    setState('running', name + ' on virtual time');
    const status = Module.ccall('anaglyph_record', 'number', ['string', 'string', 'string', 'string'],
      [name, params.get('frames') || '', params.get('keys') || '', params.get('seed') || '']);
    if (status < 0) {
      const message = Module.ccall('anaglyph_last_error', 'string', [], []);
      showError(message);
      el('exit').textContent = 'error';
      setState('ended', message);
      return;
    }
    if (params.get('dump') === '1') {
      const frame = Module.ccall('anaglyph_last_frame', 'number', [], []);
      const out = el('frame');
      // Empty when the program ended before its first frame, as the recorder's raw file is.
      out.textContent = frame ? toBase64(Module.HEAPU8.subarray(frame, frame + 64000 + 768)) : '';
      out.hidden = false;
    }
    el('exit').textContent = String(status);
    setState('ended', name + ' recorded, exit status ' + status);
  }

  function onReady() {
    timing.runtimeReadyMs = performance.now();
    programs = JSON.parse(Module.ccall('anaglyph_programs', 'string', [], []));
    for (const program of programs) {
      const option = document.createElement('option');
      option.value = program.name;
      option.textContent = program.name;
      picker.appendChild(option);
    }
    const wanted = params.get('program');
    if (wanted && !programs.some((p) => p.name === wanted)) {
      showError('unknown program "' + wanted + '"');
      el('exit').textContent = 'error';
      setState('ready', 'Pick a program.');
    } else if (wanted) {
      picker.value = wanted;
    }
    describe(picker.value);
    picker.disabled = false;
    startButton.disabled = false;
    picker.addEventListener('change', () => describe(picker.value));
    startButton.addEventListener('click', () => start(picker.value));
    stopButton.addEventListener('click', () => {
      breakRequested = true;
      canvas.focus();
    });
    if (wanted && programs.some((p) => p.name === wanted)) {
      if (deterministic) {
        runDeterministic(wanted);
      } else {
        start(wanted);
      }
    } else if (!wanted) {
      setState('ready', 'Pick a program and press Start.');
    }
  }

  window.Module = {
    anaglyphPage: page,
    onRuntimeInitialized: onReady,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  const script = document.createElement('script');
  script.src = 'anaglyph.js';
  script.onerror = () => {
    showError('anaglyph.js did not load');
    setState('ready', 'The page is not built: ./run web builds it.');
  };
  document.body.appendChild(script);
})();
