// The browser build played in a real browser: Debian's Chromium, headless on
// its software GPU, driven over the DevTools protocol on 127.0.0.1 with
// playwright-core, touched as a phone is touched.
//
//   node tests/web/browser_test.mjs BUILD_WEB_DIR [SHOTS_DIR]
//
// First visit, on a fresh browser profile: the consent, the privacy notice,
// Play, the robot selection, the mission and level screens to level 1, and
// the mission's Start; the game's report (the JSON of --report, read through
// the page) must show the scene "The City 1" and level index 0. Then the page
// is loaded again: the progress saved in the browser's storage must be there
// (no consent asked again, the chosen robot and the level screens kept).
// Last, a damaged store is set aside and the game starts from its defaults.
// Screenshots of each step go to SHOTS_DIR; the frame times of the level and
// the time to the first screen are printed.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const shots = path.resolve(process.argv[3] || path.join(build, 'browser-test'));
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const width = 1280;
const height = 720;

let passed = 0;
let failed = 0;
function check(ok, what, detail) {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}${detail !== undefined ? ` (${detail})` : ''}`);
  }
  return ok;
}

const children = [];
function stopChildren() {
  for (const child of children) {
    if (child.exitCode === null) child.kill('SIGTERM');
  }
}
process.on('exit', stopChildren);

// Starts `command` and resolves with the first match of `pattern` in what it prints.
function startAndWatch(command, args, pattern, what) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(child);
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start within 30 s:\n${seen}`)), 30000);
    const look = (chunk) => {
      seen += chunk.toString();
      const m = pattern.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve({ child, match: m });
      }
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} ended (exit code ${code}) before it was ready:\n${seen}`));
    });
  });
}

async function until(what, test, timeoutMs = 20000, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
    await new Promise((r) => setTimeout(r, stepMs));
  }
}

// A collector for the game's analytics on 127.0.0.1: takes each batch the
// page's fetch posts (answering the browser's cross-origin checks) and keeps
// its events.
function startCollector() {
  const batches = [];
  const server = http.createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Headers', 'content-type, authorization');
    res.setHeader('Access-Control-Allow-Methods', 'POST');
    if (req.method === 'OPTIONS') { res.writeHead(204); res.end(); return; }
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      try {
        batches.push({ auth: req.headers.authorization || '', events: JSON.parse(body).events });
        res.writeHead(200);
      } catch (e) {
        res.writeHead(400);
      }
      res.end();
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, batches,
    url: `http://127.0.0.1:${server.address().port}/events` })));
}

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  const web = path.join(build, 'web');
  if (!fs.existsSync(path.join(web, 'index.html'))) throw new Error(`${web}: no page there: build the web version first`);

  process.env.ISH_SERVE_QUIET = '1';
  const server = await startAndWatch('python3', [path.join(root, 'tools', 'web', 'serve.py'), web, '--port', '0'],
                                     /served at (http:\/\/127\.0\.0\.1:\d+\/)/, 'the page server');
  const address = server.match[1];

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ironshift-chromium-'));
  const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required',
                 // Nothing leaves this machine: every name but 127.0.0.1 fails to resolve (the
                 // game's own web pages, opened in a new tab, go nowhere).
                 '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
                 `--window-size=${width},${height}`, `--user-data-dir=${profile}`,
                 '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', 'about:blank'];
  // Chromium's sandbox refuses to run as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
  const chrome = await startAndWatch(browserPath, flags, /DevTools listening on (ws:\/\/127\.0\.0\.1:\d+\/\S+)/,
                                     'Chromium');
  const browser = await chromium.connectOverCDP(chrome.match[1]);
  try {
    await play(browser, address);
  } finally {
    await browser.close().catch(() => {});
    stopChildren();
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    } catch (e) { /* the browser's last files; the folder is a temporary one */ }
  }
}

async function play(browser, address) {
  const context = browser.contexts()[0];
  const page = context.pages()[0] || (await context.newPage());
  await page.setViewportSize({ width, height });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`page error: ${e.message}`));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  const report = () => page.evaluate(() => window.ishReport && window.ishReport());
  const scene = async () => (await report())?.scene;
  const shot = async (name) => {
    const file = path.join(shots, `${name}.png`);
    await page.screenshot({ path: file });
    console.log(`screenshot: ${file}`);
  };
  const tap = async (at) => {
    const point = { x: at.x, y: at.y, id: 1, radiusX: 4, radiusY: 4, force: 1 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await page.waitForTimeout(80);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForTimeout(150);
  };
  // One finger down and up on the centre of the active element `name`. A
  // house interstitial in the way (they come with screen changes, drawn over
  // everything as on the desktop) is closed first with its own close button,
  // once that appears, as a player closes it.
  let advertsClosed = 0;
  const touch = async (name) => {
    const at = await until(`${name} on screen`, async () => {
      const found = await page.evaluate((n) => ({
        advert: window.ishFind('HouseInterstitial'), close: window.ishFind('HouseInterstitialClose'),
        target: window.ishFind(n) }), name);
      if (found.close) {
        if (advertsClosed === 0) await shot('house-advert');
        await tap(found.close);
        advertsClosed++;
        return null;
      }
      return found.advert ? null : found.target;
    });
    await tap(at);
  };
  const inScene = (name, timeoutMs) => until(`the scene "${name}"`, async () => (await scene()) === name, timeoutMs);
  const saved = async () => (await report())?.saved || {};

  // ---- First visit -------------------------------------------------------
  const started = Date.now();
  await page.goto(`${address}?seed=3`);
  const stats = await until('the first screen', () =>
    page.evaluate(() => { const s = window.ishStats && window.ishStats(); return s && s.firstFrameAt !== null && s; }),
  60000);
  const firstScreenMs = stats.firstFrameAt;
  console.log(`first screen after ${Math.round(firstScreenMs)} ms of page time (${Date.now() - started} ms wall)`);
  check(await page.evaluate(() => {
    const c = document.createElement('canvas');
    return !!c.getContext('webgl2');
  }), 'the browser offers WebGL 2');
  check((await scene()) === 'StartUp', 'the game starts on the start-up screen', await scene());
  await page.waitForTimeout(300);
  await shot('01-startup');

  await touch('ConsentOkButton');
  await until('the consent saved', async () => (await saved()).ConsentAd === 1, 5000).catch(() => {});
  check((await saved()).ConsentAd === 1, 'the consent is saved', JSON.stringify(await saved()));
  await shot('02-consent-accepted');
  await inScene('MainMenu3', 15000);
  await page.waitForTimeout(300);
  await shot('03-main-menu-privacy');
  await touch('PrivacyAcceptButton');
  await touch('PlayButton');
  await inScene('PlayerSelection');
  await page.waitForTimeout(300);
  await shot('05-robot-selection');
  await touch('NextButton');
  await touch('NextButton');
  await touch('SelectButton');
  await inScene('LevelSelection');
  check((await saved()).Robot === 2, 'the third robot is chosen and saved', (await saved()).Robot);
  await page.waitForTimeout(300);
  await shot('06-missions');
  await touch('Group1Button');
  await inScene('MissionOneLevels');
  await page.waitForTimeout(300);
  await shot('07-levels');
  await touch('Level1Button');
  await inScene('The City 1', 20000);
  await page.waitForTimeout(500);
  await shot('08-briefing');
  await touch('StartButton');
  await page.waitForTimeout(1000);
  const level = await report();
  check(level.scene === 'The City 1', 'the report shows the scene "The City 1"', level.scene);
  check(level.level_index === 0, 'the report shows level index 0', level.level_index);
  check(level.analytics.includes('Select_Level_0'), 'the level choice was sent to analytics');
  await shot('09-level-1');

  // The level's frame times, measured by the page over four seconds of play.
  await page.evaluate(() => { window.ishStatsFrom = window.ishStats().frames; });
  const before = await page.evaluate(() => window.ishStats());
  await page.waitForTimeout(4000);
  const after = await page.evaluate(() => window.ishStats());
  const frames = after.frames - before.frames;
  const recent = after.frameMs.slice(-frames);
  const intervals = after.intervalMs.slice(-frames);
  const mean = (list) => list.reduce((a, b) => a + b, 0) / Math.max(1, list.length);
  const sorted = [...recent].sort((a, b) => a - b);
  console.log(`level 1 in headless Chromium: ${(frames / 4).toFixed(1)} frames a second; ` +
              `frame work ${mean(recent).toFixed(1)} ms mean, ${sorted[Math.floor(sorted.length * 0.95)]?.toFixed(1)} ms ` +
              `95th percentile; ${mean(intervals).toFixed(1)} ms between frames`);
  check(frames > 0, 'the level draws frames', frames);
  await shot('10-level-1-playing');

  // Two fingers at once: one holds the joystick and pushes it, the other
  // presses the gun button meanwhile; the press must not be lost.
  const firesBefore = (await report()).log.filter((l) => l.includes('firebuttonin')).length;
  const stick = await until('the joystick', () => page.evaluate(() => window.ishFind('playerjoystick')));
  const gun = await until('the gun button', () => page.evaluate(() => window.ishFind('GunButton')));
  const finger1 = { x: stick.x, y: stick.y, id: 1, radiusX: 4, radiusY: 4, force: 1 };
  const pushed = { ...finger1, x: stick.x + 40, y: stick.y - 30 };
  const finger2 = { x: gun.x, y: gun.y, id: 2, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger1] });
  await page.waitForTimeout(150);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [pushed] });
  await page.waitForTimeout(150);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [pushed, finger2] });
  // Both held until the game has seen the press (a slow software GPU may take a while a frame).
  await until('the gun press', async () => (await report()).log.filter((l) => l.includes('firebuttonin')).length >
    firesBefore, 5000).catch(() => {});
  await shot('11-two-fingers');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [pushed] });
  await page.waitForTimeout(150);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(300);
  const firesAfter = (await report()).log.filter((l) => l.includes('firebuttonin')).length;
  check(firesAfter > firesBefore, 'the gun fires while another finger holds the joystick', `${firesBefore} -> ${firesAfter}`);

  // The page follows the screen: held upright it asks to be turned, and the
  // game draws at the device's pixel ratio over the whole page.
  await page.setViewportSize({ width: 400, height: 760 });
  await page.waitForTimeout(800);
  const upright = await page.evaluate(() => ({
    hint: getComputedStyle(document.getElementById('turn')).display,
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    css: [document.getElementById('canvas').clientWidth, document.getElementById('canvas').clientHeight],
    ratio: window.devicePixelRatio }));
  check(upright.hint !== 'none', 'held upright, the page asks to be turned sideways', upright.hint);
  check(upright.canvas[0] === Math.round(upright.css[0] * upright.ratio) &&
        upright.canvas[1] === Math.round(upright.css[1] * upright.ratio),
        'the game draws over the whole page at the pixel ratio', JSON.stringify(upright));
  await shot('12-upright');
  await page.setViewportSize({ width, height });
  await page.waitForTimeout(800);

  // Everything written has reached IndexedDB (each frame's writes go at its end).
  await until('the saved data in IndexedDB', () => page.evaluate(() => Module.ishSaveIsIdle()), 5000);
  const firstVisit = await saved();

  // ---- Second visit: the progress is kept --------------------------------
  // This visit also delivers its analytics to a collector, set in the
  // services file of the saved folder as a player's device would have it.
  const collector = await startCollector();
  await page.evaluate((url) => {
    FS.writeFile('/save/ironshift/services.json',
                 JSON.stringify({ analytics: { collector_url: url, collector_key: 'test-key' } }));
    Module.ishSaveNow();
  }, collector.url);
  await until('the services file in IndexedDB', () => page.evaluate(() => Module.ishSaveIsIdle()), 5000);
  await page.reload();
  await until('the first screen again', () =>
    page.evaluate(() => { const s = window.ishStats && window.ishStats(); return s && s.firstFrameAt !== null; }), 60000);
  await page.waitForTimeout(2500);
  const again = await report();
  check(again.saved.ConsentAd === 1 && again.saved.PrivacyPolicy === 1, 'the consent and privacy choices are kept',
        JSON.stringify(again.saved));
  check(again.saved.Robot === firstVisit.Robot && again.saved.LevelOpen === firstVisit.LevelOpen,
        'the chosen robot and the open levels are kept', JSON.stringify(again.saved));
  check(await page.evaluate(() => window.ishFind('ConsentOkButton') === null), 'the consent is not asked again');
  await shot('13-second-visit');
  // An event of this visit (Play) goes out from the frame, in a batch the
  // page's fetch posts.
  await inScene('MainMenu3', 15000);
  // Rate us: the game's page opens in a new tab (http and https only).
  // (The tab's address resolves nowhere here: what counts is where it went.)
  const asked = [];
  const onRequest = (r) => asked.push(r.url());
  context.on('request', onRequest);
  const opened = context.waitForEvent('page', { timeout: 10000 }).catch(() => null);
  await touch('RateButton');
  const tab = await opened;
  await until('the new tab\'s request', () => asked.length > 0, 5000).catch(() => {});
  context.off('request', onRequest);
  check(tab !== null && asked.includes('https://example.com/ironshift'), 'the rate-us page opens in a new tab',
        JSON.stringify(asked));
  check((await report()).opened_urls.includes('https://example.com/ironshift'), 'the report lists the page opened');
  if (tab) await tab.close();
  await page.bringToFront();
  await touch('PlayButton');
  await inScene('PlayerSelection');
  const delivered = await until('events at the collector', () => collector.batches.length > 0 && collector.batches, 15000)
    .catch(() => collector.batches);
  const names = delivered.flatMap((b) => b.events.map((e) => e.name));
  const sent = (await report()).analytics;
  check(names.includes('Play _'), 'the analytics events reach the collector through the page\'s fetch',
        JSON.stringify({ names, sent }));
  check(names.every((n) => sent.includes(n)) && delivered.every((b) => b.events.every((e) => e.id && e.session && e.time)),
        'the collector gets the events the game sent, stamped');
  check(delivered.every((b) => b.auth === 'Bearer test-key'), 'each batch carries the collector key');
  collector.server.close();

  // ---- Third visit: a damaged store is set aside -------------------------
  const storeFile = await page.evaluate(() => {
    const folder = '/save/ironshift';
    const name = 'settings.db';
    if (!FS.readdir(folder).includes(name)) return null;
    FS.writeFile(`${folder}/${name}`, 'this is not a database, only some words written over it '.repeat(200));
    Module.ishSaveNow();
    return name;
  });
  check(storeFile !== null, 'the saved settings store is a file in the saved folder', storeFile);
  await until('the damaged store in IndexedDB', () => page.evaluate(() => Module.ishSaveIsIdle()), 5000);
  await page.reload();
  await until('the first screen after the damage', () =>
    page.evaluate(() => { const s = window.ishStats && window.ishStats(); return s && s.firstFrameAt !== null; }), 60000);
  await page.waitForTimeout(2500);
  const fresh = await report();
  check(fresh.saved.ConsentAd === undefined || fresh.saved.ConsentAd === 0, 'the game starts from its defaults',
        JSON.stringify(fresh.saved));
  const aside = await page.evaluate(() => FS.readdir('/save/ironshift').filter((f) => f.includes('.damaged-')));
  check(aside.some((f) => /^settings\.db\.damaged-[0-9TZ]+$/.test(f)), 'the damaged file is kept aside',
        JSON.stringify(aside));
  check(fresh.log.some((l) => /damaged|set aside|cannot be read/i.test(l)), 'a log line names the damage');
  await shot('14-after-damage');

  fs.writeFileSync(path.join(shots, 'timings.json'), JSON.stringify({
    first_screen_ms: firstScreenMs, level_fps: frames / 4, level_frame_ms_mean: mean(recent),
    level_interval_ms_mean: mean(intervals), wasm_bytes: fs.statSync(path.join(build, 'web', 'ironshift.wasm')).size,
    data_bytes: fs.statSync(path.join(build, 'web', 'ironshift.data')).size,
  }, null, 2));
  fs.writeFileSync(path.join(shots, 'console.log'), lines.join('\n'));
}

main().then(() => {
  console.log(`browser test: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}, (error) => {
  console.log(`FAILED: ${error.message}`);
  failed++;
  console.log(`browser test: ${passed} passed, ${failed} failed`);
  process.exit(1);
});
