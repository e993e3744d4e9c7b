// The page around the programs: loading, the picker, runs and their ends,
// and the deterministic mode the tests use:
//   index.html?program=P&frames=N&keys=LIST&seed=S&dump=1
// runs P on virtual time as the recorder does and writes the last frame
// (64000 picture bytes, 768 DAC bytes, base64; empty when there was none) into #frame and the exit
// status into #exit; a long run goes in slices, its progress shown, and Stop
// ends it ("stopped" in #exit). index.html?program=P alone starts P at once. view=NAME
// shows every picture through that view, and swap-eyes=1 with the eyes
// swapped (the picker beside the picture changes both); the dump stays the
// frame as drawn. Besides: the screen's measure, a headset's session where
// there is one, and the service worker that keeps the page for use with no
// network.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const deterministic = ['frames', 'keys', 'seed', 'dump'].some((name) => params.has(name));

  const el = (id) => document.getElementById(id);
  const screen = el('display');
  const picker = el('program');
  const viewPicker = el('view');
  const swapBox = el('swap-eyes');
  const startButton = el('start');
  const stopButton = el('stop');
  const fullscreenButton = el('fullscreen');

  // The words for a mouse and keyboard, or for a touch screen: as the page
  // was last used.
  document.body.dataset.input = matchMedia('(pointer: coarse)').matches ? 'touch' : 'mouse';
  window.addEventListener('pointerdown', (event) => {
    document.body.dataset.input = event.pointerType === 'mouse' ? 'mouse' : 'touch';
  }, { capture: true, passive: true });

  const picture = new anaglyph.Picture(el('screen'));
  const textScreen = new anaglyph.TextScreen(el('text'));
  const screenSize = new anaglyph.ScreenSize();
  const display = new anaglyph.Display({
    element: screen, main: document.querySelector('main'), header: document.querySelector('header'),
    panel: document.querySelector('aside'), pad: el('pad'), picture, textScreen, screenSize,
    stage: el('stage'), pairControl: el('pair-size-control'), lensControl: el('lens-control'),
    notes: { fullscreen: el('fullscreen-note'), turn: el('turn-note'), cardboard: el('cardboard-note') },
  });
  const calibration = new anaglyph.Calibration({ dialog: el('calibration'), screenSize });
  el('calibrate').addEventListener('click', () => calibration.open());
  const showMeasured = () => {
    el('calibrate').textContent = screenSize.calibrated ? 'Measure again' : 'Measure the screen';
    el('measure-about').hidden = screenSize.calibrated;
  };
  screenSize.onChange(showMeasured);
  showMeasured();

  let programs = [];
  let views = [];
  let running = null;  // the promise of the program running, if any
  let starts = 0;  // Start pressed so often: the latest one wins
  let breakRequested = false;
  let failed = false;
  let recordingName = '';  // the deterministic run's program
  const keyQueue = [];
  const keyboard = new anaglyph.Keyboard({
    target: screen, pad: el('pad'), isRunning: () => running !== null, send: (key) => keyQueue.push(key),
    leaveCover: () => display.covering && (display.cover(false), true),
  });
  let viewBeforeHeadset = null;
  const headset = new anaglyph.Headset({
    button: el('enter-vr'), picture,
    send: (key) => {
      if (running) keyQueue.push(key);
    },
    // The session shows the pair; after it the view picked before.
    onSession: (on) => {
      if (on) {
        viewBeforeHeadset = viewPicker.value;
        setView('parallel');
      } else if (viewBeforeHeadset !== null) {
        setView(viewBeforeHeadset);
        viewBeforeHeadset = null;
      }
    },
    onError: showError,
  });
  const timing = { runtimeReadyMs: null, firstFrameMs: null, presents: 0, waits: 0 };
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

  // The page cannot go on: the reason on the screen itself and in the panel.
  function fail(reason) {
    if (failed) return;
    failed = true;
    showError(reason);
    el('notice').textContent = reason;
    fullscreenButton.disabled = true;  // nothing to show there
    setState('failed', 'The page could not start.');
  }

  function showText(visible) {
    if (textScreen.visible === visible) return;
    textScreen.visible = visible;
    el('screen').hidden = visible;
    display.fit();
  }

  // What the C++ side calls (frame/hosts/page).
  const page = {
    setMode(graphics) {
      showText(!graphics);
      if (!graphics) textScreen.clear();
    },
    present(rgba, width, height, shapeHeight) {
      if (picture.put(rgba, width, height, shapeHeight)) display.fit();
      if (timing.firstFrameMs === null) timing.firstFrameMs = performance.now();
      ++timing.presents;
      showText(false);
    },
    // A wait of the program ended lateMs past its deadline, after so many
    // timers and turns given to the browser (bench/page_pacing.js reads each).
    waited(lateMs, timers, turns) {
      ++timing.waits;
    },
    nextKey() {
      return keyQueue.shift() || null;
    },
    takeBreak() {
      const wanted = breakRequested;
      breakRequested = false;
      return wanted;
    },
    // The view's keys on the picture stepped the view or swapped the eyes.
    viewShown(name, swapEyes) {
      viewPicker.value = name;
      swapBox.checked = swapEyes;
      viewChosen(name);
    },
    // A deterministic run's progress between its slices; true when Stop
    // (or Start) asks it to end.
    recordProgress(done, total) {
      const bar = el('progress');
      bar.max = total;
      bar.value = done;
      bar.hidden = false;
      el('status').textContent = `${recordingName} on virtual time: frame ${done} of ${total}`;
      return page.takeBreak();
    },
    finished(text, attributes, exitCode, normalEnd) {
      textScreen.show(text, attributes);
      // After a stop the picture stays; the report is shown under it only
      // when there is one.
      if (normalEnd || text.trim() !== '') showText(true);
    },
  };

  // Says what the view is for, and keeps it and the eyes' swap in the
  // address for a reload or a link.
  function viewChosen(name) {
    const view = views.find((v) => v.name === name);
    const asDrawn = swapBox.checked && name === 'anaglyph';
    el('view-about').textContent =
      (view ? view.description : '') + (asDrawn ? '; its colours are its eyes, which cannot be swapped' : '');
    display.viewShown(name);
    const address = new URL(location.href);
    if (name === 'anaglyph') address.searchParams.delete('view'); else address.searchParams.set('view', name);
    if (swapBox.checked) address.searchParams.set('swap-eyes', '1'); else address.searchParams.delete('swap-eyes');
    history.replaceState(history.state, '', address);
  }

  // A call into the programs that returns at once, made while a run may be
  // waiting in the browser (the picker during a run). Not through ccall:
  // ccall takes a call made while a run waits for that run's own resumption
  // and gives it the run's end, so the run's promise would never settle and
  // the page would stay "running". The string goes on the stack as ccall
  // puts it there.
  function callNow(name, text) {
    const stack = Module.stackSave();
    try {
      const size = 4 * text.length + 1;  // UTF-8 at most
      const at = Module.stackAlloc(size);
      Module.stringToUTF8(text, at, size);
      return Module['_' + name](at);
    } finally {
      Module.stackRestore(stack);
    }
  }

  // The eyes swapped or not, at once, as the view (a direct call, as callNow's).
  function swapEyes(swapped) {
    Module._anaglyph_set_swap_eyes(swapped ? 1 : 0);
    swapBox.checked = swapped;
  }

  // The cardboard view is the page's own: the parallel pair, its halves apart.
  // Its option says so (data-page-view): the recorder and the other hosts have no such view.
  const CARDBOARD = {
    name: 'cardboard',
    description: 'for a phone stereoscope: fullscreen, each eye\'s picture under its lens, the phone on its side',
    pageView: true,
  };

  function setView(name) {
    if (!callNow('anaglyph_set_view', name === CARDBOARD.name ? 'parallel' : name)) return false;
    viewPicker.value = name;
    viewChosen(name);
    return true;
  }

  function setUpViews() {
    views = JSON.parse(Module.ccall('anaglyph_views', 'string', [], []));
    if (params.get('swap-eyes') === '1') swapEyes(true);
    views.push(CARDBOARD);
    for (const view of views) {
      const option = document.createElement('option');
      option.value = view.name;
      option.textContent = view.name;
      option.title = view.description;
      if (view.pageView) option.dataset.pageView = '';
      viewPicker.appendChild(option);
    }
    if (params.has('view') && !setView(params.get('view'))) {
      // A bad name in the address: said beside the picker, which shows the default.
      const why = Module.ccall('anaglyph_last_error', 'string', [], []);
      setView('anaglyph');
      el('view-about').textContent = why + '; showing anaglyph';
    } else if (!params.has('view')) {
      setView('anaglyph');
    }
    viewPicker.disabled = false;
    viewPicker.addEventListener('change', () => setView(viewPicker.value));
    swapBox.disabled = false;
    swapBox.addEventListener('change', () => {
      swapEyes(swapBox.checked);
      viewChosen(viewPicker.value);
    });
  }

  function describe(name) {
    const program = programs.find((p) => p.name === name);
    el('scene').textContent = program ? program.scene : '';
    el('keys').textContent = program ? program.keys : '';
    keyboard.setKeys(program ? program.screenKeys : []);
    display.fit();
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
    // One program at a time: a Start pressed again and again while one runs
    // stops it once, and only the last press starts the next.
    const ticket = ++starts;
    while (running) await stopRunning();
    if (ticket !== starts) return;
    describe(name);
    el('exit').textContent = '';
    el('error').hidden = true;
    textScreen.clear();
    keyQueue.length = 0;
    breakRequested = false;
    showText(false);
    stopButton.disabled = false;
    running = Module.ccall('anaglyph_run', 'number', ['string'], [name], { async: true });
    setState('running', name + ' is running');
    screen.focus();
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
      headset.end();
      const wasOnStop = document.activeElement === stopButton;
      stopButton.disabled = true;
      if (wasOnStop) startButton.focus();
    }
  }

  function toBase64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  async function runDeterministic(name) {
    recordingName = name;
    describe(name);
    setState('running', name + ' on virtual time');
    breakRequested = false;
    stopButton.disabled = false;
    running = Module.ccall('anaglyph_record', 'number', ['string', 'string', 'string', 'string'],
      [name, params.get('frames') || '', params.get('keys') || '', params.get('seed') || ''], { async: true });
    let status;
    try {
      status = await running;
    } finally {
      running = null;
      stopButton.disabled = true;
      el('progress').hidden = true;
    }
    if (status < 0) {
      const message = Module.ccall('anaglyph_last_error', 'string', [], []);
      if (status === -2) {
        el('exit').textContent = 'stopped';
        setState('ended', name + ' ' + message);
      } else {
        showError(message);
        el('exit').textContent = 'error';
        setState('ended', message);
      }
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

  // Kept for use with no network, from the second visit on: not from a
  // file, and only where the browser allows it (a secure address).
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('The page is not kept for use offline: ' + e.message));
  }

  function onReady() {
    if (failed) return;
    timing.runtimeReadyMs = performance.now();
    keepForOffline();
    headset.watch();
    programs = JSON.parse(Module.ccall('anaglyph_programs', 'string', [], []));
    setUpViews();
    for (const program of programs) {
      const option = document.createElement('option');
      option.value = program.name;
      option.textContent = program.name;
      picker.appendChild(option);
    }
    const wanted = params.get('program');
    const known = programs.some((p) => p.name === wanted);
    if (wanted && !known) {
      showError('unknown program "' + wanted + '"');
      el('exit').textContent = 'error';
      setState('ready', 'Pick a program.');
    } else if (wanted) {
      picker.value = wanted;
    }
    if (!known) describe(picker.value);  // else start() does
    picker.disabled = false;
    startButton.disabled = false;
    picker.addEventListener('change', () => describe(picker.value));
    startButton.addEventListener('click', () => start(picker.value));
    stopButton.addEventListener('click', (event) => {
      breakRequested = true;
      // A click goes back to the picture; Enter on Stop stays for the keyboard.
      if (event.detail > 0) screen.focus();
    });
    if (known && deterministic) {
      runDeterministic(wanted).catch((e) => {
        showError(String(e));
        setState('ended', wanted + ' failed');
      });
    } else if (known) {
      start(wanted);
    } else if (!wanted) {
      setState('ready', 'Pick a program and press Start.');
    }
  }

  if (!display.canFullscreen) fullscreenButton.title = 'This browser offers no fullscreen: the picture covers the page';
  fullscreenButton.addEventListener('click', () => display.toggleFullscreen());
  display.onFullscreenChange = (on) => {
    fullscreenButton.textContent = on ? 'Leave fullscreen' : 'Fullscreen';
    if (on) screen.focus();
  };

  // Loading. A page opened from disk cannot fetch its WebAssembly: say so at
  // once rather than wait for nothing. Every other failure says what failed.
  if (location.protocol === 'file:') {
    // An installed copy has no ./run beside it: any web server will do.
    const folder = decodeURIComponent(location.pathname.replace(/[^/]*$/, ''));
    const quoted = /^[\w./-]+$/.test(folder) ? folder : `'${folder.replace(/'/g, `'\\''`)}'`;
    fail('Opened as a file, the page cannot start: the browser refuses to load its WebAssembly from disk. ' +
      (/\/share\/anaglyph13\/web\/$/.test(folder)
        ? `Serve this folder with a web server that sends .wasm files as application/wasm, such as: python3 -m http.server -b 127.0.0.1 -d ${quoted} 8000, then open http://127.0.0.1:8000/`
        : 'Serve it instead: ./run web, then open http://127.0.0.1:8000/'));
    return;
  }
  if (typeof WebAssembly !== 'object') {
    fail('This browser does not run WebAssembly, which the programs are compiled to.');
    return;
  }
  // A load that stalls (a server gone quiet) says so too.
  setTimeout(() => {
    if (timing.runtimeReadyMs !== null || failed) return;
    const message = 'Still loading after 10 s: is the server (./run web) still running?';
    el('notice').textContent = message;
    el('status').textContent = message;
  }, 10000);
  window.addEventListener('error', (event) => {
    if (timing.runtimeReadyMs === null) fail('The page failed while loading: ' + event.message);
  });

  function describeError(e) {
    if (!(e instanceof Error)) return String(e);
    return e.name === 'Error' ? e.message : e.name + ': ' + e.message;
  }

  // The WebAssembly fetched and started here, so a failure says which step failed and why.
  function instantiateWasm(imports, receive) {
    fetch('anaglyph.wasm', { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) throw new Error(`anaglyph.wasm: HTTP ${response.status} ${response.statusText}`.trim());
        return response.arrayBuffer();
      })
      .then((bytes) => {
        const compiled = WebAssembly.instantiate(bytes, imports);
        picture.warm();
        return compiled;
      })
      .then((result) => receive(result.instance, result.module))
      .catch((e) => fail('The programs did not load: ' + describeError(e)));
    return {};
  }

  window.Module = {
    anaglyphPage: page,
    onRuntimeInitialized: onReady,
    instantiateWasm,
    onAbort: (what) => fail('The programs stopped: ' + what),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  const script = document.createElement('script');
  script.src = 'anaglyph.js';
  script.onerror = () => {
    fetch('anaglyph.js', { method: 'HEAD', cache: 'no-store' })
      .then((response) => response.ok ? 'it came, but did not run' : `HTTP ${response.status} ${response.statusText}`.trim())
      .catch((e) => e.message)
      .then((why) => fail(`anaglyph.js did not load (${why}). ./run web builds and serves the page.`));
  };
  document.body.appendChild(script);
})();
