// The 80 x 25 text screen after a program ends: one row element per line,
// one span per run of cells in the same colours (and block character), stretched over the 4:3 box
// as the VGA stretches its 640 x 400 text picture. A cell is as tall as the
// font's whole height (ascent and descent), so letters with tails and the
// block characters of the banner fit inside their own row and rows meet
// without a gap.
'use strict';
window.anaglyph = window.anaglyph || {};

// The block characters, painted as the cell's colours rather than as glyphs,
// which fonts draw a little short of the cell or apart from their neighbours:
// so the banner's shapes join as on the VGA. The character stays in the text.
const BLOCKS = {
  '\u2588': 'block-full', '\u2580': 'block-upper', '\u2584': 'block-lower', '\u258c': 'block-left',
  '\u2590': 'block-right', '\u2591': 'block-light', '\u2592': 'block-medium', '\u2593': 'block-dark',
};

anaglyph.TextScreen = class {
  constructor(element) {
    this.element = element;
    this.box = null;
  }

  get visible() {
    return !this.element.hidden;
  }

  set visible(on) {
    this.element.hidden = !on;
    if (on) this.fit();
  }

  clear() {
    this.element.textContent = '';
  }

  // text: 25 lines of 80 characters; attributes: 2000 bytes, the foreground
  // colour in bits 0-3, the background in bits 4-6 (bit 7, blinking, is not shown).
  show(text, attributes) {
    this.clear();
    const lines = text.split('\n');
    for (let row = 0; row < 25; ++row) {
      const characters = Array.from(lines[row] || '');
      const cell = (column) => characters[column] || ' ';
      const line = document.createElement('div');
      let column = 0;
      while (column < 80) {
        const attribute = attributes[row * 80 + column];
        const block = BLOCKS[cell(column)];
        let end = column + 1;
        while (end < 80 && attributes[row * 80 + end] === attribute && BLOCKS[cell(end)] === block &&
               (!block || cell(end) === cell(column))) {
          ++end;
        }
        const span = document.createElement('span');
        span.className = 'f' + (attribute & 15) + ' b' + ((attribute >> 4) & 7) + (block ? ' ' + block : '');
        span.textContent = characters.slice(column, end).join('').padEnd(end - column);
        line.appendChild(span);
        column = end;
      }
      this.element.appendChild(line);
    }
    this.fit();
  }

  // The font's whole height, as the browser gives it an inline box.
  cellHeight() {
    const probe = document.createElement('span');
    probe.textContent = '\u2588gjpqy';
    this.element.appendChild(probe);
    const height = probe.getBoundingClientRect().height;
    probe.remove();
    return Math.ceil(height);
  }

  // Stretches the screen over the box of deviceWidth x deviceHeight device
  // pixels at (left, top) CSS pixels. Each row is a whole number of device
  // pixels tall, so no row edge falls inside a device pixel (where the two
  // rows' colours would blend into a seam); the few device pixels left over
  // stay black, above and below.
  place(left, top, deviceWidth, deviceHeight, ratio) {
    this.box = { left, top, deviceWidth, deviceHeight, ratio };
    this.fit();
  }

  fit() {
    const style = this.element.style;
    if (!this.visible || !this.box) return;
    style.transform = 'none';
    style.setProperty('--cell-height', this.cellHeight() + 'px');
    const naturalWidth = this.element.scrollWidth;
    const naturalHeight = this.element.scrollHeight;
    if (!naturalWidth || !naturalHeight) return;
    const { left, top, deviceWidth, deviceHeight, ratio } = this.box;
    const rowDevice = Math.max(1, Math.floor(deviceHeight / 25));
    const height = (25 * rowDevice) / ratio;
    style.left = left + 'px';
    style.top = top + Math.floor((deviceHeight - 25 * rowDevice) / 2) / ratio + 'px';
    style.transform = `scale(${deviceWidth / ratio / naturalWidth}, ${height / naturalHeight})`;
  }
};
