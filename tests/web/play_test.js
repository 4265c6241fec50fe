'use strict';
// The browser's game against a real frothex-server on 127.0.0.1, in Debian's headless
// Chromium: the page loads from the server and reaches the main menu, a tap on the canvas lands
// on the button under it, and a whole scripted game gives the same frames, pixel for pixel, as
// the desktop build's --headless --script --fast run of the same script and epoch.
// The synchronisation goes through the page's fetch to the server it came from: an account logs
// in from the page, and the settings the page kept hold its alias and the fetched tournament.
// A phone-sized page (390 by 844, three device pixels to one) plays with touches; its portrait
// and landscape screenshots land in FROTHEX_WEB_SHOTS (default: the temporary folder).
// A browser that refuses the page its storage gets the game all the same, with the menu's
// notice that results will not be saved.
// Hiding the page (another tab, another app, the phone locked) pauses a running level.
// Once opened, the page starts and reaches the menu with its server gone.
// Usage: node play_test.js --server BIN --game BIN --script-maker BIN --play DIR
const assert = require('assert');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, after, before } = require('node:test');
const { launch } = require('./browser');

const kEpoch = 1100000000;
const kMenuButtons = { help: [160, 94], hallOfFame: [160, 77] };
let kTournamentId = 0;

// Taps on the on-screen keyboard's lower keys, whose first row starts at (91, 125).
function typeOnScreen(text) {
  const rows = ['\\1234567890-=', 'qwertyuiop[]', "asdfghjkl;'", 'zxcvbnm,./'];
  const offsets = [0, 30, 40, 50];
  let lines = '';
  for (const c of text) {
    const r = rows.findIndex((row) => row.includes(c));
    assert.ok(r >= 0, `no key for ${c}`);
    lines += `tap ${91 + offsets[r] + 14 * rows[r].indexOf(c) + 7} ${125 + 14 * r}\nwait 100\n`;
  }
  return lines;
}

// Plays a script in a fresh page up to its shot /shots/done.png; returns the page's browser.
async function playScript(script) {
  const browser = await launch();
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument((text) => { window.frothexScript = text; },
    `${script}shot /shots/done.png\n`);
  await page.goto(`${origin}/play/?script=1&epoch=${kEpoch}`);
  await page.waitForFunction(() => {
    try {
      return Module.FS.stat('/shots/done.png').size > 0;
    } catch (e) {
      return false;
    }
  }, { timeout: 0, polling: 250 });
  return { browser, page, errors };
}

function option(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return path.resolve(process.argv[at + 1]);
}
const server = option('--server');
const game = option('--game');
const scriptMaker = option('--script-maker');
const playDir = option('--play');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'frothex-web-test-'));
// The phone's screenshots, kept for a person to look at.
const shotDir = process.env.FROTHEX_WEB_SHOTS || path.join(os.tmpdir(), 'frothex-web-shots');
fs.mkdirSync(shotDir, { recursive: true });
let serverProcess = null;
let origin = '';

const serverDb = path.join(work, 'server.sqlite3');

// The admin command line on the test's server store; its standard output.
function admin(args, input) {
  return execFileSync(server, ['--db', serverDb, ...args], { input: input || '' }).toString();
}

// listen: the address, by default a free port of 127.0.0.1.
function startServer(listen = '127.0.0.1:0') {
  return new Promise((resolve, reject) => {
    const child = spawn(server, ['--db', serverDb, 'serve', '--listen', listen, '--play', playDir],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on (127\.0\.0\.1:\d+)/.exec(out);
      if (m) resolve({ child, origin: `http://${m[1]}` });
    });
    child.stderr.resume();
    child.on('exit', (code) => reject(new Error(`frothex-server ended with ${code}: ${out}`)));
  });
}

// The desktop build's frames of a script, as PNG bytes by name.
// dataDir: the settings to start with (kept), else new ones.
function desktopShots(script, names, dataDir) {
  const dir = fs.mkdtempSync(path.join(work, 'desktop-'));
  const data = dataDir || path.join(dir, 'data');
  const file = path.join(dir, 'script.txt');
  fs.writeFileSync(file, script.replaceAll('/shots/', `${dir}/`));
  execFileSync(game, ['--headless', '--data-dir', data, '--script', file,
    '--fast', '--epoch', String(kEpoch)], { stdio: 'inherit' });
  const shots = { dataDir: data };
  for (const name of names) shots[name] = fs.readFileSync(path.join(dir, name));
  return shots;
}

// How many pixels of a PNG differ from the canvas (canvas: null) or from another PNG, in the
// rows from top up to (not with) bottom.
async function differingPixels(page, expectedPng, actualPng, top = 0, bottom = 240) {
  return page.evaluate(async (expected, actual, first, last) => {
    async function pixels(source) {
      const c = new OffscreenCanvas(320, 240);
      const g = c.getContext('2d');
      if (source === null) {
        g.drawImage(document.getElementById('canvas'), 0, 0);
      } else {
        const bytes = Uint8Array.from(atob(source), (ch) => ch.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        if (bitmap.width !== 320 || bitmap.height !== 240) return null;
        g.drawImage(bitmap, 0, 0);
      }
      return g.getImageData(0, 0, 320, 240).data;
    }
    const a = await pixels(expected);
    const b = await pixels(actual);
    if (!a || !b) return -1;
    let differ = 0;
    for (let i = first * 320 * 4; i < last * 320 * 4; i += 4) {
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differ++;
    }
    return differ;
  }, expectedPng.toString('base64'), actualPng ? actualPng.toString('base64') : null, top,
  bottom);
}

// Waits, without a time limit of its own (the test runner's holds), until the canvas shows the
// frame; returns how many pixels differed at the last look.
async function untilCanvasShows(page, png, looks) {
  let differ = -1;
  for (let i = 0; i < looks; i++) {
    differ = await differingPixels(page, png, null);
    if (differ === 0) return 0;
    await new Promise((r) => setTimeout(r, 250));
  }
  return differ;
}

before(async () => {
  admin(['add-account', 'ann', '--alias', 'Ann'], 'sesame42\n');
  kTournamentId = Number(admin(['add-tournament', '--title', 'Spring Cup', '--start', 'now',
    '--days', '7', '--seed', '42']).trim());
  const started = await startServer();
  serverProcess = started.child;
  origin = started.origin;
});

after(() => {
  if (serverProcess) serverProcess.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
});

test('the page reaches the menu, and a tap on the canvas opens the button under it', async () => {
  const [hx, hy] = kMenuButtons.help;
  const expected = desktopShots(`wait 7200\nshot /shots/menu.png\ntap ${hx} ${hy}\nwait 400\n` +
    'shot /shots/help.png\n', ['menu.png', 'help.png']);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const reply = await page.goto(`${origin}/play/`);
    assert.strictEqual(reply.status(), 200);
    // 120 s of looks: the intro takes 7 s, a loaded machine may draw it slowly.
    assert.strictEqual(await untilCanvasShows(page, expected['menu.png'], 480), 0,
      `the menu never appeared; page errors: ${errors.join('; ')}`);
    // The canvas is scaled by whole device pixels and centred: 3 times in 1000 by 800.
    const box = await page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    assert.deepStrictEqual(box, { x: 20, y: 40, w: 960, h: 720 });
    await page.mouse.click(box.x + (hx + 0.5) * 3, box.y + (hy + 0.5) * 3);
    assert.strictEqual(await untilCanvasShows(page, expected['help.png'], 480), 0,
      'the tap on Help did not open the help as on the desktop');
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a whole scripted game gives the desktop build\'s frames, and its result outlives a reload', async () => {
  const script = execFileSync(scriptMaker, [String(kEpoch), '/shots']).toString();
  const names = [...script.matchAll(/^shot \/shots\/(\S+)$/gm)].map((m) => m[1]);
  assert.ok(names.length >= 5);
  const expected = desktopShots(script, names);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // The shots are written one after the other: once the one after the last is there, the
    // last is whole.
    const marked = `${script}shot /shots/done.png\n`;
    await page.evaluateOnNewDocument((text) => { window.frothexScript = text; }, marked);
    await page.goto(`${origin}/play/?script=1&epoch=${kEpoch}`);
    await page.waitForFunction(() => {
      try {
        return Module.FS.stat('/shots/done.png').size > 0;
      } catch (e) {
        return false;
      }
    }, { timeout: 0, polling: 250 });
    for (const name of names) {
      const shot = await page.evaluate((n) => {
        const bytes = Module.FS.readFile(`/shots/${n}`);
        let text = '';
        for (const b of bytes) text += String.fromCharCode(b);
        return btoa(text);
      }, name);
      assert.strictEqual(await differingPixels(page, expected[name], Buffer.from(shot, 'base64')),
        0, `${name} differs from the desktop's`);
    }
    // The result went to the browser's storage: a reload shows it in the hall of fame, as the
    // desktop's next start on the same settings does.
    await page.waitForFunction(() => Module.storeFlushes > 0 && !Module.frothexFlush.running,
      { timeout: 0, polling: 250 });
    const [fx, fy] = kMenuButtons.hallOfFame;
    const next = desktopShots(`wait 7200\ntap ${fx} ${fy}\nwait 400\nshot /shots/hof.png\n`,
      ['hof.png'], expected.dataDir);
    await page.evaluateOnNewDocument(() => { delete window.frothexScript; });
    await page.setViewport({ width: 640, height: 480 });
    await page.goto(`${origin}/play/`);
    assert.strictEqual(await untilCanvasShows(page, expected['menu.png'], 480), 0,
      'the menu never appeared after the reload');
    const box = await page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top };
    });
    await page.mouse.click(box.x + (fx + 0.5) * 2, box.y + (fy + 0.5) * 2);
    assert.strictEqual(await untilCanvasShows(page, next['hof.png'], 480), 0,
      'the hall of fame after the reload is not the desktop\'s');
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('an account logs in from the page, through the server it came from', async () => {
  // Menu, Tournament, Synchronize...: the login screen, the user name field focused.
  const script = 'wait 7200\ntap 160 128\nwait 300\ntap 105 221\nwait 300\n' +
    typeOnScreen('ann') + 'tap 150 96\nwait 100\n' + typeOnScreen('sesame42') +
    'tap 125 223\nwait 9000\n';
  const { browser, page, errors } = await playScript(script);
  try {
    // The page's settings, read back by the desktop build as a player's backup would be.
    const dir = fs.mkdtempSync(path.join(work, 'page-settings-'));
    for (const name of ['registry.sqlite3', 'registry.sqlite3-wal']) {
      const bytes = await page.evaluate((n) => {
        try {
          let text = '';
          for (const b of Module.FS.readFile(`/frothex/${n}`)) text += String.fromCharCode(b);
          return btoa(text);
        } catch (e) {
          return null;
        }
      }, name);
      if (bytes !== null) fs.writeFileSync(path.join(dir, name), Buffer.from(bytes, 'base64'));
    }
    const settings = execFileSync(game, ['--data-dir', dir, '--export-registry', '-']).toString();
    assert.match(settings, /"USER_ALIAS"="ann"/);
    assert.ok(settings.includes(`\\Tournaments\\${kTournamentId}]`), settings);
    assert.match(settings, /"Spring Cup"/);
    assert.doesNotMatch(settings, /sesame42/);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a phone-sized page plays with touches, in portrait and in landscape', async () => {
  const [hx, hy] = kMenuButtons.help;
  const expected = desktopShots(`wait 7200\nshot /shots/menu.png\ntap ${hx} ${hy}\nwait 400\n` +
    'shot /shots/help.png\n', ['menu.png', 'help.png']);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
      hasTouch: true });
    await page.goto(`${origin}/play/`);
    assert.strictEqual(await untilCanvasShows(page, expected['menu.png'], 480), 0,
      'the menu never appeared on the phone');
    // 1170 by 2532 device pixels: 3 to a screen pixel, centred.
    const box = await page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    assert.deepStrictEqual(box, { x: 35, y: 302, w: 320, h: 240 });
    await page.screenshot({ path: path.join(shotDir, 'phone-portrait.png') });
    await page.touchscreen.tap(box.x + hx + 0.5, box.y + hy + 0.5);
    assert.strictEqual(await untilCanvasShows(page, expected['help.png'], 480), 0,
      'the touch on Help did not open the help');
    // Turned: 2532 by 1170 device pixels take 4 to a screen pixel.
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
      hasTouch: true });
    await page.waitForFunction(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return Math.round(r.width * devicePixelRatio) === 1280 &&
        Math.round(r.height * devicePixelRatio) === 960;
    }, { timeout: 0, polling: 100 });
    await page.screenshot({ path: path.join(shotDir, 'phone-landscape.png') });
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a browser that refuses the storage gets the game and the menu\'s notice', async () => {
  const expected = desktopShots('wait 7200\nshot /shots/menu.png\n', ['menu.png']);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // As in a private window that allows no IndexedDB.
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', {
        get() { throw new DOMException('The user denied permission', 'SecurityError'); },
      });
    });
    await page.goto(`${origin}/play/`);
    // The menu above, and at its foot the notice in place of the menu's own line.
    let above = -1;
    let foot = 0;
    for (let i = 0; i < 480 && !(above === 0 && foot > 1000); i++) {
      await new Promise((r) => setTimeout(r, 250));
      above = await differingPixels(page, expected['menu.png'], null, 0, 200);
      foot = await differingPixels(page, expected['menu.png'], null, 200, 240);
    }
    assert.strictEqual(above, 0, 'the menu never appeared');
    assert.ok(foot > 1000, `the notice is not at the menu's foot (${foot} pixels differ)`);
    assert.strictEqual(await page.evaluate(() => Module.storeReady), false);
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a page opened once starts again with its server gone', async () => {
  const menu = desktopShots('wait 7200\nshot /shots/menu.png\n', ['menu.png'])['menu.png'];
  const own = await startServer();
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${own.origin}/play/`);
    assert.strictEqual(await untilCanvasShows(page, menu, 480), 0, 'the menu never appeared');
    // Every file kept, by the worker that now controls the page.
    await page.waitForFunction(async () => {
      const cache = await caches.open('frothex-play');
      return (await cache.keys()).length >= 10 && navigator.serviceWorker.controller !== null;
    }, { timeout: 0, polling: 250 });
    own.child.kill('SIGTERM');
    await new Promise((r) => own.child.once('exit', r));
    await page.reload();
    assert.strictEqual(await untilCanvasShows(page, menu, 480), 0,
      'the menu did not appear without the server');
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
    own.child.kill('SIGTERM');
  }
});

test('hiding the page pauses a running level', async () => {
  const menu = desktopShots('wait 7200\nshot /shots/menu.png\n', ['menu.png'])['menu.png'];
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 640, height: 480 });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${origin}/play/`);
    assert.strictEqual(await untilCanvasShows(page, menu, 480), 0, 'the menu never appeared');
    await page.mouse.click(2 * 160 + 1, 2 * 60 + 1);  // Play
    const frame = () => page.evaluate(() => {
      const c = new OffscreenCanvas(320, 240);
      const g = c.getContext('2d');
      g.drawImage(document.getElementById('canvas'), 0, 0);
      return Array.from(g.getImageData(0, 0, 320, 240).data.filter((_, i) => i % 4 === 0))
        .join(',');
    });
    // The level runs: its clock and mug change the picture from one second to the next.
    let before = await frame();
    let moving = false;
    for (let i = 0; i < 120 && !moving; i++) {
      await new Promise((r) => setTimeout(r, 1000));
      const now = await frame();
      moving = now !== before && i > 3;
      before = now;
    }
    assert.ok(moving, 'the level never ran');
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true,
        get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    // Paused: once the pause is drawn, nothing moves for two seconds.
    let still = false;
    let last = await frame();
    for (let i = 0; i < 60 && !still; i++) {
      await new Promise((r) => setTimeout(r, 2000));
      const now = await frame();
      still = now === last;
      last = now;
    }
    assert.ok(still, 'the level went on behind the hidden page');
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});
