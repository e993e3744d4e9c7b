// Where the screen goes on the page: as large as the page allows at the
// picture's shape, beside the panel or under it, whichever shows more while
// the panel stays in sight (on a narrow screen the picture takes the whole
// width and the panel follows below). In fullscreen the screen alone, fitted
// and centred on black. Laid out again on every resize, change of the device
// pixel ratio (zoom, a move to another monitor), of fullscreen, of the
// picture's shape and of the panel.
'use strict';
window.anaglyph = window.anaglyph || {};

anaglyph.Display = class {
  constructor({ element, main, header, panel, pad, picture, textScreen }) {
    Object.assign(this, { element, main, header, panel, pad, picture, textScreen });
    this.onFullscreenChange = () => {};
    const fit = () => this.fit();
    window.addEventListener('resize', fit);
    this.watchRatio();
    for (const name of ['fullscreenchange', 'webkitfullscreenchange']) {
      document.addEventListener(name, () => {
        this.fit();
        this.onFullscreenChange(this.fullscreen);
      });
    }
    element.addEventListener('dblclick', () => this.toggleFullscreen());
    this.fit();
  }

  // A change of devicePixelRatio fires no resize everywhere; a media query
  // on the present ratio tells when it leaves it.
  watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener('change', () => {
      this.fit();
      this.watchRatio();
    }, { once: true });
  }

  get fullscreen() {
    return (document.fullscreenElement || document.webkitFullscreenElement) === this.element;
  }

  get canFullscreen() {
    return Boolean(document.fullscreenEnabled || document.webkitFullscreenEnabled);
  }

  toggleFullscreen() {
    if (this.fullscreen) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (this.canFullscreen) {
      const request = this.element.requestFullscreen || this.element.webkitRequestFullscreen;
      const done = request.call(this.element);
      if (done && done.catch) done.catch(() => {});
      this.element.focus();
    }
  }

  // The shape of what is showing: the picture's, or the text screen's 4:3.
  get aspect() {
    return this.textScreen.visible ? 4 / 3 : this.picture.aspect;
  }

  fit() {
    const ratio = window.devicePixelRatio || 1;
    const aspect = this.aspect;
    let box;  // the screen's box in CSS pixels, within the display element
    if (this.fullscreen) {
      this.element.style.width = '';
      this.element.style.height = '';
      box = largest(this.element.clientWidth, this.element.clientHeight, aspect, ratio);
      box.left = (this.element.clientWidth - box.width) / 2;
      box.top = (this.element.clientHeight - box.height) / 2;
    } else {
      box = this.pageBox(aspect, ratio);
      this.element.style.width = box.width + 'px';
      this.element.style.height = box.height + 'px';
      box.left = 0;
      box.top = 0;
    }
    // Whole device pixels from the page's corner, so the canvas's pixels are
    // the screen's.
    const where = this.element.getBoundingClientRect();
    box.left = Math.round((where.left + box.left) * ratio) / ratio - where.left;
    box.top = Math.round((where.top + box.top) * ratio) / ratio - where.top;
    this.picture.place(box.left, box.top, box.deviceWidth, box.deviceHeight, ratio);
    this.textScreen.place(box.left, box.top, box.deviceWidth, box.deviceHeight, ratio);
  }

  // The largest box at the shape that the page has room for.
  pageBox(aspect, ratio) {
    const main = this.main;
    const style = getComputedStyle(main);
    const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const gap = parseFloat(style.columnGap) || 0;
    const roomWidth = document.documentElement.clientWidth - across;
    const roomHeight = window.innerHeight - this.header.offsetHeight - parseFloat(style.paddingBottom);
    // On a touch screen the on-screen keys sit under the picture.
    const padHeight = getComputedStyle(this.pad).position === 'absolute' ? 0 : this.pad.offsetHeight + gap;

    main.classList.remove('under');
    const beside = largest(roomWidth - gap - this.panel.offsetWidth, roomHeight - padHeight, aspect, ratio);
    main.classList.add('under');
    const under = largest(roomWidth, roomHeight - padHeight - gap - this.panel.offsetHeight, aspect, ratio);
    const whole = largest(roomWidth, roomHeight - padHeight, aspect, ratio);
    const enough = Math.min(320, whole.width);
    if (beside.width >= under.width && beside.width >= enough) {
      main.classList.remove('under');
      return beside;
    }
    return under.width >= enough ? under : whole;
  }
};

// The largest box of the shape aspect within width x height CSS pixels, in
// whole device pixels.
function largest(width, height, aspect, ratio) {
  let deviceWidth = Math.floor(Math.min(width, height * aspect) * ratio);
  let deviceHeight = Math.round(deviceWidth / aspect);
  if (deviceHeight > height * ratio) {
    deviceHeight = Math.floor(height * ratio);
    deviceWidth = Math.round(deviceHeight * aspect);
  }
  deviceWidth = exact(deviceWidth, ratio);
  deviceHeight = exact(deviceHeight, ratio);
  return { deviceWidth, deviceHeight, width: deviceWidth / ratio, height: deviceHeight / ratio };
}

// The browser lays out in steps of 1/64 CSS pixel: the nearest size at or
// below size device pixels that is such a step, so the canvas covers exactly
// its own pixels (at a ratio of 3, a multiple of 3 device pixels). Where no
// such size is near (an odd zoom), size itself.
function exact(size, ratio) {
  for (let d = size; d > size - 64 && d > 0; --d) {
    const steps = (d / ratio) * 64;
    if (Math.abs(steps - Math.round(steps)) < 1e-6) return d;
  }
  return Math.max(1, size);
}
