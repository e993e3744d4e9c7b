// Serves a directory on the loopback interface: node web/serve.js DIR [PORT].
// PORT 0 (the default) takes a free port. Prints "http://127.0.0.1:PORT/" once
// listening, then serves until stopped. Only GET and HEAD, only files inside
// DIR (symbolic links followed, and refused when they lead out of it); no
// request, however malformed, can stop the server.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { pipeline } = require('stream');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Problems with the command line: one line, exit status 2.
function refuse(message) {
  console.error('serve.js: ' + message);
  process.exit(2);
}

const [dirArgument, portArgument = '0'] = process.argv.slice(2);
if (!dirArgument) refuse('usage: node web/serve.js DIR [PORT]');
if (!/^[0-9]{1,5}$/.test(portArgument) || Number(portArgument) > 65535) {
  refuse(`bad port "${portArgument}": a whole number from 0 to 65535`);
}
const port = Number(portArgument);
let root;
try {
  root = fs.realpathSync(dirArgument);
  if (!fs.statSync(root).isDirectory()) refuse(`${dirArgument} is not a directory`);
} catch (e) {
  refuse(`cannot serve ${dirArgument}: ${e.code === 'ENOENT' ? 'no such directory' : e.message}`);
}

function answer(response, status, headers = {}) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  response.end(`${status} ${http.STATUS_CODES[status]}\n`);
}

// The file a request names, through every symbolic link; null when there is
// none inside the served directory.
async function resolve(name) {
  let real;
  try {
    real = await fs.promises.realpath(path.join(root, name));
  } catch (e) {
    return null;
  }
  if (real !== root && !real.startsWith(root + path.sep)) return null;
  const stat = await fs.promises.stat(real);
  return stat.isFile() ? { real, size: stat.size } : null;
}

async function handle(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(response, 405, { Allow: 'GET, HEAD' });
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  } catch (e) {
    answer(response, 400);
    return;
  }
  if (name.includes('\0')) {
    answer(response, 400);
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = await resolve(name);
  if (!file) {
    answer(response, 404);
    return;
  }
  const headers = {
    'Content-Type': types[path.extname(file.real)] || 'application/octet-stream',
    'Content-Length': file.size,
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  };
  if (request.method === 'HEAD') {
    response.writeHead(200, headers).end();
    return;
  }
  const stream = fs.createReadStream(file.real);
  const unreadable = (error) => fail(response, error);
  stream.once('error', unreadable);
  stream.once('open', () => {
    stream.off('error', unreadable);
    response.writeHead(200, headers);
    // The file is closed however the answer ends: a visitor who leaves in the
    // middle of a download must not keep it open, or enough of them would use
    // up the descriptors and every later request would fail.
    pipeline(stream, response, (error) => {
      if (error && error.code !== 'ERR_STREAM_PREMATURE_CLOSE') console.error('serve.js: ' + error.message);
    });
  });
}

// An error inside one request ends that request only.
function fail(response, error) {
  console.error('serve.js: ' + (error && error.message ? error.message : error));
  if (!response.headersSent) {
    answer(response, 500);
  } else {
    response.destroy();
  }
}

const server = http.createServer((request, response) => {
  handle(request, response).catch((error) => fail(response, error));
});
// A request the HTTP parser cannot read: a 400 where the socket can still take one.
server.on('clientError', (error, socket) => {
  if (socket.writable && !socket.writableEnded) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    server.close();
    process.exit(0);
  });
}
server.on('error', (error) => {
  const where = `127.0.0.1:${port}`;
  if (error.code === 'EADDRINUSE') {
    console.error(`serve.js: ${where} is in use by another program; pick another port (./run web --port N)`);
  } else if (error.code === 'EACCES') {
    console.error(`serve.js: ${where} needs privileges this user lacks; pick a port above 1023 (./run web --port N)`);
  } else {
    console.error(`serve.js: cannot serve on ${where}: ${error.message}`);
  }
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
