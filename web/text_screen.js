// The 80 x 25 text screen after a program ends: one row element per line,
// one span per run of cells in the same colours, stretched over the 4:3 box
// as the VGA stretches its 640 x 400 text picture. A cell is as tall as the
// font's whole height (ascent and descent), so letters with tails and the
// block characters of the banner fit inside their own row and rows meet
// without a gap.
'use strict';
window.anaglyph = window.anaglyph || {};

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
      const line = document.createElement('div');
      let column = 0;
      while (column < 80) {
        const attribute = attributes[row * 80 + column];
        let end = column + 1;
        while (end < 80 && attributes[row * 80 + end] === attribute) ++end;
        const span = document.createElement('span');
        span.className = 'f' + (attribute & 15) + ' b' + ((attribute >> 4) & 7);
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

  // Stretches the screen over width x height CSS pixels at (left, top).
  place(left, top, width, height) {
    this.box = { left, top, width, height };
    this.fit();
  }

  fit() {
    const style = this.element.style;
    if (!this.visible || !this.box) return;
    style.transform = 'none';
    style.setProperty('--cell-height', this.cellHeight() + 'px');
    style.left = this.box.left + 'px';
    style.top = this.box.top + 'px';
    const naturalWidth = this.element.scrollWidth;
    const naturalHeight = this.element.scrollHeight;
    if (!naturalWidth || !naturalHeight) return;
    style.transform = `scale(${this.box.width / naturalWidth}, ${this.box.height / naturalHeight})`;
  }
};
