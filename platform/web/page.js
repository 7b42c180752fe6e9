// The page side of the web back end: the controls as DOM elements, the paint boxes as canvases,
// the queue of the page's events, the pauses and the error box. The C++ side calls these
// functions; the page's own events only ever go into the queue, which the program's event
// processing empties, as a window system's messages are.
mergeInto(LibraryManager.library, {
  $Page: {
    client: null,
    elements: {},       // control name -> element
    order: [],          // the focusable elements in tab order
    queue: [],          // {kind, a, b, c, d}
    wake: null,         // resumes the program waiting for an event
    visible: {},        // paint box name -> its part in view, in its own pixels
    kinds: {click: 1, repaint: 2, locale: 3, acted: 4, edited: 5, shown: 8},

    // A copy of a text for the C++ side, which frees it.
    c_string: function(text) {
      var size = lengthBytesUTF8(text) + 1;
      var copy = _malloc(size);
      stringToUTF8(text, copy, size);
      return copy;
    },

    // The program waiting for an event goes on in a task of its own, not inside the handler of
    // the page's event.
    post: function(kind, a, b, c, d) {
      Page.queue.push({kind: kind, a: a | 0, b: b | 0, c: c | 0, d: d | 0});
      if (Page.wake) {
        var wake = Page.wake;
        Page.wake = null;
        // From the user's press or click, in a timer: WebKit carries the gesture through a timer
        // to what the handler does (writing the clipboard), not through a message's task.
        if (window.event && window.event.isTrusted) setTimeout(wake, 0);
        else Page.yield_now(wake);
      }
    },

    // The designer's face is not on these computers; these have its metrics, as on the
    // desktop, and one of them is on every system.
    family: '"Liberation Sans", Arimo, Arial, Helvetica, sans-serif',
    font: function(px) { return px + 'px ' + Page.family; },

    // A control's element, named as the control, at its place in the client area (a negative size
    // is the element's own).
    add: function(tag, name, left, top, width, height) {
      var el = document.createElement(tag);
      el.id = UTF8ToString(name);
      el.style.position = 'absolute';
      el.style.left = left + 'px';
      el.style.top = top + 'px';
      if (width >= 0) el.style.width = width + 'px';
      if (height >= 0) el.style.height = height + 'px';
      Page.client.appendChild(el);
      Page.elements[el.id] = el;
      return el;
    },

    // Whether the key is Tab: WebKitGTK names Shift+Tab "Unidentified" (GTK's ISO_Left_Tab).
    is_tab: function(e) {
      return e.key === 'Tab' || e.code === 'Tab';
    },

    // Tab walks the designed order and wraps round, within the page, or within the open dialog.
    tab: function(e) {
      if (!Page.is_tab(e) || e.altKey || e.ctrlKey || e.metaKey) return;
      var dialogs = document.querySelectorAll('dialog[open]');
      if (dialogs.length) {
        var held = Array.prototype.filter.call(dialogs, function(d) {
          return d.contains(document.activeElement);
        });
        Page.tab_within(held[0] || dialogs[dialogs.length - 1], e);
        return;
      }
      var order = Page.order;
      var at = order.indexOf(document.activeElement);
      if (at < 0) return;
      e.preventDefault();
      var next = (at + (e.shiftKey ? order.length - 1 : 1)) % order.length;
      order[next].focus();
      if (order[next].tagName === 'INPUT') order[next].select();
    },

    // A modal dialog keeps the focus: from its last stop Tab goes to its first, Shift+Tab the
    // other way, where the browser would go to the page's body first. Between them the stops'
    // order is the page's too: WebKit would stop on the dialog itself, which scrolls.
    tab_within: function(dialog, e) {
      var stops = Array.prototype.filter.call(
        dialog.querySelectorAll('button, input, [tabindex]'), function(el) {
          return el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0;
        });
      e.preventDefault();
      if (!stops.length) return;
      var at = stops.indexOf(document.activeElement);
      var n = stops.length;
      stops[at < 0 ? (e.shiftKey ? n - 1 : 0) : (at + (e.shiftKey ? n - 1 : 1)) % n].focus();
    },

    // The part of each paint box in view; what comes into view on a scroll or a resize (e) is
    // repainted by the program, as on the desktop when scrolling brings a part of the window
    // back. A canvas keeps its pixels otherwise: zooming, covering and switching tabs lose
    // nothing.
    watch_view: function(e) {
      var width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
      for (var name in Page.visible) {
        var canvas = Page.elements[name];
        var box = canvas.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0) continue;
        var sx = canvas.width / box.width, sy = canvas.height / box.height;
        var now = {
          left: Math.max(0, Math.floor((0 - box.left) * sx)),
          top: Math.max(0, Math.floor((0 - box.top) * sy)),
          right: Math.min(canvas.width, Math.ceil((width - box.left) * sx)),
          bottom: Math.min(canvas.height, Math.ceil((height - box.top) * sy))
        };
        var was = Page.visible[name];
        Page.visible[name] = now;
        if (!e || now.right <= now.left || now.bottom <= now.top) continue;
        var left = parseInt(canvas.style.left, 10), top = parseInt(canvas.style.top, 10);
        Page.difference(now, was).forEach(function(r) {
          Page.post(Page.kinds.repaint, left + r.left, top + r.top, r.right - r.left, r.bottom - r.top);
        });
      }
    },

    // The parts of rectangle a outside rectangle b: at most four bands.
    difference: function(a, b) {
      var empty = function(r) { return r.right <= r.left || r.bottom <= r.top; };
      if (empty(a)) return [];
      var i = {left: Math.max(a.left, b.left), top: Math.max(a.top, b.top),
               right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom)};
      if (empty(i)) return [a];
      var out = [
        {left: a.left, top: a.top, right: a.right, bottom: i.top},
        {left: a.left, top: i.bottom, right: a.right, bottom: a.bottom},
        {left: a.left, top: i.top, right: i.left, bottom: i.bottom},
        {left: i.right, top: i.top, right: a.right, bottom: i.bottom}
      ];
      return out.filter(function(r) { return !empty(r); });
    },

    // A yield to the browser that is not held back by the clamp of nested timers: `then` runs
    // in a task of its own, once the page's pending events have been handled.
    channel: null,
    after_yield: [],
    yield_now: function(then) {
      if (!Page.channel) {
        Page.channel = new MessageChannel();
        Page.channel.port1.onmessage = function() { Page.after_yield.shift()(); };
      }
      Page.after_yield.push(then);
      Page.channel.port2.postMessage(0);
    },

    // The part of the page on the screen, in the coordinates of fixed elements: a phone lays a
    // page wider than its screen out at the page's width and shows a part of it.
    screen: function() {
      var v = window.visualViewport, doc = document.documentElement;
      return v ? {left: v.offsetLeft, top: v.offsetTop, width: v.width, height: v.height}
               : {left: 0, top: 0, width: doc.clientWidth, height: doc.clientHeight};
    },

    // An open dialog held within the screen and centred on it, as a desktop keeps its dialogs
    // on the screen; what does not fit scrolls inside it.
    fit: function(box, widest) {
      var s = Page.screen();
      box.style.margin = '0';
      box.style.right = 'auto';
      box.style.bottom = 'auto';
      box.style.maxWidth = Math.max(0, Math.min(widest, s.width - 20)) + 'px';
      box.style.maxHeight = Math.max(0, s.height - 20) + 'px';
      // Measured from the screen's corner: its width is the room it has from its left edge.
      box.style.left = s.left + 'px';
      box.style.top = s.top + 'px';
      var r = box.getBoundingClientRect();
      box.style.left = (s.left + Math.max(0, (s.width - r.width) / 2)) + 'px';
      box.style.top = (s.top + Math.max(0, (s.height - r.height) / 2)) + 'px';
    },

    // Refits the open dialogs whenever the screen's part of the page changes.
    fit_while_open: function(box, widest) {
      Page.fit(box, widest);
      var refit = function() { if (box.open) Page.fit(box, widest); };
      var v = window.visualViewport;
      var target = v || window;
      target.addEventListener('resize', refit);
      target.addEventListener('scroll', refit);
      box.addEventListener('close', function() {
        target.removeEventListener('resize', refit);
        target.removeEventListener('scroll', refit);
      }, {once: true});
    },

    // The error box's text as the desktop shows it: a text longer than a few lines keeps 150
    // UTF-16 units at each end, cut between characters, around " … ".
    display_text: function(text) {
      var end = 150;
      if (text.length <= 2 * end) return text;
      var bounds = [0];
      if (typeof Intl !== 'undefined' && Intl.Segmenter) {
        var it = new Intl.Segmenter('fr', {granularity: 'grapheme'}).segment(text);
        for (var s of it) bounds.push(s.index + s.segment.length);
      } else {
        for (var k = 1; k <= text.length; ++k) {
          var c = text.charCodeAt(k - 1);
          if (c < 0xD800 || c > 0xDBFF) bounds.push(k);
        }
      }
      var head = 0, tail = text.length;
      for (var j = 0; j < bounds.length; ++j) {
        if (bounds[j] <= end) head = bounds[j];
        if (bounds[j] >= text.length - end) { tail = bounds[j]; break; }
      }
      return text.slice(0, head) + ' … ' + text.slice(tail);
    }
  },

  // --- Context menus, the clipboard and the program's dialogs ---------------------------------
  // A request to open a menu and a choice in it are queued like a click: the program shows the
  // menu as it stands when it takes the request, and runs the choice in order.
  $PageMenu__deps: ['$Page'],
  $PageMenu: {
    opened: 0,
    kinds: {open: 6, chosen: 7},
    menus: {},          // handle -> {el, items, back: the element to give the focus back to}
    press_ms: 500,      // a touch held this long, and not moved, asks for the menu
    pressed: null,
    keyboard_menu: 0,   // when the Menu key last asked for a menu

    request: function(handle, x, y) {
      Page.post(PageMenu.kinds.open, handle, Math.round(x), Math.round(y));
    },

    close: function(handle, give_focus_back) {
      var m = PageMenu.menus[handle];
      if (!m || m.el.hidden) return;
      m.el.hidden = true;
      if (PageMenu.opened === handle) PageMenu.opened = 0;
      if (give_focus_back && m.back && m.back.isConnected) m.back.focus();
    },

    choose: function(handle, item) {
      var m = PageMenu.menus[handle];
      if (m.items[item].getAttribute('aria-disabled') === 'true') return;
      PageMenu.close(handle, true);
      Page.post(PageMenu.kinds.chosen, handle, item);
    },

    enabled_items: function(m) {
      return m.items.filter(function(el) { return el.getAttribute('aria-disabled') !== 'true'; });
    },

    // Arrows walk the items, Enter and Space choose, Escape and Tab close.
    menu_key: function(handle, e) {
      var m = PageMenu.menus[handle];
      var at = m.items.indexOf(document.activeElement);
      if (e.key === 'Escape' || Page.is_tab(e)) {
        e.preventDefault();
        PageMenu.close(handle, true);
      } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        var step = e.key === 'ArrowDown' ? 1 : m.items.length - 1;
        var next = at < 0 ? 0 : (at + step) % m.items.length;
        m.items[next].focus();
      } else if ((e.key === 'Enter' || e.key === ' ') && at >= 0) {
        e.preventDefault();
        PageMenu.choose(handle, at);
      }
      e.stopPropagation();
    },

    // The page's own dialog, emptied and titled; its parts go into dialog.body. An `advice` line
    // heads it and describes it.
    dialog: function(title, close, advice) {
      var box = document.getElementById('page-dialog');
      if (!box) {
        box = document.createElement('dialog');
        box.id = 'page-dialog';
        box.setAttribute('aria-labelledby', 'page-dialog-title');
        box.style.cssText = 'padding:0;border:1px solid #888;box-shadow:0 4px 16px rgba(0,0,0,.35);' +
          'font:' + Page.font(12) + ';background:#fff;' +

          'display:none;flex-direction:column';
        box.innerHTML = '<h1 id="page-dialog-title" style="margin:0;padding:6px 10px;' +
          'font-size:12px;font-weight:normal;border-bottom:1px solid #ddd"></h1>' +
          '<div id="page-dialog-body" style="overflow:auto;padding:10px 14px;min-height:0"></div>' +
          '<form method="dialog" style="display:flex;justify-content:flex-end;padding:8px 12px;' +
          'background:#f0f0f0;margin:0"><button id="page-dialog-close" style="min-width:75px;' +
          'height:23px;font:inherit"></button></form>';
        // Flex only while open: a closed dialog stays hidden.
        box.addEventListener('close', function() { box.style.display = 'none'; });
        document.body.appendChild(box);
      }
      if (box.open) box.close();
      box.removeAttribute('aria-describedby');
      document.getElementById('page-dialog-title').textContent = title;
      document.getElementById('page-dialog-close').textContent = close;
      var body = document.getElementById('page-dialog-body');
      body.textContent = '';
      var line = null;
      if (advice) {
        line = document.createElement('p');
        line.id = 'page-dialog-advice';
        line.style.cssText = 'margin:0 0 8px;max-width:420px';
        line.textContent = advice;
        body.appendChild(line);
        box.setAttribute('aria-describedby', line.id);
      }
      return {box: box, body: body, advice: line};
    },

    show_dialog: function() {
      var box = document.getElementById('page-dialog');
      var back = document.activeElement;
      box.style.display = 'flex';
      box.showModal();
      Page.fit_while_open(box, 820);
      var first = box.querySelector('#page-dialog-body [tabindex="0"], #page-dialog-body input');
      (first || document.getElementById('page-dialog-close')).focus();
      box.addEventListener('close', function() {
        if (back && back.isConnected && back.focus) back.focus();
      }, {once: true});
    },

    // A read-only text that Tab reaches; its accessible name says what it is.
    field: function(text, name) {
      var el = document.createElement('span');
      el.textContent = text;
      el.tabIndex = 0;
      if (name) {
        el.setAttribute('role', 'textbox');
        el.setAttribute('aria-readonly', 'true');
        el.setAttribute('aria-label', name);
      }
      return el;
    }
  },

  page_menu_create__deps: ['$PageMenu'],
  page_menu_create: function(handle, items, count) {
    var el = document.createElement('div');
    el.id = 'menu-' + handle;
    el.setAttribute('role', 'menu');
    el.hidden = true;
    el.style.cssText = 'position:fixed;z-index:10;min-width:200px;padding:2px 0;background:#f0f0f0;' +
      'border:1px solid #979797;box-shadow:2px 2px 4px rgba(0,0,0,.3);' +
      'font:' + Page.font(12) + ';user-select:none';
    var m = {el: el, items: [], back: null};
    for (var i = 0; i < count; ++i) {
      var item = document.createElement('div');
      item.setAttribute('role', 'menuitem');
      item.tabIndex = -1;
      // The text, then the shortcut's on its right, as a desktop menu shows them.
      var text = document.createElement('span');
      text.textContent = UTF8ToString(HEAP32[(items >> 2) + i]);
      item.appendChild(text);
      item.style.cssText = 'display:flex;gap:32px;padding:4px 24px;white-space:nowrap;' +
        'cursor:default;outline:none';
      (function(at) {
        item.addEventListener('click', function() { PageMenu.choose(handle, at); });
      })(i);
      item.addEventListener('focus', function(e) { e.target.style.background = '#cce8ff'; });
      item.addEventListener('blur', function(e) { e.target.style.background = ''; });
      item.addEventListener('pointerenter', function(e) { e.target.focus(); });
      m.items.push(item);
      el.appendChild(item);
    }
    el.addEventListener('keydown', function(e) { PageMenu.menu_key(handle, e); });
    // The keys are the open menu's wherever the focus went meanwhile (a touch released).
    document.addEventListener('keydown', function(e) {
      if (el.hidden || el.contains(e.target)) return;
      if (m.items.indexOf(document.activeElement) < 0 && e.key !== 'Escape' && !Page.is_tab(e) &&
          e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
      PageMenu.menu_key(handle, e);
    }, true);
    el.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    // A press outside the menu closes it, and does what it does. WebKitGTK's WebDriver presses
    // send no pointer events, only the mouse's.
    ['pointerdown', 'mousedown'].forEach(function(type) {
      document.addEventListener(type, function(e) {
        if (!el.hidden && !el.contains(e.target)) PageMenu.close(handle, false);
      }, true);
    });
    document.body.appendChild(el);
    PageMenu.menus[handle] = m;
  },

  page_menu_enable__deps: ['$PageMenu'],
  page_menu_enable: function(handle, item, enabled) {
    var el = PageMenu.menus[handle].items[item];
    el.setAttribute('aria-disabled', enabled ? 'false' : 'true');
    el.style.color = enabled ? '#000' : '#6d6d6d';
  },

  page_menu_open__deps: ['$PageMenu'],
  page_menu_open: function(handle, x, y) {
    var m = PageMenu.menus[handle];
    if (PageMenu.opened && PageMenu.opened !== handle) PageMenu.close(PageMenu.opened, false);
    if (m.el.hidden) m.back = document.activeElement;
    m.el.hidden = false;
    PageMenu.opened = handle;
    // Within the screen, as a desktop menu is.
    var s = Page.screen();
    var left = x - window.scrollX, top = y - window.scrollY;
    var box = m.el.getBoundingClientRect();
    left = Math.max(s.left, Math.min(left, s.left + s.width - box.width));
    top = Math.max(s.top, Math.min(top, s.top + s.height - box.height));
    m.el.style.left = left + 'px';
    m.el.style.top = top + 'px';
    var first = PageMenu.enabled_items(m)[0];
    (first || m.items[0]).focus();
  },

  page_menu_on_pointer__deps: ['$PageMenu'],
  page_menu_on_pointer: function(handle, element) {
    var el = Page.elements[UTF8ToString(element)];
    // A held touch is the page's to take, not the browser's callout or selection.
    el.style.webkitTouchCallout = 'none';
    el.style.userSelect = 'none';
    el.style.webkitUserSelect = 'none';
    el.addEventListener('contextmenu', function(e) {
      e.preventDefault();
      // A browser that makes a menu request of a long press has had ours already.
      if (PageMenu.pressed && PageMenu.pressed.fired) return;
      PageMenu.request(handle, e.pageX, e.pageY);
    });
    var release = function() {
      if (PageMenu.pressed) clearTimeout(PageMenu.pressed.timer);
      var was = PageMenu.pressed;
      // The contextmenu that some browsers send on release still belongs to this press.
      setTimeout(function() { if (PageMenu.pressed === was) PageMenu.pressed = null; }, 0);
    };
    el.addEventListener('pointerdown', function(e) {
      if (e.pointerType !== 'touch' && e.pointerType !== 'pen') return;
      if (PageMenu.pressed) clearTimeout(PageMenu.pressed.timer);
      var press = {x: e.pageX, y: e.pageY, id: e.pointerId, fired: false, timer: 0};
      press.timer = setTimeout(function() {
        press.fired = true;
        PageMenu.request(handle, press.x, press.y);
      }, PageMenu.press_ms);
      PageMenu.pressed = press;
    });
    el.addEventListener('pointermove', function(e) {
      var p = PageMenu.pressed;
      if (p && p.id === e.pointerId && !p.fired && Math.hypot(e.pageX - p.x, e.pageY - p.y) > 10) {
        clearTimeout(p.timer);
        PageMenu.pressed = null;
      }
    });
    el.addEventListener('pointerup', release);
    el.addEventListener('pointercancel', release);
  },

  page_menu_on_keys__deps: ['$PageMenu'],
  page_menu_on_keys: function(handle, element) {
    var el = Page.elements[UTF8ToString(element)];
    var under = function() {
      var r = el.getBoundingClientRect();
      PageMenu.request(handle, r.left + window.scrollX, r.bottom + window.scrollY);
    };
    el.addEventListener('keydown', function(e) {
      var shift_f10 = e.key === 'F10' && e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;
      if (e.key !== 'ContextMenu' && !shift_f10) return;
      e.preventDefault();
      PageMenu.keyboard_menu = performance.now();
      under();
    });
    // The Menu key's own menu request, where the browser makes one after its keydown.
    el.addEventListener('contextmenu', function(e) {
      if (performance.now() - PageMenu.keyboard_menu < 1000) e.preventDefault();
    });
  },

  page_menu_shortcut__deps: ['$PageMenu'],
  page_menu_shortcut: function(handle, item, letter, shift, shown) {
    var key = UTF8ToString(letter).toUpperCase(), code = 'Key' + key;
    var el = PageMenu.menus[handle].items[item];
    var keys = document.createElement('span');
    keys.textContent = UTF8ToString(shown);
    keys.style.marginLeft = 'auto';
    // Read from aria-keyshortcuts, in the words a screen reader knows.
    keys.setAttribute('aria-hidden', 'true');
    el.appendChild(keys);
    el.setAttribute('aria-keyshortcuts', 'Control+' + (shift ? 'Shift+' : '') + key);
    document.addEventListener('keydown', function(e) {
      if (e.code !== code || !e.ctrlKey || e.shiftKey !== !!shift || e.altKey || e.metaKey) return;
      e.preventDefault();
      // A dialog of the page is modal: the window's keys wait for it to close.
      if (document.querySelector('dialog[open]')) return;
      // Whether the item is greyed is the program's to say when it takes the key: the events
      // queued before it (a DEPART that starts a run) may change it.
      Page.post(PageMenu.kinds.chosen, handle, item);
    }, true);
  },

  page_copy__deps: ['$PageMenu'],
  page_copy: function(text, html, title, advice, close) {
    var t = UTF8ToString(text), h = UTF8ToString(html);
    var words = {title: UTF8ToString(title), advice: UTF8ToString(advice), close: UTF8ToString(close)};
    var told = function(how) {
      window.dispatchEvent(new CustomEvent('talvo-copied', {detail: how}));
    };
    // The table selected in a dialog, for the user to copy: both types go as the browser's own
    // copy of a selection.
    var by_hand = function() {
      var d = PageMenu.dialog(words.title, words.close, words.advice);
      var table = document.createElement('div');
      table.id = 'page-dialog-copy';
      table.tabIndex = 0;
      table.innerHTML = h;
      d.body.appendChild(table);
      PageMenu.show_dialog();
      table.focus();
      var range = document.createRange();
      range.selectNodeContents(table);
      var selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      told('dialog');
    };
    try {
      var item = new ClipboardItem({
        'text/plain': new Blob([t], {type: 'text/plain'}),
        'text/html': new Blob([h], {type: 'text/html'})
      });
      navigator.clipboard.write([item]).then(function() { told('clipboard'); }, by_hand);
    } catch (e) {
      by_hand();
    }
  },

  page_dialog_begin__deps: ['$PageMenu'],
  page_dialog_begin: function(title, close) {
    PageMenu.dialog(UTF8ToString(title), UTF8ToString(close));
  },

  page_dialog_text__deps: ['$PageMenu'],
  page_dialog_text: function(text, name) {
    var p = document.createElement('p');
    p.style.margin = '0 0 8px';
    p.appendChild(PageMenu.field(UTF8ToString(text), UTF8ToString(name)));
    document.getElementById('page-dialog-body').appendChild(p);
  },

  page_dialog_table__deps: ['$PageMenu'],
  page_dialog_table: function(name, cells, rows, columns) {
    var table = document.createElement('table');
    table.setAttribute('aria-label', UTF8ToString(name));
    table.style.cssText = 'border-collapse:collapse;margin:0 0 10px;width:100%';
    for (var r = 0; r < rows; ++r) {
      var tr = document.createElement('tr');
      for (var c = 0; c < columns; ++c) {
        var cell = document.createElement(r === 0 || c === 0 ? 'th' : 'td');
        if (r === 0 && c > 0) cell.scope = 'col';
        if (c === 0 && r > 0) cell.scope = 'row';
        cell.textContent = UTF8ToString(HEAP32[(cells >> 2) + r * columns + c]);
        cell.style.cssText = 'border:1px solid #ddd;padding:1px 6px;' +
          (c > 0 ? 'text-align:right' : 'text-align:left');
        tr.appendChild(cell);
      }
      table.appendChild(tr);
    }
    document.getElementById('page-dialog-body').appendChild(table);
  },

  page_dialog_row__deps: ['$PageMenu'],
  page_dialog_row: function(label, texts, names, count) {
    var body = document.getElementById('page-dialog-body');
    var grid = body.lastElementChild;
    if (!grid || grid.dataset.grid !== '1') {
      grid = document.createElement('div');
      grid.dataset.grid = '1';
      grid.style.cssText = 'display:grid;grid-template-columns:max-content max-content 1fr;' +
        'gap:4px 10px;align-items:start';
      body.appendChild(grid);
    }
    var head = document.createElement('span');
    head.textContent = UTF8ToString(label);
    grid.appendChild(head);
    for (var i = 0; i < count; ++i)
      grid.appendChild(PageMenu.field(UTF8ToString(HEAP32[(texts >> 2) + i]),
                                      UTF8ToString(HEAP32[(names >> 2) + i])));
  },

  page_dialog_show__deps: ['$PageMenu'],
  page_dialog_show: function() { PageMenu.show_dialog(); },

  page_create_form__deps: ['$Page'],
  page_create_form: function(caption, colour) {
    document.title = UTF8ToString(caption);
    var client = document.getElementById('client');
    client.style.background = '#' + ('00000' + colour.toString(16)).slice(-6);
    Page.client = client;
    document.addEventListener('keydown', Page.tab, true);
    window.addEventListener('scroll', Page.watch_view, {passive: true});
    window.addEventListener('resize', Page.watch_view);
    window.addEventListener('languagechange', function() { Page.post(Page.kinds.locale); });
    // What the program drew and wrote while the tab was hidden goes to the page once it shows:
    // the application's loop flushes after each event, and a run at its next frame.
    document.addEventListener('visibilitychange', function() {
      if (!document.hidden) Page.post(Page.kinds.shown);
    });
  },

  page_size_client__deps: ['$Page'],
  page_size_client: function(width, height) {
    Page.client.style.width = width + 'px';
    Page.client.style.height = height + 'px';
  },

  page_create_edit__deps: ['$Page'],
  page_create_edit: function(name, left, top, width, height, font_px, text, handle) {
    var el = Page.add('input', name, left, top, width, height);
    el.type = 'text';
    // Every field holds a number: a touch screen's keyboard opens on its digits. A text field still,
    // as the desktop's: any text can be typed (a sign, a "$" hexadecimal, "abc" and its error box)
    // and selected, which a number field would refuse or clean up first.
    el.inputMode = 'numeric';
    el.autocomplete = 'off';
    el.spellcheck = false;
    el.value = UTF8ToString(text);
    el.style.font = Page.font(font_px);
    el.addEventListener('input', function() { Page.post(Page.kinds.edited, handle); });
  },

  page_create_button__deps: ['$Page'],
  page_create_button: function(name, left, top, width, height, font_px, caption, handle) {
    var el = Page.add('button', name, left, top, width, height);
    el.type = 'button';
    el.textContent = UTF8ToString(caption);
    el.style.font = Page.font(font_px);
    // A held Enter is one press, as on the desktop.
    el.addEventListener('keydown', function(e) {
      if (e.repeat && (e.key === 'Enter' || e.key === ' ')) e.preventDefault();
    });
    // A press, by the pointer or by a key, is the user acting: a repaint's error may show again.
    el.addEventListener('click', function() {
      Page.post(Page.kinds.acted);
      Page.post(Page.kinds.click, handle);
    });
  },

  page_create_label__deps: ['$Page'],
  page_create_label: function(name, left, top, font_px, caption, size) {
    var el = Page.add('span', name, left, top, -1, -1);
    el.textContent = UTF8ToString(caption);
    el.style.font = Page.font(font_px);
    el.style.whiteSpace = 'pre';
    el.style.lineHeight = 'normal';
    // Measured as a canvas lays the text out, which needs no layout of the page: eleven labels
    // measured by the page itself would lay it out eleven times before its first frame.
    var context = (Page.measure = Page.measure || document.createElement('canvas').getContext('2d'));
    context.font = Page.font(font_px);
    var metrics = context.measureText(el.textContent);
    var height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    HEAP32[size >> 2] = Math.ceil(metrics.width);
    HEAP32[(size >> 2) + 1] = Math.ceil(height > 0 ? height : font_px * 1.15);
  },

  page_create_canvas__deps: ['$Page'],
  page_create_canvas: function(name, left, top, width, height) {
    var el = Page.add('canvas', name, left, top, width, height);
    el.width = width;
    el.height = height;
    el.setAttribute('role', 'img');
    Page.visible[el.id] = {left: 0, top: 0, right: 0, bottom: 0};
  },

  page_set_tab_order__deps: ['$Page'],
  page_set_tab_order: function(names, count) {
    Page.order = [];
    for (var i = 0; i < count; ++i) {
      var el = Page.elements[UTF8ToString(HEAP32[(names >> 2) + i])];
      el.tabIndex = i + 1;
      Page.order.push(el);
    }
  },

  page_set_accessible_name__deps: ['$Page'],
  page_set_accessible_name: function(name, text) {
    Page.elements[UTF8ToString(name)].setAttribute('aria-label', UTF8ToString(text));
  },

  page_set_accessible_description__deps: ['$Page'],
  page_set_accessible_description: function(name, text) {
    var id = UTF8ToString(name);
    var described = document.getElementById(id + '-description');
    if (!described) {
      described = document.createElement('span');
      described.id = id + '-description';
      described.hidden = true;
      Page.client.appendChild(described);
      Page.elements[id].setAttribute('aria-describedby', described.id);
    }
    described.textContent = UTF8ToString(text);
  },

  page_edit_text__deps: ['$Page'],
  page_edit_text: function(name) {
    return Page.c_string(Page.elements[UTF8ToString(name)].value);
  },

  page_caption__deps: ['$Page'],
  page_caption: function(name) {
    return Page.c_string(Page.elements[UTF8ToString(name)].textContent);
  },

  page_set_edit_text__deps: ['$Page'],
  page_set_edit_text: function(name, text) {
    var el = Page.elements[UTF8ToString(name)], value = UTF8ToString(text);
    // The text it already shows changes nothing: most boxes keep theirs after each drop.
    if (el.value === value) return;
    el.value = value;
    // A box the program writes shows the beginning of its text, as a pupil reads it; one that
    // is not focused does so by itself.
    if (document.activeElement === el) el.setSelectionRange(0, 0);
  },

  page_focus_first__deps: ['$Page'],
  page_focus_first: function() {
    var first = Page.order[0];
    if (!first) return;
    first.focus();
    if (first.tagName === 'INPUT') first.select();
  },

  // Copies a rectangle of a bitmap (0xFFRRGGBB words) onto its canvas.
  page_put_pixels__deps: ['$Page'],
  page_put_pixels: function(name, pixels, stride, x, y, w, h) {
    if (w <= 0 || h <= 0) return;
    var canvas = Page.elements[UTF8ToString(name)];
    var context = canvas.getContext('2d', {alpha: false});
    var image = context.createImageData(w, h);
    var out = new Uint32Array(image.data.buffer);
    var from = pixels >> 2;
    for (var row = 0; row < h; ++row) {
      var src = from + (y + row) * stride + x, dst = row * w;
      for (var col = 0; col < w; ++col) {
        var v = HEAPU32[src + col];
        out[dst + col] = (v & 0xFF00FF00) | ((v >>> 16) & 0xFF) | ((v & 0xFF) << 16);
      }
    }
    context.putImageData(image, x, y);
  },

  page_next_event__deps: ['$Page'],
  page_next_event: function(out) {
    var e = Page.queue.shift();
    if (!e) return 0;
    HEAP32[out >> 2] = e.a;
    HEAP32[(out >> 2) + 1] = e.b;
    HEAP32[(out >> 2) + 2] = e.c;
    HEAP32[(out >> 2) + 3] = e.d;
    return e.kind;
  },

  page_wait_event__deps: ['$Page'],
  page_wait_event: function() {
    Asyncify.handleSleep(function(wakeUp) {
      if (Page.queue.length) Page.yield_now(wakeUp);
      else Page.wake = wakeUp;
    });
  },

  // Gives the page back until the deadline (performance.now() milliseconds): the page's events
  // are handled meanwhile and go into the queue.
  page_sleep_until__deps: ['$Page'],
  page_sleep_until: function(deadline) {
    Asyncify.handleSleep(function(wakeUp) {
      var again = function() {
        if (performance.now() >= deadline) wakeUp();
        else Page.yield_now(again);
      };
      Page.yield_now(again);
    });
  },

  // Gives the page back until its next frame has been drawn. A hidden tab draws none: there the
  // page is given back once and the run goes on, as a minimised window's does on the desktop.
  page_next_frame__deps: ['$Page'],
  page_next_frame: function() {
    Asyncify.handleSleep(function(wakeUp) {
      if (document.hidden) {
        Page.yield_now(wakeUp);
        return;
      }
      var woken = false;
      var wake = function() {
        if (woken) return;
        woken = true;
        document.removeEventListener('visibilitychange', hidden);
        Page.yield_now(wakeUp);
      };
      var hidden = function() { if (document.hidden) wake(); };
      document.addEventListener('visibilitychange', hidden);
      requestAnimationFrame(wake);
    });
  },

  page_hidden: function() { return document.hidden ? 1 : 0; },

  page_now: function() { return performance.now(); },

  page_show_error__deps: ['$Page'],
  page_show_error: function(caption, text) {
    var title = UTF8ToString(caption), message = UTF8ToString(text);
    Asyncify.handleSleep(function(wakeUp) {
      var box = document.getElementById('error-box');
      document.getElementById('error-box-caption').textContent = title;
      document.getElementById('error-box-text').textContent = Page.display_text(message);
      var ok = document.getElementById('error-box-ok');
      var done = function() {
        box.removeEventListener('close', done);
        Page.yield_now(wakeUp);
      };
      box.addEventListener('close', done);
      box.showModal();
      Page.fit_while_open(box, 560);
      ok.focus();
    });
  },

  page_decimal_separator__deps: ['$Page'],
  page_decimal_separator: function() {
    var point = '.';
    try {
      var parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
      for (var i = 0; i < parts.length; ++i)
        if (parts[i].type === 'decimal' && parts[i].value) point = parts[i].value;
    } catch (e) {}
    return Page.c_string(point);
  },

  // The page's file name without folder and extension, first character unchanged and the rest in
  // lower case, as the desktop makes its title of the executable's.
  page_title__deps: ['$Page'],
  page_title: function() {
    var file = '';
    try { file = decodeURIComponent(location.pathname.split('/').pop() || ''); } catch (e) {}
    var dot = file.lastIndexOf('.');
    if (dot > 0) file = file.slice(0, dot);
    if (!file) file = 'talvo1';
    var chars = Array.from(file);
    return Page.c_string(chars[0] + chars.slice(1).join('').toLowerCase());
  },

  page_painted__deps: ['$Page'],
  page_painted: function() {
    requestAnimationFrame(function() {
      window.talvoFirstPaint = performance.now();
      document.documentElement.dataset.painted = '1';
      // Taken once this frame is drawn: what waits for the first frame can come now.
      Page.post(Page.kinds.locale);
    });
    Page.watch_view();
  },

  page_handled__deps: ['$Page'],
  page_handled: function(name, start, end) {
    window.dispatchEvent(new CustomEvent('talvo-handled', {
      detail: {id: UTF8ToString(name), start: start, end: end}
    }));
  }
});
