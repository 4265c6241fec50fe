'use strict';
// The page around the game: scales the 320 by 240 canvas by the largest whole number of device
// pixels that fits, keeps the settings' folder in the browser's storage, and starts the game.
(function () {
  const kWidth = 320;
  const kHeight = 240;
  const kDataDir = '/frothex';
  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / kWidth,
                                                  window.innerHeight * ratio / kHeight)));
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  fit();

  function tell(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // The game's threads need shared memory, which a browser gives only to an isolated page.
  if (typeof SharedArrayBuffer === 'undefined' || !window.crossOriginIsolated) {
    canvas.hidden = true;
    tell('Frothex needs a browser with SharedArrayBuffer (a current Chrome, Edge, Firefox ' +
         'or Safari) and the page served with its isolation headers.');
    return;
  }

  const params = new URLSearchParams(window.location.search);
  const args = ['--data-dir', kDataDir];
  // For the tests: a script played as on the desktop with --script --fast. Its text comes only
  // from whoever drives the browser (window.frothexScript), never from the address.
  if (params.has('script') && typeof window.frothexScript === 'string')
    args.push('--script', '/script.txt', '--fast');
  if (params.has('epoch')) args.push('--epoch', params.get('epoch'));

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

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [mountStore, loadScript],
    // The files kept for a start without the network (sw.js), once the game has loaded them:
    // the worker's copies then come from the browser's cache, not the network again.
    onRuntimeInitialized: function () {
      if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onExit: function (status) {
      Module.exitStatus = status;
      document.title = 'Frothex (ended)';
    },
  };
  const game = document.createElement('script');
  game.src = 'frothex.js';
  document.body.appendChild(game);
})();
