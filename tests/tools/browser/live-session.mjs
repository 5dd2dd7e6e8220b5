// What the live lessons' browser check and benchmark share: the server
// started on a free port, a lesson's page and its canvas, the reference
// rule held in the page, and the processes, folders and sockets of the
// server's sessions as /proc shows them.

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import zlib from 'node:zlib';

export function programs(build) {
  return fs.readFileSync(path.join(build, 'programs.tsv'), 'utf8').split('\n').filter(l => l)
    .map(l => { const [name, component, title] = l.split('\t'); return { name, component, title }; });
}

// The moments a program's reviewed references hold (start, t02.5s, ...).
export function moments(source, name) {
  const folder = path.join(source, 'tests', 'references', name);
  return fs.existsSync(folder) ? fs.readdirSync(folder).filter(f => f.endsWith('.png')).map(f => f.slice(0, -4)) : [];
}

// Writes the pages from the repository alone into SCRATCH/gallery and
// starts the server on them, on a port of its choosing.
export async function startServer({ build, source, scratch }, extra = []) {
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.mkdirSync(scratch, { recursive: true });
  for (const table of ['programs.tsv', 'topics.tsv']) fs.copyFileSync(path.join(build, table), path.join(scratch, table));
  execFileSync('python3', [path.join(source, 'tests', 'tools', 'gallery.py'), '--without-tests', '--build', scratch, '--source', source],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  const child = spawn('/usr/bin/python3', [path.join(source, 'tests', 'tools', 'live', 'serve.py'), '--build', build, '--source', source,
                                           '--gallery', path.join(scratch, 'gallery'), '--port', '0', ...extra],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    child.stdout.on('data', chunk => {
      said += chunk;
      const found = said.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) resolve(Number(found[1]));
    });
    child.on('exit', status => reject(new Error(`the server ended with ${status} before it listened`)));
  });
  return { process: child, port, address: `http://127.0.0.1:${port}`,
           sessionsRoot: path.join(build, 'live-sessions', String(child.pid)) };
}

// The status of a raw request, exactly as written.
export function rawStatus(port, request) {
  return new Promise(resolve => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(request));
    let answer = '';
    socket.on('data', chunk => {
      answer += chunk;
      const found = answer.match(/^HTTP\/1\.[01] (\d{3})/);
      if (found) { resolve(Number(found[1])); socket.destroy(); }
    });
    socket.on('error', () => resolve(-1));
    socket.on('close', () => resolve(answer ? Number(answer.slice(9, 12)) || -1 : -1));
  });
}

// The fields of a process's stat after its name (its state first), or null
// once it is gone. The name is in parentheses and may hold anything.
const statFields = pid => {
  let stat;
  try { stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); } catch { return null; }
  return stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
};
const startTime = pid => statFields(pid)?.[19] ?? null;

// The processes working in a session folder of the server: its X servers,
// window managers and programs.
export function sessionProcesses(server) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter(p => /^\d+$/.test(p))) {
    let cwd;
    try { cwd = fs.readlinkSync(`/proc/${pid}/cwd`); } catch { continue; }
    if (!cwd.startsWith(server.sessionsRoot + '/')) continue;
    let command = '';
    try { command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0]; } catch {}
    found.push({ pid: Number(pid), command, started: startTime(pid) });
  }
  return found;
}

// Alive: the same process (its start time the same), not a zombie. Its
// stat is read once, since the process may end between two reads.
export const alive = p => {
  const fields = statFields(p.pid);
  return fields !== null && fields[19] === p.started && fields[0] !== 'Z';
};

// The folders of the server's sessions (beside them, the file saying when
// the server started).
export function sessionFolders(server) {
  if (!fs.existsSync(server.sessionsRoot)) return [];
  return fs.readdirSync(server.sessionsRoot, { withFileTypes: true }).filter(e => e.isDirectory()).map(e => e.name);
}

// The display numbers of the server's running sessions, as each wrote it
// into its folder.
export function sessionDisplays(server) {
  return sessionFolders(server).map(f => {
    try { return fs.readFileSync(path.join(server.sessionsRoot, f, 'display'), 'utf8').trim().slice(1); } catch { return null; }
  }).filter(n => n !== null);
}

// What an X server of those displays left in /tmp: a socket file no socket
// is bound to any more, a lock file naming a process gone, made between two
// moments (milliseconds of the wall clock). Older files are another's; a
// live one may be a server's that took the number after the session.
export function staleXFiles(displays, from, to) {
  const bound = new Set(fs.readFileSync('/proc/net/unix', 'utf8').split('\n').slice(1).map(l => l.trim().split(/\s+/)[7]));
  const stale = [];
  for (const n of displays) {
    for (const [file, live] of [[`/tmp/.X11-unix/X${n}`, () => bound.has(`/tmp/.X11-unix/X${n}`)],
                                [`/tmp/.X${n}-lock`, () => fs.existsSync(`/proc/${parseInt(fs.readFileSync(`/tmp/.X${n}-lock`, 'utf8'))}`)]]) {
      try {
        const { ctimeMs } = fs.lstatSync(file);
        if (ctimeMs >= from && ctimeMs <= to && !live()) stale.push(file);
      } catch {}
    }
  }
  return stale;
}

// The addresses every listening TCP socket of the server and its sessions
// is bound to.
export function listening(server) {
  const inodes = new Set();
  for (const pid of [server.process.pid, ...sessionProcesses(server).map(p => p.pid)]) {
    let fds;
    try { fds = fs.readdirSync(`/proc/${pid}/fd`); } catch { continue; } // ended since: no sockets
    for (const fd of fds) {
      try {
        const link = fs.readlinkSync(`/proc/${pid}/fd/${fd}`);
        const inode = link.match(/^socket:\[(\d+)\]$/);
        if (inode) inodes.add(inode[1]);
      } catch {}
    }
  }
  const addresses = [];
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    for (const line of fs.readFileSync(table, 'utf8').split('\n').slice(1).filter(l => l.trim())) {
      const f = line.trim().split(/\s+/);
      if (f[3] !== '0A' || !inodes.has(f[9])) continue;
      const hex = f[1].split(':')[0];
      if (hex.length === 8) addresses.push(hex.match(/../g).reverse().map(b => parseInt(b, 16)).join('.'));
      else addresses.push(hex === '00000000000000000000000001000000' ? '::1' : `[${hex}]`);
    }
  }
  return addresses;
}

// The windows mapped on the screen of the server's one running session.
export function mappedWindows(server) {
  const folders = sessionFolders(server);
  if (folders.length !== 1) return null;
  const folder = path.join(server.sessionsRoot, folders[0]);
  const env = { ...process.env, XAUTHORITY: path.join(folder, 'Xauthority') };
  const display = fs.readFileSync(path.join(folder, 'display'), 'utf8').trim();
  const tree = execFileSync('xwininfo', ['-display', display, '-root', '-children'], { env, encoding: 'utf8' });
  const mapped = [];
  for (const id of [...tree.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map(m => m[1])) {
    const info = execFileSync('xwininfo', ['-display', display, '-id', id], { env, encoding: 'utf8' });
    if (/Map State: IsViewable/.test(info)) mapped.push(`${id} ${(info.match(/Width: (\d+)/) || [])[1]}x${(info.match(/Height: (\d+)/) || [])[1]}`);
  }
  return mapped;
}

// A PNG file's pixels, RGBA, 8 bits a channel (the references' kinds).
export function readPng(file) {
  const data = fs.readFileSync(file);
  let width, height, type, idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at), kind = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9];
      if (body[8] !== 8 || body[12] !== 0 || ![2, 6].includes(type)) throw new Error(`${file}: not an 8-bit RGB(A) PNG`);
    } else if (kind === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const channels = type === 6 ? 4 : 3, stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4), line = Buffer.alloc(stride), previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x], a = x >= channels ? line[x - channels] : 0, b = previous[x],
            c = x >= channels ? previous[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      line[x] = (v + [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter]) & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 4; ++k) pixels[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    line.copy(previous);
  }
  return { width, height, pixels };
}

// A moment's reviewed reference and its alternates (MOMENT_1.png, ...,
// where another platform draws the viewer's decoration otherwise): a
// canvas matches the moment when it matches any of them.
export function referencePng(source, name, moment) {
  const folder = path.join(source, 'tests', 'references', name);
  const files = [`${moment}.png`];
  for (let n = 1; fs.existsSync(path.join(folder, `${moment}_${n}.png`)); ++n) files.push(`${moment}_${n}.png`);
  return files.map(file => ({ key: `${name}/${file}`, ...readPng(path.join(folder, file)) }));
}

export async function openLive(tab, address, name) {
  const answer = await tab.goto(`${address}/live/${name}`, { waitUntil: 'load' });
  if (answer.status() !== 200) throw new Error(`/live/${name} answered ${answer.status()}`);
  await tab.waitForFunction(() => document.querySelector('button.try-live') !== null);
}

// Presses "Try it live"; returns the session's token.
export async function tryIt(tab) {
  const [answer] = await Promise.all([
    tab.waitForResponse(r => /\/live\/[^/]+\/session$/.test(new URL(r.url()).pathname)),
    tab.click('button.try-live'),
  ]);
  if (!answer.ok()) throw new Error(`the session was refused: ${answer.status()} ${await answer.text()}`);
  await tab.waitForSelector('div.live-screen canvas');
  return (await answer.json()).token;
}

export async function stop(tab) { await tab.click('button.stop-live'); }
export const running = tab => tab.evaluate(() => document.querySelector('div.live-screen canvas') !== null);

// The reference rule, held in the page against the canvas: against a
// picture, or against each of a moment's pictures, the closest counting.
export async function compare(tab, pictures) {
  let closest = null;
  for (const picture of [pictures].flat()) {
    const seen = await compareOne(tab, picture);
    if (!closest || seen.differing < closest.differing) closest = seen;
    if (seen.matches) break;
  }
  return closest;
}

async function compareOne(tab, reference) {
  const known = await tab.evaluate(key => (window.references || {})[key] !== undefined, reference.key);
  if (!known)
    await tab.evaluate((key, width, height, base64) => {
      window.references = window.references || {};
      window.references[key] = { width, height, pixels: Uint8Array.from(atob(base64), c => c.charCodeAt(0)) };
    }, reference.key, reference.width, reference.height, reference.pixels.toString('base64'));
  return tab.evaluate(key => {
    const r = window.references[key], canvas = document.querySelector('div.live-screen canvas');
    if (!canvas) return { matches: false, differing: Infinity, why: 'no canvas' };
    if (canvas.width !== r.width || canvas.height !== r.height)
      return { matches: false, differing: Infinity, why: `the canvas is ${canvas.width} x ${canvas.height}, the reference ${r.width} x ${r.height}` };
    const seen = canvas.getContext('2d').getImageData(0, 0, r.width, r.height).data;
    let differing = 0;
    for (let i = 0; i < seen.length; i += 4)
      if (Math.abs(seen[i] - r.pixels[i]) > 16 || Math.abs(seen[i + 1] - r.pixels[i + 1]) > 16 || Math.abs(seen[i + 2] - r.pixels[i + 2]) > 16)
        ++differing;
    return { matches: differing <= 100, differing, why: `${differing} pixels differ by more than 16 levels` };
  }, reference.key);
}

// The canvas as it is now, as a reference to compare later pictures with.
export async function snapshot(tab, key) {
  const { width, height, base64 } = await tab.evaluate(() => {
    const canvas = document.querySelector('div.live-screen canvas');
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < d.length; i += 8192) text += String.fromCharCode(...d.subarray(i, i + 8192));
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { key, width, height, pixels: Buffer.from(base64, 'base64') };
}

export async function waitFor(tab, test, ms) {
  const deadline = Date.now() + ms;
  do {
    if (await test()) return true;
    await new Promise(r => setTimeout(r, 50));
  } while (Date.now() < deadline);
  return test();
}

export async function waitUntil(test, ms) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    if (test()) return true;
    await new Promise(r => setTimeout(r, 50));
  }
  return test();
}

export async function waitForMatch(tab, reference, ms) {
  let seen = { matches: false, why: 'never compared' };
  await waitFor(tab, async () => (seen = await compare(tab, reference)).matches, Math.max(ms, 0));
  return seen;
}

// Pixels of the canvas (or of its rectangle [x0, y0, x1, y1]) that pass a test of (r, g, b).
export function count(tab, test, rect = null) {
  return tab.evaluate((source, rect) => {
    const test = eval(source), canvas = document.querySelector('div.live-screen canvas');
    const [x0, y0, x1, y1] = rect || [0, 0, canvas.width, canvas.height];
    const d = canvas.getContext('2d').getImageData(x0, y0, x1 - x0, y1 - y0).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (test(d[i], d[i + 1], d[i + 2])) ++n;
    return n;
  }, test.toString(), rect);
}

async function canvasAt(tab, x, y) {
  const box = await (await tab.$('div.live-screen canvas')).boundingBox();
  return [box.x + x, box.y + y];
}

export async function click(tab, x, y) {
  const [px, py] = await canvasAt(tab, x, y);
  await tab.mouse.move(px, py);
  await tab.mouse.down();
  await new Promise(r => setTimeout(r, 50));
  await tab.mouse.up();
}

// A drag from one canvas point to another in steps, held still before the
// release so that a viewer does not spin on.
export async function drag(tab, from, to) {
  const [fx, fy] = await canvasAt(tab, ...from), [tx, ty] = await canvasAt(tab, ...to);
  await tab.mouse.move(fx, fy);
  await tab.mouse.down();
  for (let i = 1; i <= 20; ++i) {
    await tab.mouse.move(fx + (tx - fx) * i / 20, fy + (ty - fy) * i / 20);
    await new Promise(r => setTimeout(r, 20));
  }
  await new Promise(r => setTimeout(r, 300));
  await tab.mouse.up();
}
