// web/serve.js under hostile requests: each gets its answer, none stops the
// server, and a good request is served after all of them; its command-line
// mistakes and a port in use give one line each.
//
//   node tests/web/serve_test.js
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const SERVER = path.join(ROOT, 'web', 'serve.js');
const failures = [];

function check(condition, message) {
  if (!condition) failures.push(message);
}

// A served directory with a symbolic link out of it, one inside it, and a
// secret beside it.
function makeTree() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'anaglyph-serve-'));
  const site = path.join(top, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<p>the page</p>\n');
  fs.writeFileSync(path.join(site, 'sub', 'a.js'), 'a();\n');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret\n');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'out.txt'));
  fs.symlinkSync(top, path.join(site, 'up'));
  fs.symlinkSync('index.html', path.join(site, 'same.html'));
  return { top, site };
}

// No answer within this long is a failure, not a wait for ever.
const PATIENCE_MS = 30000;

// The server on args; with a descriptor limit, started under it.
function start(args, descriptorLimit = 0) {
  return new Promise((resolve, reject) => {
    const command = descriptorLimit
      ? ['bash', ['-c', `ulimit -n ${descriptorLimit} && exec "$0" "$@"`, process.execPath, SERVER, ...args]]
      : [process.execPath, [SERVER, ...args]];
    const child = spawn(...command, { stdio: ['ignore', 'pipe', 'pipe'] });
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`the server did not start within ${PATIENCE_MS} ms`));
    }, PATIENCE_MS);
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the server exited with ${code}: ${stderr}`));
    });
    child.stdout.once('data', (chunk) => {
      clearTimeout(timer);
      child.removeAllListeners('exit');
      const url = new URL(String(chunk).trim());
      resolve({ child, port: Number(url.port), stderr: () => stderr });
    });
  });
}

// One request with its path sent exactly as given; a status of "no answer"
// when the connection fails or the answer does not come.
function request(port, method, target) {
  return new Promise((resolve) => {
    const r = http.request({ host: '127.0.0.1', port, method, path: target, timeout: PATIENCE_MS }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString() }));
    });
    r.on('error', (e) => resolve({ status: `no answer (${e.code})`, headers: {}, body: '' }));
    r.on('timeout', () => r.destroy(Object.assign(new Error('timeout'), { code: 'a timeout' })));
    r.end();
  });
}

// Bytes no HTTP client would send.
function raw(port, bytes) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end(bytes));
    socket.setTimeout(PATIENCE_MS, () => socket.destroy());
    let reply = '';
    socket.on('data', (c) => (reply += c));
    socket.on('close', () => resolve(reply));
    socket.on('error', () => resolve(reply));
  });
}

const REQUESTS = [
  // method, path as sent, status
  ['GET', '/index.html%00.png', 400],
  ['GET', '/%00', 400],
  ['GET', '/sub/a.js%00', 400],
  ['GET', '/%zz', 400],
  ['GET', '/%E0%A4%A', 400],
  ['GET', '/../secret.txt', 404],
  ['GET', '/%2e%2e/secret.txt', 404],
  ['GET', '/..%2fsecret.txt', 404],
  ['GET', '/sub/..%2f..%2fsecret.txt', 404],
  ['GET', '/out.txt', 404],
  ['GET', '/up/secret.txt', 404],
  ['GET', '/up/site/index.html', 200],  // out and back in: the file itself is inside
  ['GET', '/missing.html', 404],
  ['GET', '/sub', 404],
  ['POST', '/index.html', 405],
  ['PUT', '/index.html', 405],
  ['DELETE', '/index.html', 405],
  ['OPTIONS', '*', 405],
  ['GET', '/same.html', 200],
  ['GET', '/sub/a.js', 200],
  ['HEAD', '/index.html', 200],
];

async function requests(site) {
  const server = await start([site, '0']);
  try {
    for (const [method, target, status] of REQUESTS) {
      const reply = await request(server.port, method, target);
      check(reply.status === status, `${method} ${target}: ${reply.status}, not ${status}`);
      if (status === 405) check(reply.headers.allow === 'GET, HEAD', `${method} ${target}: no Allow header`);
      if (status !== 200) check(!reply.body.includes('secret'), `${method} ${target} shows the secret`);
      if (method === 'HEAD') check(reply.body === '' && reply.headers['content-length'] === '16', 'HEAD: a body, or no length');
    }
    const garbage = await raw(server.port, 'GARBAGE\r\n\r\n');
    check(garbage.startsWith('HTTP/1.1 400'), 'a request line of garbage: ' + JSON.stringify(garbage.slice(0, 40)));
    // After all of that, still serving.
    check(server.child.exitCode === null, 'the server stopped: ' + server.stderr());
    const good = await request(server.port, 'GET', '/');
    check(good.status === 200 && good.body === '<p>the page</p>\n', `GET / after them: ${good.status} ${JSON.stringify(good.body)}`);
    check(good.headers['content-type'] === 'text/html; charset=utf-8', 'GET /: ' + good.headers['content-type']);
  } finally {
    server.child.kill();
  }
}

// Downloads given up half way, more of them than the server may open files:
// each must close its file, or the server ends up answering nothing but 500.
async function abandonedDownloads(site) {
  fs.writeFileSync(path.join(site, 'big.data'), '');
  fs.truncateSync(path.join(site, 'big.data'), 64 << 20);  // more than the sockets' buffers hold
  const server = await start([site, '0'], 64);
  try {
    for (let i = 0; i < 100; ++i) {
      await new Promise((resolve) => {
        const r = http.get({ host: '127.0.0.1', port: server.port, path: '/big.data', timeout: PATIENCE_MS }, (response) => {
          response.once('data', () => r.destroy());
        });
        r.on('close', resolve);
        r.on('timeout', () => r.destroy());
        r.on('error', () => {});
      });
    }
    const good = await request(server.port, 'GET', '/index.html');
    check(good.status === 200, `GET /index.html after 100 downloads given up: ${good.status}; ${server.stderr().trim().split('\n').pop()}`);
  } finally {
    server.child.kill();
    fs.rmSync(path.join(site, 'big.data'));
  }
}

// A mistake on the command line, or a port taken: one line on stderr, no stack trace.
function oneLine(args, status, says, command = [process.execPath, SERVER]) {
  const result = spawnSync(command[0], [...command.slice(1), ...args], { encoding: 'utf8', timeout: 10000 });
  const lines = result.stderr.trim().split('\n');
  const what = `${path.basename(command[command.length - 1])} ${args.join(' ')}`;
  check(result.status === status, `${what}: exit ${result.status}, not ${status}`);
  check(lines.length === 1 && lines[0].includes(says), `${what}: ${JSON.stringify(result.stderr)}`);
}

async function commandLine(site) {
  for (const port of ['abc', '-1', '65536', '80.5', '1e3', '']) oneLine([site, port], 2, 'bad port');
  oneLine([], 2, 'usage');
  // ./run web refuses a bad port before it builds anything.
  for (const [args, says] of [[['--port', '0'], 'bad port "0"'], [['--port', 'http'], 'bad port "http"'],
    [['--port=99999'], 'bad port "99999"'], [['--port'], '--port wants a number']]) {
    oneLine(['web', ...args], 2, says, [path.join(ROOT, 'run')]);
  }
  oneLine([path.join(site, 'nothing')], 2, 'no such directory');
  oneLine([path.join(site, 'index.html')], 2, 'not a directory');
  const taken = await start([site, '0']);
  try {
    oneLine([site, String(taken.port)], 1, 'is in use');
  } finally {
    taken.child.kill();
  }
}

(async () => {
  const { top, site } = makeTree();
  try {
    await requests(site);
    await abandonedDownloads(site);
    await commandLine(site);
  } finally {
    fs.rmSync(top, { recursive: true, force: true });
  }
  for (const f of failures) console.log('FAIL  ' + f);
  console.log(failures.length ? `serve.js: ${failures.length} failure(s)` : 'serve.js: all requests answered as they should be');
  process.exit(failures.length ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
