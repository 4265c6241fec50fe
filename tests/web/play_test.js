'use strict';
// The browser's game against a real frothex-server on 127.0.0.1, in Debian's headless
// Chromium: the page loads from the server and reaches the main menu, a tap on the canvas lands
// on the button under it, and a whole scripted game gives the same frames, pixel for pixel, as
// the desktop build's --headless --script --fast run of the same script and epoch.
// The synchronisation goes through the page's fetch to the server it came from: an account logs
// in from the page, and the settings the page kept hold its alias and the fetched tournament.
// A phone-sized page (390 by 844, three device pixels to one) plays with touches; its portrait
// and landscape screenshots land in FROTHEX_WEB_SHOTS (default: the temporary folder).
// A browser that refuses the page its storage, or whose storage takes no more writes, gets the
// game all the same, with the menu's notice that results will not be saved.
// Hiding the page (another tab, another app, the phone locked) pauses a running level.
// Once opened, the page starts and reaches the menu with its server gone.
// Usage: node play_test.js --server BIN --game BIN --script-maker BIN --play DIR
const assert = require('assert');
const { spawnSync, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, after, before } = require('node:test');
const { launch } = require('./browser');
const { serve } = require('./server');

const kEpoch = 1100000000;
const kMenuButtons = { help: [160, 94], hallOfFame: [160, 77] };
// A phone held upright: 390 by 844 points, three device pixels to a point, touches.
const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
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

// Waits, without a time limit of its own (the test runner's holds), until the page's script
// has written the shot. The shots are written one after the other: once the one after a shot
// is there, that shot is whole.
async function shotWritten(page, name) {
  await page.waitForFunction((file) => {
    try {
      return Module.FS.stat(file).size > 0;
    } catch (e) {
      return false;
    }
  }, { timeout: 0, polling: 250 }, `/shots/${name}`);
}

// A new page of the browser, and the list that its scripts' uncaught errors go to.
async function watchedPage(browser) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { page, errors };
}

// Loads the game in the page with a script given before the page's own; the script's
// identifier among those, which stays with the page until removed.
async function loadWithScript(page, script) {
  const given = await page.evaluateOnNewDocument((text) => { window.frothexScript = text; },
    script);
  await page.goto(`${origin}/play/?script=1&epoch=${kEpoch}`);
  return given.identifier;
}

// Plays a script in a fresh page up to its shot /shots/done.png; returns the page's browser,
// and the script's identifier among those the page is given before its own.
async function playScript(script, extraArgs = [], viewport = null) {
  const browser = await launch(extraArgs);
  const { page, errors } = await watchedPage(browser);
  if (viewport) await page.setViewport(viewport);
  const given = await loadWithScript(page, `${script}shot /shots/done.png\n`);
  await shotWritten(page, 'done.png');
  return { browser, page, errors, script: given };
}

// The program time a script lets pass, in milliseconds.
function scriptMs(script) {
  return [...script.matchAll(/^wait (\d+)$/gm)].reduce((sum, m) => sum + Number(m[1]), 0);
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
  return serve(server, ['--db', serverDb, 'serve', '--listen', listen, '--play', playDir]);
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

// A file of the page's file system, as bytes; null when it is not there.
async function pageFile(page, file) {
  const bytes = await page.evaluate((f) => {
    try {
      let text = '';
      for (const b of Module.FS.readFile(f)) text += String.fromCharCode(b);
      return btoa(text);
    } catch (e) {
      return null;
    }
  }, file);
  return bytes === null ? null : Buffer.from(bytes, 'base64');
}

// Until the game has ended (a script's end ends it) and the page has written its store through
// to the browser's storage: only then is every write of the game in the store.
async function storeReleased(page) {
  await until((what) => page.evaluate(what),
    () => window.Module !== undefined && Module.storeReleased === true);
}

// Until evaluate(what), an evaluation in the page, is true, without a time limit of its own;
// asked from here every 100 ms: a page whose clock stands still has been seen to keep
// puppeteer's own in-page wait from ever ending.
async function until(evaluate, what) {
  while (!(await evaluate(what))) await new Promise((r) => setTimeout(r, 100));
}

// The page's settings files copied into a new folder, as a player's backup would be.
async function pageSettings(page) {
  const dir = fs.mkdtempSync(path.join(work, 'page-settings-'));
  for (const name of ['registry.sqlite3', 'registry.sqlite3-wal']) {
    const bytes = await pageFile(page, `/frothex/${name}`);
    if (bytes !== null) fs.writeFileSync(path.join(dir, name), bytes);
  }
  return dir;
}

// The settings of a folder as the desktop build exports them; fails on a damaged store.
function exportOf(dir) {
  const run = spawnSync(game, ['--data-dir', dir, '--export-registry', '-']);
  assert.strictEqual(run.status, 0, run.stderr.toString());
  assert.strictEqual(run.stderr.toString(), '', 'the store opened with a complaint');
  return run.stdout.toString();
}

// The text of one key's section of an export, up to the next key.
function section(exported, key) {
  const head = `[Software\\qorvel\\Frothex\\${key}]\n`;
  const at = exported.indexOf(head);
  if (at < 0) return '';
  const end = exported.indexOf('\n[', at + head.length);
  return exported.slice(at, end < 0 ? undefined : end);
}

function dword(value) {
  return `dword:${value.toString(16).padStart(8, '0')}`;
}

// Moves a tournament of the server's store back in time, as if that many seconds had passed.
function moveTournamentBack(id, seconds) {
  execFileSync('sqlite3', [serverDb, `UPDATE tournaments SET start_time = start_time - ${seconds}, ` +
    `end_time = end_time - ${seconds} WHERE id = ${id}`]);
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
    const { page, errors } = await watchedPage(browser);
    await page.setViewport({ width: 1000, height: 800 });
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
  const { browser, page, errors } = await playScript(script);
  try {
    for (const name of names) {
      assert.strictEqual(await differingPixels(page, expected[name],
        await pageFile(page, `/shots/${name}`)), 0, `${name} differs from the desktop's`);
    }
    // The result went to the browser's storage: a reload shows it in the hall of fame, as the
    // desktop's next start on the same settings does.
    await storeReleased(page);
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

test('a tournament round in the page: the server\'s table holds the score shown, under the account\'s alias', async () => {
  // Menu, Tournament, Synchronize...: the login screen, the user name field focused; after the
  // synchronisation the fetched tournament is made current.
  const toLogin = 'wait 7200\ntap 160 128\nwait 300\ntap 105 221\nwait 300\n';
  const login = `${toLogin}${typeOnScreen('ann')}tap 150 96\nwait 100\n` +
    `${typeOnScreen('sesame42')}tap 125 223\nwait 9000\ntap 100 57\nwait 300\n`;
  const deal = spawnSync(scriptMaker, [String(kEpoch), '/shots', '--tournament', '42',
    '--after', String(scriptMs(login))]);
  assert.strictEqual(deal.status, 0, deal.stderr.toString());
  const points = Number(deal.stderr.toString().trim());
  assert.ok(points > 0);
  // On a phone's screen, as the players of a tournament hold it.
  const { browser, page, errors } = await playScript(login + deal.stdout.toString(), [], kPhone);
  try {
    await storeReleased(page);
    const played = exportOf(await pageSettings(page));
    assert.match(played, /"USER_ALIAS"="ann"/);
    assert.match(played, /"Spring Cup"/);
    assert.doesNotMatch(played, /sesame42/);
    const row = section(played, `Tournaments\\${kTournamentId}\\0`);
    assert.match(row, /"PLAYER_NAME"="Ann"/, played);
    assert.ok(row.includes(`"SCORE"=${dword(points)}`), row);
    assert.deepStrictEqual(admin(['table', String(kTournamentId)]), '', 'nothing sent yet');
    // The game played minutes of program time in seconds, and the server takes no result that
    // ends after its own clock: the tournament moves back by that much.
    moveTournamentBack(kTournamentId, 600);

    // The next round keeps the user name: only the password is typed. Then its table.
    const again = `${toLogin}tap 150 96\nwait 100\n${typeOnScreen('sesame42')}` +
      'tap 125 223\nwait 9500\ntap 250 221\nwait 500\nshot /shots/hof.png\n';
    await loadWithScript(page, `${again}shot /shots/done.png\n`);
    await shotWritten(page, 'done.png');
    const table = admin(['table', String(kTournamentId)]);
    assert.match(table, new RegExp(`^1\tAnn\t${points}\t[0-9.]+\n$`), table);
    // The page's table is the desktop build's picture of the same settings.
    const shown = await pageFile(page, '/shots/hof.png');
    fs.writeFileSync(path.join(shotDir, 'tournament-table.png'), shown);
    const desktop = desktopShots(`${toLogin.replace('tap 105 221', 'tap 250 221')}` +
      'shot /shots/hof.png\n', ['hof.png'], await pageSettings(page));
    assert.strictEqual(await differingPixels(page, desktop['hof.png'], shown), 0,
      'the page\'s table is not what its settings hold');
    assert.match(section(exportOf(await pageSettings(page)), `Tournaments\\${kTournamentId}\\0`),
      new RegExp(`"SCORE"=${dword(points)}`));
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
    const { page, errors } = await watchedPage(browser);
    await page.setViewport(kPhone);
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

// The game plays on and its menu says, at its foot, that results will not be saved.
const kStorageRefusals = [
  {
    title: 'a browser that refuses the storage gets the game and the menu\'s notice',
    // As in a private window that allows no IndexedDB.
    refuse: () => {
      Object.defineProperty(window, 'indexedDB', {
        get() { throw new DOMException('The user denied permission', 'SecurityError'); },
      });
    },
    kept: false,
  },
  {
    title: 'a browser whose storage is full tells it on the menu, after the writes tried again',
    // The store is read from the browser's storage, but nothing more goes in.
    refuse: () => {
      IDBObjectStore.prototype.put = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    },
    kept: true,
  },
];
for (const refusal of kStorageRefusals) {
  test(refusal.title, async () => {
    const expected = desktopShots('wait 7200\nshot /shots/menu.png\n', ['menu.png']);
    const browser = await launch();
    try {
      const { page, errors } = await watchedPage(browser);
      await page.evaluateOnNewDocument(refusal.refuse);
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
      assert.strictEqual(await page.evaluate(() => Module.storeReady), refusal.kept);
      assert.deepStrictEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}

test('a page opened once starts again with its server gone', async () => {
  const menu = desktopShots('wait 7200\nshot /shots/menu.png\n', ['menu.png'])['menu.png'];
  const own = await startServer();
  const browser = await launch();
  try {
    const { page, errors } = await watchedPage(browser);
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
    const { page, errors } = await watchedPage(browser);
    await page.setViewport({ width: 640, height: 480 });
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

// Evaluates in the page as the page's own script would, without the user gesture that
// puppeteer's evaluation lends the page (which would let its sound start).
async function quietEvaluator(page) {
  const cdp = await page.createCDPSession();
  return async (expression) => {
    const reply = await cdp.send('Runtime.evaluate', { expression, returnByValue: true });
    return reply.result.value;
  };
}

// Put into the page before its scripts: what its sound output plays in its first 3 seconds,
// read from the blocks the program fills for the audio context.
function listenToSound() {
  const sound = { blocks: 0, seconds: 0, peak: 0 };
  window.frothexSound = sound;
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    let handler = null;
    node.addEventListener('audioprocess', (e) => {
      if (handler) handler.call(node, e);
      sound.blocks++;
      if (sound.seconds >= 3) return;
      sound.seconds += e.outputBuffer.duration;
      for (let c = 0; c < e.outputBuffer.numberOfChannels; c++) {
        for (const v of e.outputBuffer.getChannelData(c)) sound.peak = Math.max(sound.peak, Math.abs(v));
      }
    });
    Object.defineProperty(node, 'onaudioprocess', { get: () => handler, set: (f) => { handler = f; } });
    return node;
  };
}

test('the sound starts at the first tap, as loud as the options say, and silent when muted', async () => {
  const browser = await launch();
  try {
    const { page, errors } = await watchedPage(browser);
    await page.setViewport(kPhone);
    await page.evaluateOnNewDocument(listenToSound);
    const evaluate = await quietEvaluator(page);
    // The menu left alone past the intro, then a tap on its backdrop, away from any button.
    const firstSeconds = async () => {
      await page.goto(`${origin}/play/`);
      await until(evaluate, 'performance.now() > 8000 && !!(window.Module && Module.SDL2 && ' +
        'Module.SDL2.audioContext)');
      const state = 'JSON.stringify([Module.SDL2.audioContext.state, frothexSound])';
      const [before, untouched] = JSON.parse(await evaluate(state));
      assert.strictEqual(before, 'suspended', 'the sound ran before a gesture');
      assert.strictEqual(untouched.blocks, 0);
      // The canvas of a 390 by 844 phone: 3 device pixels to a screen pixel, centred.
      await page.touchscreen.tap(35 + 10, 302 + 200);
      await until(evaluate, 'frothexSound.seconds >= 3');
      const [after, heard] = JSON.parse(await evaluate(state));
      assert.strictEqual(after, 'running', 'the tap did not start the sound');
      return heard.peak;
    };
    // The options' volume slider, tapped at x (its left end mutes), kept when the menu returns.
    const setVolume = async (x) => {
      const script = await loadWithScript(page,
        `wait 7200\ntap 160 111\nwait 500\ndown ${x} 100\nup ${x} 100\nwait 300\ntap 28 17\n` +
        'wait 500\n');
      await storeReleased(page);
      await page.removeScriptToEvaluateOnNewDocument(script);
    };
    const half = await firstSeconds();
    assert.ok(half > 0.05, `the tune is not heard (peak ${half})`);
    await setVolume(78);
    const quarter = await firstSeconds();
    assert.ok(quarter > 0.02 && quarter < 0.75 * half,
      `a quarter's volume peaks at ${quarter}, half's at ${half}`);
    await setVolume(65);
    assert.strictEqual(await firstSeconds(), 0, 'muted, the sound is not silent');
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a full-screen control beside the canvas where the browser allows it, none where not', async () => {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(`${origin}/play/`);
    await page.waitForSelector('#fullscreen', { visible: true, timeout: 0 });
    const boxes = await page.evaluate(() => ['#canvas', '#fullscreen'].map((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }));
    const [canvas, control] = boxes;
    assert.ok(control.bottom <= canvas.top || control.left >= canvas.right,
      `the control covers the canvas: ${JSON.stringify(boxes)}`);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 0 });
    await page.waitForSelector('#fullscreen', { hidden: true, timeout: 0 });
    await page.close();  // and with it the game, which one tab at a time may run

    const without = await browser.newPage();
    await without.setViewport({ width: 1000, height: 800 });
    await without.evaluateOnNewDocument(() => {
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
    });
    await without.goto(`${origin}/play/`);
    await without.waitForFunction(() => window.Module !== undefined, { timeout: 0 });
    assert.strictEqual(await without.$eval('#fullscreen', (b) => b.hidden), true);
  } finally {
    await browser.close();
  }
});

test('a second tab waits for the game of the first, which a closed tab or the menu\'s exit ends', async () => {
  const menu = desktopShots('wait 7200\nshot /shots/menu.png\n', ['menu.png'])['menu.png'];
  const browser = await launch();
  try {
    const open = async () => {
      const page = await browser.newPage();
      await page.setViewport({ width: 640, height: 480 });
      await page.goto(`${origin}/play/`);
      return page;
    };
    const waits = async (page) => {
      await page.waitForSelector('#notice', { visible: true, timeout: 0 });
      assert.match(await page.$eval('#notice', (n) => n.textContent), /open in another tab/);
      assert.strictEqual(await page.evaluate(() => window.Module), undefined, 'a second game ran');
    };
    const first = await open();
    assert.strictEqual(await untilCanvasShows(first, menu, 480), 0, 'the menu never appeared');
    const second = await open();
    await waits(second);
    await first.close();
    assert.strictEqual(await untilCanvasShows(second, menu, 480), 0,
      'the second tab did not start when the first was closed');
    const third = await open();
    await waits(third);
    // Exit, on the second tab's menu: the page says the game has ended, and the third starts.
    await second.bringToFront();
    await second.mouse.click(2 * 160 + 1, 2 * 162 + 1);
    await storeReleased(second);
    assert.strictEqual(await second.evaluate(() => Module.exitStatus), 0);
    assert.strictEqual(await second.$eval('#canvas', (c) => c.hidden), true, 'a frozen canvas');
    assert.match(await second.$eval('#notice', (n) => n.textContent), /Frothex has ended/);
    await third.bringToFront();
    assert.strictEqual(await untilCanvasShows(third, menu, 480), 0,
      'the waiting tab did not start when the game of the other ended');
  } finally {
    await browser.close();
  }
});

test('a reload in the middle of a write to the browser\'s storage leaves the last whole store', async () => {
  const game = execFileSync(scriptMaker, [String(kEpoch), '/shots']).toString();
  const { browser, page, errors, script: played } = await playScript(game);
  try {
    await storeReleased(page);
    await page.removeScriptToEvaluateOnNewDocument(played);
    const kept = exportOf(await pageSettings(page));
    assert.match(kept, /"SOUND_VOLUME"=dword:00000032/);
    // The options' volume changed, and while its write to the browser's storage is under way
    // (held open, as a slow disk holds it), the page reloads.
    await page.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        const request = put.call(this, value, key);
        const changed = window.Module && Module.FS.analyzePath('/shots/options.png').exists;
        if (changed && !sessionStorage.getItem('frothexReloadedIn')) {
          sessionStorage.setItem('frothexReloadedIn', String(key));
          const store = this;
          const keepOpen = () => { store.get(key).onsuccess = keepOpen; };
          keepOpen();
          setTimeout(() => window.location.reload(), 100);
        }
        return request;
      };
    });
    const script = await loadWithScript(page,
      'wait 7200\ntap 160 111\nwait 500\nshot /shots/options.png\ndown 65 100\nup 65 100\n' +
      'wait 300\ntap 28 17\nwait 60000\n');
    await page.removeScriptToEvaluateOnNewDocument(script);
    await page.waitForFunction(() => sessionStorage.getItem('frothexReloadedIn') !== null &&
      window.Module && Module.storeReady !== undefined && !window.frothexScript,
    { timeout: 0, polling: 100 });
    assert.match(await page.evaluate(() => sessionStorage.getItem('frothexReloadedIn')),
      /^\/frothex\/registry\.sqlite3/);
    const menu = desktopShots('wait 7200\nshot /shots/menu.png\n', ['menu.png'])['menu.png'];
    assert.strictEqual(await untilCanvasShows(page, menu, 480), 0,
      'the menu after the reload is not the desktop\'s (a notice of damaged settings?)');
    assert.strictEqual(exportOf(await pageSettings(page)), kept,
      'the store after the reload is not the one before the interrupted write');
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('writes within one millisecond all reach the browser\'s storage', async () => {
  // The browser's clock stands still: every file of the store is written at the same time.
  const browser = await launch();
  try {
    const { page, errors } = await watchedPage(browser);
    await page.evaluateOnNewDocument(() => {
      const now = Date.now();
      Date.now = () => now;
    });
    const game = execFileSync(scriptMaker, [String(kEpoch), '/shots']).toString();
    const script = await loadWithScript(page, `${game}shot /shots/done.png\n`);
    await storeReleased(page);
    const written = exportOf(await pageSettings(page));
    assert.match(written, /"SCORE"=dword:/, 'the game left no result');
    await page.removeScriptToEvaluateOnNewDocument(script);
    await page.goto(`${origin}/play/`);
    await until((what) => page.evaluate(what), () => window.Module !== undefined &&
      Module.storeReady === true && Module.calledRun === true);
    assert.strictEqual(exportOf(await pageSettings(page)), written,
      'the browser\'s storage does not hold the store as the game left it');
    assert.deepStrictEqual(errors, []);
  } finally {
    await browser.close();
  }
});
