'use strict';
// Figures of the browser's game served by a real frothex-server on 127.0.0.1, in Debian's
// headless Chromium, each over RUNS fresh profiles (min / median / max):
//  - the bytes a first visit of /play/ transfers (every file, compressed as served);
//  - the time from the start of the page's load to the first frame of the intro on the canvas
//    (as the program hands it to the canvas);
//  - the CPU time of the page's renderer process on the idle main menu over SECONDS, before a
//    tap (the browser holds the sound back) and after one (the menu's tune playing);
//  - a whole scripted game (--script --fast in the page): program time over real time.
// Usage: node web_bench.js --server BIN --script-maker BIN --play DIR [--runs N] [--seconds S]
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch } = require('../tests/web/browser');
const { serve } = require('../tests/web/server');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  if (at < 0) {
    if (fallback === undefined) throw new Error(`missing ${name}`);
    return fallback;
  }
  return process.argv[at + 1];
}
const server = path.resolve(option('--server'));
const scriptMaker = path.resolve(option('--script-maker'));
const playDir = path.resolve(option('--play'));
const runs = Number(option('--runs', '3'));
const seconds = Number(option('--seconds', '30'));
const kEpoch = 1100000000;
const kTicks = 100;  // clock ticks a second in /proc/PID/stat (USER_HZ)

function startServer(work) {
  const db = path.join(work, 'server.sqlite3');
  // serve needs a store; a tournament's adding makes one.
  execFileSync(server, ['--db', db, 'add-tournament', '--title', 'Bench', '--start', 'now',
    '--days', '1'], { stdio: 'ignore' });
  return serve(server, ['--db', db, 'serve', '--listen', '127.0.0.1:0', '--play', playDir]);
}

// CPU seconds (user and system) of every renderer process of a browser.
function rendererCpu(browserPid) {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    let cmd;
    let stat;
    try {
      cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    } catch (e) {
      continue;
    }
    if (!cmd.includes('--type=renderer')) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    // After the name: state(0) ppid(1) ... utime(11) stime(12).
    if (!isDescendant(Number(pid), browserPid)) continue;
    total += (Number(fields[11]) + Number(fields[12])) / kTicks;
  }
  return total;
}

function isDescendant(pid, ancestor) {
  for (let p = pid, i = 0; p > 1 && i < 64; i++) {
    if (p === ancestor) return true;
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      p = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch (e) {
      return false;
    }
  }
  return false;
}

// Resolves with the page's time (performance.now) of the first frame that is not black, as the
// program hands it to the canvas. It reads the frame the program gives, never the canvas back:
// a canvas once read back is drawn differently from then on, and the idle figure would measure
// that instead of the game.
const kWatchFirstFrame = `
  window.frothexFirstFrame = new Promise((resolve) => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      put.call(this, image, ...rest);
      if (this.canvas.id !== 'canvas') return;
      const d = image.data;
      for (let i = 0; i < d.length; i += 4) {
        if (d[i] || d[i + 1] || d[i + 2]) {
          CanvasRenderingContext2D.prototype.putImageData = put;
          resolve(performance.now());
          return;
        }
      }
    };
  });`;

async function firstVisit(origin) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    // The page's own transfers; the service worker's copies come from the HTTP cache after.
    await page.setBypassServiceWorker(true);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.evaluateOnNewDocument(kWatchFirstFrame);
    await page.goto(`${origin}/play/`);
    // Asked without the user gesture that puppeteer's own evaluation lends the page, which
    // would let its sound start before any tap.
    const quietly = async (expression) => (await cdp.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true })).result.value;
    const firstFrame = await quietly('window.frothexFirstFrame');
    // The menu, left alone: the renderer's CPU over the given seconds, first with the sound
    // held back as before any tap, then after a tap on the menu's backdrop, its tune playing.
    while (!(await quietly('performance.now() > 9000'))) await new Promise((r) => setTimeout(r, 500));
    const idle = async () => {
      const before = rendererCpu(browser.process().pid);
      await new Promise((r) => setTimeout(r, seconds * 1000));
      return (rendererCpu(browser.process().pid) - before) / seconds * 100;
    };
    const cpu = await idle();
    const box = await page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, scale: r.width / 320 };
    });
    await page.mouse.click(box.x + 10 * box.scale, box.y + 200 * box.scale);
    await new Promise((r) => setTimeout(r, 2000));
    const sounding = await quietly('Module.SDL2.audioContext.state') === 'running';
    const cpuWithSound = sounding ? await idle() : NaN;
    return { bytes, firstFrame, cpu, cpuWithSound };
  } finally {
    await browser.close();
  }
}

async function scriptedGame(origin) {
  let script = execFileSync(scriptMaker, [String(kEpoch), '/shots']).toString();
  script += 'shot /shots/done.png\n';
  const programMs = [...script.matchAll(/^wait (\d+)$/gm)].reduce((s, m) => s + Number(m[1]), 0);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((text) => { window.frothexScript = text; }, script);
    const start = Date.now();
    await page.goto(`${origin}/play/?script=1&epoch=${kEpoch}`);
    await page.waitForFunction(() => {
      try {
        return Module.FS.stat('/shots/done.png').size > 0;
      } catch (e) {
        return false;
      }
    }, { timeout: 0, polling: 50 });
    return programMs / (Date.now() - start);
  } finally {
    await browser.close();
  }
}

function summary(name, values, unit, digits) {
  const v = [...values].sort((a, b) => a - b);
  const f = (x) => x.toFixed(digits);
  console.log(`${name}: min ${f(v[0])} median ${f(v[Math.floor(v.length / 2)])} ` +
    `max ${f(v[v.length - 1])} ${unit} (${v.length} runs)`);
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'frothex-web-bench-'));
  const { child, origin } = await startServer(work);
  try {
    const visits = [];
    const games = [];
    for (let i = 0; i < runs; i++) {
      visits.push(await firstVisit(origin));
      games.push(await scriptedGame(origin));
    }
    summary('first visit of /play/, bytes transferred', visits.map((v) => v.bytes), 'bytes', 0);
    summary('load to the first frame of the intro', visits.map((v) => v.firstFrame), 'ms', 0);
    summary(`renderer CPU on the idle menu over ${seconds} s, before a tap (no sound)`,
      visits.map((v) => v.cpu), '% of a core', 2);
    summary(`renderer CPU on the idle menu over ${seconds} s, after a tap (the tune playing)`,
      visits.map((v) => v.cpuWithSound), '% of a core', 2);
    summary('whole scripted game, program time over real time', games, 'times', 1);
  } finally {
    child.kill('SIGTERM');
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
