// A picture drawn shape by shape into a canvas and, alongside, into an SVG text with the same
// coordinates, then offered in a dialog for the browser to download as PNG or SVG. The texts of
// both are placed from the canvas's own measure of the font, so the two files agree.
mergeInto(LibraryManager.library, {
  $PagePicture__deps: ['$Page', '$PageMenu'],
  $PagePicture: {
    canvas: null,
    ctx: null,
    svg: [],            // the SVG's elements, in drawing order
    head: null,         // {width, height, title, description}
    // Printed 16 cm wide, as the desktop's SVG: 1000 pixels at 159 per inch.
    svg_dpi: 159,

    rgb: function(colour) { return '#' + ('00000' + colour.toString(16)).slice(-6); },

    escape: function(text) {
      return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
        .replace(/"/g, '&quot;');
    },

    // Numbers as SVG writes them: no exponent, no trailing zeros.
    n: function(v) { return String(Math.round(v * 1e4) / 1e4); },

    svg_text: function() {
      var h = PagePicture.head, n = PagePicture.n;
      var mm = function(px) { return (px / PagePicture.svg_dpi * 25.4).toFixed(3) + 'mm'; };
      return '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="' + mm(h.width) +
        '" height="' + mm(h.height) + '" viewBox="0 0 ' + n(h.width) + ' ' + n(h.height) + '">\n' +
        '<title>' + PagePicture.escape(h.title) + '</title>\n' +
        '<desc>' + PagePicture.escape(h.description) + '</desc>\n' +
        PagePicture.svg.join('\n') + '\n</svg>\n';
    },

    // The file of `format` as a Blob, through `done(blob, error)`.
    file: function(format, done) {
      if (format === 'svg') {
        done(new Blob([PagePicture.svg_text()], {type: 'image/svg+xml'}), null);
        return;
      }
      try {
        PagePicture.canvas.toBlob(function(blob) {
          done(blob, blob ? null : 'le navigateur n\'a pas pu écrire l\'image');
        }, 'image/png');
      } catch (e) {
        done(null, 'le navigateur a refusé d\'écrire l\'image');
      }
    },

    download: function(blob, name) {
      var url = URL.createObjectURL(blob);
      var a = document.createElement('a');
      a.href = url;
      a.download = name;
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      a.remove();
      // Kept a while: a browser may start the download after the click's task.
      setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    }
  },

  page_picture_begin__deps: ['$PagePicture'],
  page_picture_begin: function(width, height, background, title, description) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var ctx = canvas.getContext('2d');
    ctx.fillStyle = PagePicture.rgb(background);
    ctx.fillRect(0, 0, width, height);
    PagePicture.canvas = canvas;
    PagePicture.ctx = ctx;
    PagePicture.head = {width: width, height: height, title: UTF8ToString(title),
                        description: UTF8ToString(description)};
    PagePicture.svg = ['<rect x="0" y="0" width="' + width + '" height="' + height + '" fill="' +
                       PagePicture.rgb(background) + '"/>'];
  },

  page_picture_box__deps: ['$PagePicture'],
  page_picture_box: function(x, y, width, height, colour) {
    var c = PagePicture.ctx, n = PagePicture.n;
    c.fillStyle = PagePicture.rgb(colour);
    c.fillRect(x, y, width, height);
    PagePicture.svg.push('<rect x="' + n(x) + '" y="' + n(y) + '" width="' + n(width) +
                         '" height="' + n(height) + '" fill="' + PagePicture.rgb(colour) + '"/>');
  },

  // A flat line stops at its ends; otherwise each end goes on by half the width.
  page_picture_line__deps: ['$PagePicture'],
  page_picture_line: function(x0, y0, x1, y1, width, colour, flat) {
    var c = PagePicture.ctx, n = PagePicture.n;
    var cap = flat ? 'butt' : 'square';
    if (x0 === x1 || y0 === y1) {
      // Filled as the rectangle it covers: the browser smooths the edges of a filled rectangle
      // as the desktop does, to a level or so, and those of a stroke or a path more roughly.
      var end = flat ? 0 : width / 2, half = width / 2;
      c.fillStyle = PagePicture.rgb(colour);
      if (y0 === y1)
        c.fillRect(Math.min(x0, x1) - end, y0 - half, Math.abs(x1 - x0) + 2 * end, width);
      else
        c.fillRect(x0 - half, Math.min(y0, y1) - end, width, Math.abs(y1 - y0) + 2 * end);
    } else {
      c.strokeStyle = PagePicture.rgb(colour);
      c.lineWidth = width;
      c.lineCap = cap;
      c.beginPath();
      c.moveTo(x0, y0);
      c.lineTo(x1, y1);
      c.stroke();
    }
    PagePicture.svg.push('<line x1="' + n(x0) + '" y1="' + n(y0) + '" x2="' + n(x1) + '" y2="' +
                         n(y1) + '" stroke="' + PagePicture.rgb(colour) + '" stroke-width="' +
                         n(width) + '" stroke-linecap="' + cap + '"/>');
  },

  // One line of text centred vertically in its box, aligned 0 left, 1 centre, 2 right; an
  // upward one runs up its tall box, turned a quarter anticlockwise.
  page_picture_text__deps: ['$PagePicture'],
  page_picture_text: function(text, x, y, width, height, align, px, bold, colour, upward) {
    var c = PagePicture.ctx, n = PagePicture.n;
    var t = UTF8ToString(text);
    var font = (bold ? 'bold ' : '') + Page.font(px);
    c.save();
    c.font = font;
    c.fillStyle = PagePicture.rgb(colour);
    c.textBaseline = 'alphabetic';
    c.textAlign = ['left', 'center', 'right'][align];
    // The box in the text's own direction, its centre at the origin.
    var cx = x + width / 2, cy = y + height / 2;
    var w = upward ? height : width, h = upward ? width : height;
    var m = c.measureText(t);
    var ascent = m.fontBoundingBoxAscent, descent = m.fontBoundingBoxDescent;
    if (!(ascent >= 0 && descent >= 0)) {  // an older browser: the face's own proportions
      ascent = 0.905 * px;
      descent = 0.212 * px;
    }
    var tx = [-w / 2, 0, w / 2][align];
    var ty = -h / 2 + (h - ascent - descent) / 2 + ascent;
    c.translate(cx, cy);
    if (upward) c.rotate(-Math.PI / 2);
    c.fillText(t, tx, ty);
    c.restore();
    PagePicture.svg.push('<text transform="translate(' + n(cx) + ' ' + n(cy) + ')' +
                         (upward ? ' rotate(-90)' : '') + '" x="' + n(tx) + '" y="' + n(ty) +
                         '" font-family=\'' + Page.family + '\' font-size="' + px + '"' +
                         (bold ? ' font-weight="bold"' : '') + ' fill="' +
                         PagePicture.rgb(colour) + '" text-anchor="' +
                         ['start', 'middle', 'end'][align] + '" xml:space="preserve">' +
                         PagePicture.escape(t) + '</text>');
  },

  // The dialog that offers the picture: a button per format, each downloading the file under
  // its name; `advice` says where the browser puts it.
  page_picture_offer__deps: ['$PagePicture'],
  page_picture_offer: function(title, advice, formats, names, labels, count, close) {
    var d = PageMenu.dialog(UTF8ToString(title), UTF8ToString(close), UTF8ToString(advice));
    var line = d.advice;
    var row = document.createElement('div');
    row.style.cssText = 'display:flex;gap:8px;flex-wrap:wrap';
    for (var i = 0; i < count; ++i) {
      var format = UTF8ToString(HEAP32[(formats >> 2) + i]);
      var file = UTF8ToString(HEAP32[(names >> 2) + i]);
      var button = document.createElement('button');
      button.type = 'button';
      button.dataset.format = format;
      button.textContent = UTF8ToString(HEAP32[(labels >> 2) + i]);
      button.style.cssText = 'min-width:75px;height:23px;font:inherit;padding:0 10px';
      (function(format, file) {
        button.addEventListener('click', function() {
          PagePicture.file(format, function(blob, error) {
            if (!blob) {
              line.textContent = 'L\'histogramme n\'a pas pu être enregistré dans « ' + file +
                                 ' » : ' + error + '.';
              line.setAttribute('role', 'alert');
              return;
            }
            PagePicture.download(blob, file);
            d.box.close();
          });
        });
      })(format, file);
      row.appendChild(button);
    }
    d.body.appendChild(row);
    PageMenu.show_dialog();
    row.firstChild.focus();
  }
});
