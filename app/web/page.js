// The page around the game: its command line, the loading bar, touches and
// the screen (full screen and landscape where the browser allows, no browser
// gestures), and what a test or the player's browser may read back:
//   ishReport()     the game's report now (the JSON of --report), or null
//   ishStats()      frames drawn, their times, when the first one came
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var statusText = document.getElementById('status-text');
  var bar = document.querySelector('#bar > div');

  // Saved data lives in IndexedDB (mounted at /save by the program, see pre.js).
  var args = ['--assets', '/assets', '--data-dir', '/save/ironshift'];
  var query = new URLSearchParams(window.location.search);
  var seed = query.get('seed');
  if (seed !== null && /^[0-9]{1,19}$/.test(seed)) args.push('--seed', seed);

  var stats = { frames: 0, firstFrameAt: null, frameMs: [], intervalMs: [] };
  var lastFrameStart = null;

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m) bar.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))) + '%';
      if (text) statusText.textContent = text.replace(/\s*\(.*\)\s*$/, '') || 'Loading…';
    },
    preMainLoop: function () {
      var now = performance.now();
      if (lastFrameStart !== null) push(stats.intervalMs, now - lastFrameStart);
      lastFrameStart = now;
    },
    onExit: function (code) {
      if (Module['ishSaveNow']) Module['ishSaveNow']();
      document.getElementById('ended').style.display = 'flex';
      console.log('the game ended with exit code ' + code);
    },
  };
  // After each frame: its time, and the first screen's arrival.
  window.ishAfterFrame = function () {
    stats.frames++;
    if (lastFrameStart !== null) push(stats.frameMs, performance.now() - lastFrameStart);
    if (stats.firstFrameAt === null) {
      stats.firstFrameAt = performance.now();
      document.getElementById('status').style.display = 'none';
      document.body.classList.add('started');
    }
  };
  function push(list, value) { list.push(value); if (list.length > 600) list.shift(); }

  window.ishStats = function () {
    return { frames: stats.frames, firstFrameAt: stats.firstFrameAt,
             frameMs: stats.frameMs.slice(), intervalMs: stats.intervalMs.slice() };
  };
  // Where the active UI element `name` is, in the page's (CSS) pixels: the
  // game lays out in drawable pixels, the canvas may be drawn at another
  // scale (device pixel ratio).
  window.ishFind = function (name) {
    if (!Module['_ish_ui_centre']) return null;
    var bytes = Module['lengthBytesUTF8'](name) + 1;
    var at = Module['_malloc'](bytes);
    Module['stringToUTF8'](name, at, bytes);
    var text = Module['UTF8ToString'](Module['_ish_ui_centre'](at));
    Module['_free'](at);
    if (!text) return null;
    var found = JSON.parse(text);
    var box = canvas.getBoundingClientRect();
    return { x: box.left + found.x * box.width / found.width, y: box.top + found.y * box.height / found.height };
  };
  window.ishReport = function () {
    if (!Module['_ish_report_json']) return null;
    var text = Module['UTF8ToString'](Module['_ish_report_json']());
    return text ? JSON.parse(text) : null;
  };

  // Touches are the game's: no scrolling, pinching, double-tap zoom or
  // pull-to-refresh, whatever the browser's defaults.
  function block(event) { if (event.cancelable) event.preventDefault(); }
  ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu'].forEach(function (name) {
    document.addEventListener(name, block, { passive: false });
  });
  canvas.addEventListener('touchstart', block, { passive: false });
  canvas.addEventListener('touchend', block, { passive: false });

  // The first touch (or click) unlocks sound, and asks for full screen held
  // sideways where the browser allows it (a refusal changes nothing).
  var unlocked = false;
  function firstTouch() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    if (unlocked) return;
    unlocked = true;
    var root = document.documentElement;
    var ask = root.requestFullscreen || root.webkitRequestFullscreen;
    if (ask && !document.fullscreenElement && document.fullscreenEnabled !== false) {
      try {
        var asked = ask.call(root, { navigationUI: 'hide' });
        if (asked && asked.then) {
          asked.then(function () {
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
          }).catch(function () {});
        }
      } catch (e) { /* not allowed here */ }
    }
  }
  ['touchstart', 'pointerdown', 'keydown'].forEach(function (name) {
    document.addEventListener(name, firstTouch, { capture: true, passive: true });
  });
})();
