'use strict';
// frothex-server started for the web tests and the benchmark, on 127.0.0.1.
const { spawn } = require('child_process');

// Runs the server with the given arguments (serve --listen 127.0.0.1:PORT among them; port 0
// takes any free one). Resolves once it listens, with the child and the address's origin.
function serve(binary, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stderr.resume();
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on (127\.0\.0\.1:\d+)/.exec(out);
      if (m) resolve({ child, origin: `http://${m[1]}` });
    });
    child.on('exit', (code) => reject(new Error(`frothex-server ended with ${code}: ${out}`)));
  });
}

module.exports = { serve };
