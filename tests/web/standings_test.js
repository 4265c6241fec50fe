'use strict';
// The standings pages of a real frothex-server on 127.0.0.1 in Debian's headless Chromium, at
// the sizes of the screens they meet: phones both ways, tablets, 4:3 and 5:4 monitors, laptops,
// and a pub's TV standing and lying. Each page's own boxes are measured in the browser (every
// shown row whole, on one line, inside the screen, no two boxes overlapping, at least ten rows
// on the pub's screen), the contrast of every text worked out from its computed colours, the QR
// code on the pub's screen read back from a screenshot with zbarimg, the pages of a 10,000-row
// table and the find form without script, the JSON in slices against its schema and from another
// origin, the printed table, and the pub's screen when its server stops and comes back.
// Screenshots of every size land in --shots.
// Usage: node standings_test.js --server BIN --store-maker BIN --schema FILE [--shots DIR]
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');
const Ajv = require('ajv/dist/2020');
const { launch } = require('./browser');
const { serve } = require('./server');

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}

const kServer = option('--server');
const kStoreMaker = option('--store-maker');
const kSchema = option('--schema');
const kShots = option('--shots') || os.tmpdir();
const kCup = 1, kEmpty = 2, kBig = 3, kToCome = 4;
const kCupRows = 13, kBigRows = 10000, kScreenRows = 10;

const kViewports = [
  [390, 844], [844, 390], [768, 1366], [1024, 768], [1280, 1024], [1366, 768], [1920, 1080],
  [1080, 1920],
].map(([width, height]) => ({ width, height }));
// The smallest and the largest screen a pub's TV may be, both ways.
const kScreenEnds = [[800, 600], [600, 800], [3840, 2160], [2160, 3840]].map(
  ([width, height]) => ({ width, height }));

let dir, store, server, origin, browser;

// The server on the store; port 0 takes any free one. Resolves once it listens.
function startServer(port) {
  return serve(kServer, ['--db', store, 'serve', '--listen', `127.0.0.1:${port}`]);
}

function stopServer(s) {
  return new Promise((resolve) => {
    if (s.child.exitCode !== null) return resolve();
    s.child.on('exit', resolve);
    s.child.kill('SIGTERM');
  });
}

async function openPage(url, viewport, { script = true, before: prepare } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport(viewport);
  await page.setJavaScriptEnabled(script);
  if (prepare) await prepare(page);
  await page.goto(url, { waitUntil: 'load' });
  await page.evaluate(() => document.fonts.ready.then(() => true));
  page.errors = errors;
  return page;
}

function shotName(kind, viewport) {
  fs.mkdirSync(kShots, { recursive: true });
  return path.join(kShots, `standings-${kind}-${viewport.width}x${viewport.height}.png`);
}

// What zbarimg reads in a picture: the codes' texts, one a line.
function readCodes(file) {
  try {
    return execFileSync('zbarimg', ['--raw', '-q', file], { encoding: 'utf8' }).trim();
  } catch (e) {
    return '';  // exit status 4: no code found
  }
}

// In the page: the boxes of what it shows and the contrast of its texts. Runs in the browser.
function measure(selectors) {
  const visible = (el) => {
    const style = getComputedStyle(el);
    const box = el.getBoundingClientRect();
    return style.display !== 'none' && style.visibility !== 'hidden' && box.width > 0 &&
      box.height > 0 && !el.closest('[hidden]');
  };
  const rgba = (text) => {
    const m = text.match(/[\d.]+/g).map(Number);
    return { r: m[0], g: m[1], b: m[2], a: m.length > 3 ? m[3] : 1 };
  };
  const luminance = (c) => {
    const lin = (v) => (v /= 255) <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
  };
  // The colour under an element: its own background and those behind it, to the first opaque one.
  const backdrop = (el) => {
    const layers = [];
    for (let node = el; node; node = node.parentElement) {
      const c = rgba(getComputedStyle(node).backgroundColor);
      if (c.a > 0) layers.push(c);
      if (c.a >= 1) break;
    }
    let base = { r: 255, g: 255, b: 255 };
    for (const c of layers.reverse())
      base = { r: c.r * c.a + base.r * (1 - c.a), g: c.g * c.a + base.g * (1 - c.a),
        b: c.b * c.a + base.b * (1 - c.a) };
    return base;
  };
  const lines = (el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    const tops = new Set();
    for (const r of range.getClientRects()) if (r.width > 0.5) tops.add(Math.round(r.top));
    return tops.size;
  };
  const texts = [];
  for (const el of document.querySelectorAll(selectors.texts)) {
    if (!visible(el) || !el.textContent.trim()) continue;
    const style = getComputedStyle(el);
    const fg = rgba(style.color);
    const bg = backdrop(el);
    const a = luminance(fg), b = luminance(bg);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    texts.push({ what: `${el.tagName}.${el.className} "${el.textContent.trim().slice(0, 20)}"`,
      ratio: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05), needed: large ? 3 : 4.5,
      background: `${Math.round(bg.r)},${Math.round(bg.g)},${Math.round(bg.b)}`,
      color: style.color });
  }
  const boxes = [];
  for (const el of document.querySelectorAll(selectors.boxes)) {
    if (!visible(el)) continue;
    const r = el.getBoundingClientRect();
    boxes.push({ what: `${el.tagName}.${el.className} "${el.textContent.trim().slice(0, 20)}"`,
      left: r.left, top: r.top, right: r.right, bottom: r.bottom,
      lines: el.tagName === 'TD' || el.tagName === 'TH' ? lines(el) : 1,
      // Cut short: only a name may end in an ellipsis.
      cut: (el.tagName === 'TD' || el.tagName === 'TH') && !el.classList.contains('alias') &&
        el.scrollWidth > el.clientWidth });
  }
  const rows = [...document.querySelectorAll('.standings tbody tr')];
  const board = document.querySelector('.board');
  return {
    width: innerWidth, height: innerHeight,
    scrollWidth: document.documentElement.scrollWidth,
    texts, boxes,
    shown: rows.map((r) => visible(r)),
    rowBottoms: rows.map((r) => r.getBoundingClientRect().bottom),
    boardBottom: board ? board.getBoundingClientRect().bottom : Infinity,
    boardWidth: board ? board.clientWidth : 0,
    boardHeight: board ? board.clientHeight : 0,
    rowType: rows.length ? parseFloat(getComputedStyle(rows[0].cells[0]).fontSize) : 0,
  };
}

function overlaps(a, b) {
  return Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
}

function checkContrast(m, where) {
  assert.ok(m.texts.length > 0, `${where}: no text measured`);
  for (const t of m.texts)
    assert.ok(t.ratio >= t.needed,
      `${where}: ${t.what} has ${t.ratio.toFixed(2)}:1 (${t.color} on ${t.background}), ` +
      `below ${t.needed}:1`);
}

// No two boxes overlap, unless both lie on different rows' lines that the check leaves out.
function checkNoOverlap(boxes, where) {
  for (let i = 0; i < boxes.length; ++i)
    for (let j = i + 1; j < boxes.length; ++j)
      assert.ok(!overlaps(boxes[i], boxes[j]),
        `${where}: ${boxes[i].what} overlaps ${boxes[j].what}`);
}

const kScreenSelectors = {
  boxes: '.standings th, .standings td, .heading h1, .heading .left, .join-ask, .join-code, ' +
    '.join-address, .join .info, .stale, .empty',
  texts: '.standings th, .standings td, .heading h1, .heading .left, .join-ask, .join-address a, ' +
    '.join .info, .stale, .empty',
};

function checkScreen(m, where, total) {
  const shown = m.shown.filter(Boolean).length;
  assert.ok(shown >= Math.min(kScreenRows, total), `${where}: only ${shown} rows shown`);
  // The top rows, whole: no row shown after one left out, none past the board or the screen.
  assert.ok(m.shown.every((s, i) => !s || i === 0 || m.shown[i - 1]), `${where}: a gap in rows`);
  m.shown.forEach((s, i) => {
    if (!s) return;
    assert.ok(m.rowBottoms[i] <= Math.min(m.boardBottom, m.height) + 0.5,
      `${where}: row ${i + 1} is cut (${m.rowBottoms[i]} past ${m.boardBottom})`);
  });
  for (const b of m.boxes) {
    assert.ok(b.left >= -0.5 && b.top >= -0.5 && b.right <= m.width + 0.5 &&
      b.bottom <= m.height + 0.5, `${where}: ${b.what} lies outside the screen`);
    assert.strictEqual(b.lines, 1, `${where}: ${b.what} takes ${b.lines} lines`);
    assert.ok(!b.cut, `${where}: ${b.what} is cut short`);
  }
  // The type as large as the room allows: ten rows with the heading take a good part of the
  // board's height, unless the board's width holds the type back first.
  if (total) {
    const room = Math.min(m.boardHeight / 20, m.boardWidth / 40);
    assert.ok(m.rowType >= room, `${where}: rows in ${m.rowType} px type, room for ${room}`);
  }
  checkNoOverlap(m.boxes, where);
  checkContrast(m, where);
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'frothex-standings-'));
  store = path.join(dir, 'server.sqlite3');
  execFileSync(kStoreMaker, [store]);
  server = await startServer(0);
  origin = server.origin;
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await stopServer(server);
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

test('the pub screen shows at least ten whole rows and a readable way in on every screen',
  async () => {
    for (const viewport of [...kViewports, ...kScreenEnds]) {
      const where = `screen at ${viewport.width}x${viewport.height}`;
      const page = await openPage(`${origin}/t/${kCup}?screen=1`, viewport);
      const m = await page.evaluate(measure, kScreenSelectors);
      checkScreen(m, where, kCupRows);
      const backgrounds = new Set(m.texts.filter((t) => t.what.startsWith('TD')).map(
        (t) => t.background));
      assert.strictEqual(backgrounds.size, 2, `${where}: rows in ${[...backgrounds]}`);
      const file = shotName('screen', viewport);
      await page.screenshot({ path: file });
      const address = await page.$eval('.join-address', (p) => p.textContent);
      assert.strictEqual(address, `${origin}/t/${kCup}`);
      assert.strictEqual(readCodes(file), address, `${where}: the QR code read back`);
      assert.deepStrictEqual(page.errors, []);
      await page.close();
    }
  });

test('an empty or upcoming table gives the way in the room', async () => {
  for (const id of [kEmpty, kToCome]) {
    for (const viewport of [{ width: 1920, height: 1080 }, { width: 1080, height: 1920 },
      { width: 1024, height: 768 }]) {
      const where = `tournament ${id} at ${viewport.width}x${viewport.height}`;
      const page = await openPage(`${origin}/t/${id}?screen=1`, viewport);
      const m = await page.evaluate(measure, kScreenSelectors);
      checkScreen(m, where, 0);
      const code = m.boxes.find((b) => b.what.startsWith('svg'));
      assert.ok(code, `${where}: no QR code`);
      const side = Math.min(viewport.width, viewport.height);
      assert.ok(code.right - code.left >= 0.4 * side, `${where}: a QR code of ${code.right -
        code.left} px`);
      const file = shotName(`screen-${id}`, viewport);
      await page.screenshot({ path: file });
      assert.strictEqual(readCodes(file), `${origin}/t/${id}`);
      await page.close();
    }
  }
});

test('the table page has no overlap from 320 px wide on, and its rows keep their contrast',
  async () => {
    const selectors = {
      boxes: 'header .sign, header .play, h1, .links a, .info, .find label, .find input, ' +
        '.find button, .pages a, .pages strong',
      texts: '.standings th, .standings td, h1, .links a, .info .state, .info .dates, ' +
        '.info .players, .find label, .pages a, .pages strong, header .play',
    };
    for (const viewport of [{ width: 320, height: 568 }, ...kViewports]) {
      // The last page of the big table has the widest ranks: 9999= and 10000.
      for (const [id, query] of [[kCup, ''], [kBig, ''], [kBig, '?page=100']]) {
        const where = `table ${id}${query} at ${viewport.width}x${viewport.height}`;
        const page = await openPage(`${origin}/t/${id}${query}`, viewport);
        const m = await page.evaluate(measure, selectors);
        assert.ok(m.scrollWidth <= m.width, `${where}: ${m.scrollWidth} px wide`);
        checkNoOverlap(m.boxes, where);
        checkContrast(m, where);
        // Each row's cells apart, and inside the page's width.
        const cells = await page.$$eval('.standings tr', (trs) => trs.slice(0, 40).map(
          (tr) => [...tr.cells].filter((c) => getComputedStyle(c).display !== 'none').map((c) => {
            const r = c.getBoundingClientRect();
            return { what: c.textContent.slice(0, 20), left: r.left, top: r.top, right: r.right,
              bottom: r.bottom, spills: c.scrollWidth > c.clientWidth };
          })));
        for (const row of cells) {
          checkNoOverlap(row, where);
          for (const c of row) {
            assert.ok(c.right <= m.width + 0.5, `${where}: ${c.what} cut`);
            assert.ok(!c.spills, `${where}: ${c.what} runs out of its cell`);
          }
        }
        // The pub-screen link sits above the table, on the first screen.
        const [link, table] = await page.evaluate(() => [
          document.querySelector('.links a[href$="?screen=1"]').getBoundingClientRect().bottom,
          document.querySelector('table.standings').getBoundingClientRect().top]);
        assert.ok(link < table && link <= viewport.height, `${where}: the pub-screen link at ${link}`);
        if (id === kCup) await page.screenshot({ path: shotName('table', viewport) });
        if (query) await page.screenshot({ path: shotName('table-last', viewport) });
        await page.close();
      }
    }
  });

test('the tournament list has no overlap from 320 px wide on, and keeps its contrast',
  async () => {
    const parts = 'header .sign, header .play, h1, .tournaments .title, .tournaments .state, ' +
      '.tournaments .dates, .tournaments .players';
    for (const viewport of [{ width: 320, height: 568 }, ...kViewports]) {
      const where = `list at ${viewport.width}x${viewport.height}`;
      const page = await openPage(`${origin}/`, viewport);
      const m = await page.evaluate(measure, { boxes: parts, texts: parts });
      assert.ok(m.scrollWidth <= m.width, `${where}: ${m.scrollWidth} px wide`);
      assert.ok(m.boxes.length >= 2 + 4 * 4, `${where}: ${m.boxes.length} boxes`);
      checkNoOverlap(m.boxes, where);
      checkContrast(m, where);
      await page.close();
    }
  });

test('printed, the table is black on white', async () => {
  const page = await openPage(`${origin}/t/${kCup}`, { width: 1024, height: 768 });
  await page.emulateMediaType('print');
  const m = await page.evaluate(measure, { boxes: 'td', texts: '.standings td, .standings th, h1' });
  for (const t of m.texts) {
    assert.strictEqual(t.color, 'rgb(0, 0, 0)', t.what);
    assert.strictEqual(t.background, '255,255,255', t.what);
  }
  assert.strictEqual(await page.$$eval('.standings tbody tr', (r) => r.length), kCupRows);
  await page.close();
});

test('a 10,000-row table pages by a hundred and the find form leads to a row without script',
  async () => {
    const viewport = { width: 1366, height: 768 };
    const page = await openPage(`${origin}/t/${kBig}`, viewport, { script: false });
    const rowIds = () => page.$$eval('.standings tbody tr', (rows) => rows.map((r) => r.id));
    let ids = await rowIds();
    assert.strictEqual(ids.length, 100);
    assert.strictEqual(ids[0], 'r1');
    assert.strictEqual(ids[99], 'r100');
    await Promise.all([page.waitForNavigation(), page.click('.pages a[rel="next"]')]);
    assert.ok(page.url().endsWith(`/t/${kBig}?page=2`), page.url());
    ids = await rowIds();
    assert.deepStrictEqual([ids[0], ids[99], ids.length], ['r101', 'r200', 100]);
    const last = await page.$$eval('.pages a', (as) => as.map((a) => a.textContent));
    assert.ok(last.includes('100'), `page links ${last}`);

    await page.type('#find', 'player 4321');
    await Promise.all([page.waitForNavigation(), page.click('.find button')]);
    assert.ok(page.url().endsWith(`/t/${kBig}?page=44#r4321`), page.url());
    const target = await page.evaluate(() => {
      const row = document.querySelector('.standings tr:target');
      const r = row.getBoundingClientRect();
      return { alias: row.querySelector('.alias').textContent, top: r.top, bottom: r.bottom,
        marked: getComputedStyle(row).backgroundColor };
    });
    assert.strictEqual(target.alias, 'Player 4321');
    assert.ok(target.top >= -1 && target.bottom <= viewport.height + 1, `row at ${target.top}`);
    assert.notStrictEqual(target.marked, 'rgba(0, 0, 0, 0)');

    await page.$eval('#find', (input) => { input.value = ''; });
    await page.type('#find', 'Nobody at all');
    await Promise.all([page.waitForNavigation(), page.click('.find button')]);
    assert.strictEqual(await page.$eval('.notice', (p) => p.textContent),
      'No player called \u201cNobody at all\u201d in this table.');
    assert.strictEqual(await page.$eval('#find', (input) => input.value), 'Nobody at all');
    await page.close();
  });

test('the JSON, whole and in slices, matches its schema and reaches any origin', async () => {
  const ajv = new Ajv({ allErrors: true, strict: true });
  ajv.addSchema(JSON.parse(fs.readFileSync(kSchema, 'utf8')));
  const valid = (def) => ajv.getSchema(`frothex-standings.schema.json${def ? `#/$defs/${def}` :
    ''}`);
  const get = async (url, status, def) => {
    const reply = await fetch(origin + url);
    assert.strictEqual(reply.status, status, url);
    assert.strictEqual(reply.headers.get('access-control-allow-origin'), '*', url);
    const body = await reply.json();
    for (const check of [valid(), valid(def)])
      assert.ok(check(body), `${url}: ${ajv.errorsText(check.errors)}`);
    return body;
  };
  const list = await get('/api/tournaments', 200, 'list');
  assert.deepStrictEqual(list.tournaments.map((t) => t.id).sort(), [kCup, kEmpty, kBig, kToCome]);
  for (const id of [kCup, kEmpty, kToCome]) await get(`/api/tournaments/${id}`, 200, 'table');
  const whole = await get(`/api/tournaments/${kBig}`, 200, 'table');
  assert.strictEqual(whole.rows.length, kBigRows);
  assert.strictEqual(whole.players, kBigRows);
  const slices = [];
  for (let offset = 0; offset < kBigRows; offset += 1000) {
    const slice = await get(`/api/tournaments/${kBig}?offset=${offset}&limit=1000`, 200, 'table');
    assert.strictEqual(slice.offset, offset);
    assert.strictEqual(slice.limit, 1000);
    slices.push(...slice.rows);
  }
  assert.deepStrictEqual(slices, whole.rows);
  assert.deepStrictEqual((await get(`/api/tournaments/${kBig}?offset=9998`, 200, 'table')).rows,
    whole.rows.slice(9998));
  await get(`/api/tournaments/${kBig}?limit=1001`, 400, 'error');
  await get(`/api/tournaments/${kBig}?offset=x`, 400, 'error');
  await get('/api/tournaments/99', 404, 'error');

  // A page of another origin reads it: the server allows any.
  const page = await browser.newPage();
  const rows = await page.evaluate(async (url) => {
    const reply = await fetch(url);
    return (await reply.json()).rows.map((r) => r.alias);
  }, `${origin}/api/tournaments/${kCup}?limit=3`);
  assert.deepStrictEqual(rows, ['Ann', 'Tom & "Jerry"', "O'Neil"]);
  await page.close();
});

test('the pub screen says when its server stops answering, and forgets it when it answers',
  async () => {
    const viewport = { width: 1920, height: 1080 };
    // The page's clock runs thirty times as fast, so its 30 s refresh comes each second.
    const page = await openPage(`${origin}/t/${kCup}?screen=1`, viewport, {
      before: (p) => p.evaluateOnNewDocument(() => {
        const every = window.setInterval;
        window.setInterval = (f, ms, ...rest) => every(f, ms / 30, ...rest);
      }),
    });
    const clock = () => page.evaluate(() => new Date().toLocaleTimeString([],
      { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }));
    const loaded = await clock();
    assert.strictEqual(await page.$eval('.stale', (p) => p.hidden), true);
    const stopped = await clock();
    await stopServer(server);
    await page.waitForFunction(() => !document.querySelector('.stale').hidden, { timeout: 30000 });
    const notice = await page.$eval('.stale', (p) => p.textContent);
    assert.match(notice, /^updated \d\d:\d\d, the server is not answering$/);
    // The time of the last table that came, between the page's load and the server's stop.
    const updated = notice.slice(8, 13);
    assert.ok(loaded <= stopped ? updated >= loaded && updated <= stopped :
      updated >= loaded || updated <= stopped, `${notice}: not from ${loaded} to ${stopped}`);
    const m = await page.evaluate(measure, kScreenSelectors);
    checkScreen(m, 'the stale screen', kCupRows);
    await page.screenshot({ path: shotName('screen-stale', viewport) });

    server = await startServer(Number(new URL(origin).port));
    await page.waitForFunction(() => document.querySelector('.stale').hidden, { timeout: 30000 });
    checkScreen(await page.evaluate(measure, kScreenSelectors), 'the screen again', kCupRows);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
