'use strict';
// The page around the game: scales the 320 by 240 canvas by the largest whole number of device
// pixels that fits, keeps the settings' folder in the browser's storage, lets one tab at a time
// have it, and starts the game; it says when the game has ended.
(function () {
  const kWidth = 320;
  const kHeight = 240;
  const kDataDir = '/frothex';
  const kStoreLock = 'frothex-store';
  const kControlRoom = 40;  // CSS pixels the full-screen control needs beside the canvas
  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');
  const fullScreen = document.getElementById('fullscreen');
  const again = document.getElementById('again');

  function fullScreenAllowed() {
    return document.fullscreenEnabled === true &&
      typeof document.documentElement.requestFullscreen === 'function';
  }

  // The control stays off the canvas, whose every pixel is the game's: it shows only where the
  // margin leaves room for it, and not once the page is full screen.
  function placeFullScreenControl(width, height) {
    const room = Math.max(window.innerWidth - width, window.innerHeight - height) / 2;
    fullScreen.hidden = !fullScreenAllowed() || document.fullscreenElement !== null ||
      canvas.hidden || room < kControlRoom;
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / kWidth,
                                                  window.innerHeight * ratio / kHeight)));
    const width = kWidth * scale / ratio;
    const height = kHeight * scale / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    placeFullScreenControl(width, height);
  }
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  document.addEventListener('fullscreenchange', fit);
  fullScreen.addEventListener('click', () => {
    document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
    canvas.focus();
  });
  again.addEventListener('click', () => window.location.reload());

  function tell(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  function ended(text) {
    canvas.hidden = true;
    fullScreen.hidden = true;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    tell(text);
    again.hidden = false;
    document.title = 'Frothex (ended)';
  }
  fit();

  // The game's threads need shared memory, which a browser gives only to an isolated page.
  if (typeof SharedArrayBuffer === 'undefined' || !window.crossOriginIsolated) {
    canvas.hidden = true;
    fit();
    tell('Frothex needs a browser with SharedArrayBuffer (a current Chrome, Edge, Firefox ' +
         'or Safari) and the page served with its isolation headers.');
    return;
  }

  const params = new URLSearchParams(window.location.search);
  const args = ['--data-dir', kDataDir];
  // For the tests: a script played as on the desktop with --script --fast. Its text comes only
  // from whoever drives the browser (window.frothexScript), never from the address.
  if (params.has('script') && typeof window.frothexScript === 'string') {
    args.push('--script', '/script.txt', '--fast');
    if (params.has('epoch')) args.push('--epoch', params.get('epoch'));
  }

  function mountStore() {
    const fs = Module.FS;
    fs.mkdir(kDataDir);
    // A browser may refuse the storage (private mode, no room): the game then plays on in
    // memory and says so.
    try {
      fs.mount(IDBFS, {}, kDataDir);
    } catch (e) {
      Module.storeReady = false;
      return;
    }
    Module.storeDir = kDataDir;
    Module.addRunDependency('store');
    fs.syncfs(true, function (error) {
      Module.storeReady = !error;
      Module.removeRunDependency('store');
    });
  }

  function loadScript() {
    const text = window.frothexScript;
    if (typeof text !== 'string') return;
    Module.FS.writeFile('/script.txt', text);
    Module.FS.mkdir('/shots');
  }

  // Browsers keep sound off until a gesture, and some take only the end of a touch for one:
  // every tap and key tries again until the sound runs.
  function resumeSound() {
    const sdl = window.Module && Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume().catch(() => {});
  }
  for (const type of ['pointerup', 'touchend', 'mousedown', 'keydown'])
    document.addEventListener(type, resumeSound, true);

  // What the program left in the store's folder goes to the browser's storage, once the
  // write-through running is done; then the store is free for another tab. A program that
  // never committed a write has nothing to write.
  function writeStoreThen(then) {
    const flush = Module.frothexFlush;
    if (!Module.storeReady || !flush) {
      then();
      return;
    }
    if (flush.running || flush.again) {
      setTimeout(() => writeStoreThen(then), 50);
      return;
    }
    flush.run();
    const written = () => (flush.running || flush.again ? setTimeout(written, 50) : then());
    written();
  }

  function start(releaseStore) {
    window.Module = {
      canvas: canvas,
      arguments: args,
      preRun: [mountStore, loadScript],
      // The files kept for a start without the network (sw.js), once the game has loaded
      // them: the worker's copies then come from the browser's cache, not the network again.
      onRuntimeInitialized: function () {
        if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onExit: function (status) {
        Module.exitStatus = status;
        writeStoreThen(() => {
          Module.storeReleased = true;
          releaseStore();
        });
        ended(status === 0 ? 'Frothex has ended.' :
          'Frothex stopped with an error (status ' + status + ').');
      },
      onAbort: function (what) {
        releaseStore();
        ended('Frothex stopped: ' + what);
      },
    };
    const game = document.createElement('script');
    game.src = 'frothex.js';
    document.body.appendChild(game);
  }

  // One tab at a time has the store: each loads it at its start and writes its whole copy
  // back after every change, so a second one would put back what the first had replaced. The
  // lock goes with the tab that holds it, closed or reloaded.
  function startWithStore() {
    if (!navigator.locks) {
      start(() => {});
      return;
    }
    const holdWhileRunning = () => new Promise((release) => start(release));
    navigator.locks.request(kStoreLock, { ifAvailable: true }, (lock) => {
      if (lock) return holdWhileRunning();
      canvas.hidden = true;
      fit();
      tell('Frothex is open in another tab. Close that one, and the game starts here.');
      navigator.locks.request(kStoreLock, () => {
        notice.hidden = true;
        canvas.hidden = false;
        fit();
        return holdWhileRunning();
      });
      return undefined;
    });
  }
  startWithStore();
})();
