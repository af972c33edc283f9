// Runs before the game's main, in the browser and under node.
//
// Browser: the player's data folder (/save) lives in IndexedDB. It is read
// in before main starts; after every frame in which something under it was
// written, renamed or removed it is written back (one sync at a time, a
// change during a sync brings another), and again when the page is hidden
// or left, so a reload keeps what was saved.
//
// Node: the host's own folders appear at their own paths (except /usr,
// which holds the packed fonts), so the command line, scripts, reports and
// data folders work as on the desktop.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (ENVIRONMENT_IS_NODE) return;

  var root = '/save';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  var dirty = false, syncing = false, again = false;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    dirty = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('saving to the browser\'s storage failed: ' + err);
      if (again) { again = false; sync(); }
    });
  }
  Module['ishSaveIsIdle'] = function () { return !syncing && !dirty && !again; };
  // Every change under /save marks it for the end of the frame.
  function under(path) { return typeof path === 'string' && (path === root || path.indexOf(root + '/') === 0); }
  function watch(name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      if (under(pathOf.apply(null, arguments))) dirty = true;
      return result;
    };
  }
  watch('write', function (stream) { return stream && stream.path; });
  watch('truncate', function (path) { return typeof path === 'string' ? path : path && path.path; });
  watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  watch('rename', function (from, to) { return under(from) ? from : to; });
  watch('unlink', function (path) { return path; });
  watch('rmdir', function (path) { return path; });
  watch('mkdir', function (path) { return path; });
  watch('close', function (stream) { return stream && stream.path; });
  // After every frame: what the frame wrote goes to IndexedDB (batched per
  // frame), and the page counts the frame.
  Module['postMainLoop'] = function () {
    if (dirty) sync();
    if (typeof window.ishAfterFrame === 'function') window.ishAfterFrame();
  };
  // Also when the game's run ends (quit) and when the page is hidden or
  // left: a phone may kill a hidden page without another frame.
  Module['ishSaveNow'] = sync;
  function onHide() { sync(); }
  document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') onHide(); });
  window.addEventListener('pagehide', onHide);

  Module['addRunDependency']('ish-save');
  FS.syncfs(true, function (err) {
    if (err) console.error('reading the browser\'s storage failed: ' + err);
    Module['removeRunDependency']('ish-save');
  });
});

// Node: mounted once the packed files are in place (after every preRun), so
// a folder they fill is recognised and left to them. (The runtime's own
// environment flags are not set yet where this file runs.)
if (typeof process === 'object' && process.versions && process.versions.node) {
  Module['onRuntimeInitialized'] = function () {
    var fs = require('fs');
    fs.readdirSync('/').forEach(function (name) {
      if (name === 'dev' || name === 'proc' || name === 'sys') return;
      var host = '/' + name;
      var st;
      try { st = fs.statSync(host); } catch (e) { return; }
      if (!st.isDirectory()) return;
      // A folder the program already fills (the packed assets and fonts
      // under /assets and /usr) keeps its packed files.
      var inside = null;
      try { inside = FS.readdir(host); } catch (e) { /* not there yet */ }
      if (inside && inside.length > 2) return;
      if (!inside) FS.mkdir(host);
      try { FS.mount(NODEFS, { root: host }, host); } catch (e) { /* not mountable */ }
    });
    try { FS.chdir(process.cwd()); } catch (e) { /* cwd outside the mounts */ }
  };
}
