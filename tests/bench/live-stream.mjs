// What a live lesson costs and how it streams: ./suite serve's server on a
// free port, Debian's Chromium, headless. For each lesson named (default:
// first-shape, turning-shape, pond-duck with its duck set going) it
// measures, over ROUNDS rounds of SECONDS each:
//   - the time from the press of "Try it live" to the canvas matching the
//     lesson's start.png by the reference rule (first-shape, pond-duck);
//   - the frames reaching the canvas a second (noVNC's flips of its canvas);
//   - the bytes a second the browser receives on the session's socket;
//   - the processor time of the server and of the session's X server, in
//     per cent of one core;
//   - the memory of the session's processes (resident, program included).
//
//   node tests/bench/live-stream.mjs --build BUILD --source SOURCE [--rounds N] [--seconds S]
//
// puppeteer-core comes from BUILD/browser-tools, as for the browser checks.

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as live from '../tools/browser/live-session.mjs';

const args = { rounds: '3', seconds: '5' };
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
args.build = path.resolve(args.build); args.source = path.resolve(args.source);
args.scratch = path.join(args.build, 'bench', 'live');
const require = createRequire(path.join(args.build, 'browser-tools', 'package.json'));
const puppeteer = require('puppeteer-core');
const tick = 100;  // clock ticks a second, as /proc counts them
const cpu = pid => { try { const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' '); return (+f[11] + +f[12]) / tick; } catch { return 0; } };
const rss = pid => { try { return +fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1] * 1024; } catch { return 0; } };
const median = v => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const server = await live.startServer(args);
process.on('exit', () => { try { server.process.kill('SIGKILL'); } catch {} });
const browser = await puppeteer.launch({ executablePath: process.env.EXAMPLES_CHROMIUM || '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const lessons = [['first-shape', null], ['turning-shape', null], ['pond-duck', [200, 200]]];
const rows = [];
for (const [name, press] of lessons) {
  const figures = { first: [], fps: [], bytes: [], serverCpu: [], xCpu: [], memory: [] };
  for (let round = 0; round < Number(args.rounds); ++round) {
    const tab = await browser.newPage();
    await tab.evaluateOnNewDocument(() => {
      window.flips = 0;
      const draw = CanvasRenderingContext2D.prototype.drawImage;
      CanvasRenderingContext2D.prototype.drawImage = function (...a) {
        if (this.canvas.isConnected && this.canvas.closest('div.live-screen')) ++window.flips;
        return draw.apply(this, a);
      };
    });
    const cdp = await tab.createCDPSession();
    await cdp.send('Network.enable');
    let received = 0;
    cdp.on('Network.webSocketFrameReceived', e => { received += e.response.opcode === 2 ? e.response.payloadData.length * 3 / 4 : e.response.payloadData.length; });
    await live.openLive(tab, server.address, name);
    const pressed = Date.now();
    await live.tryIt(tab);
    const start = live.referencePng(args.source, name, 'start');
    if (name !== 'turning-shape' && (await live.waitForMatch(tab, start, 10000)).matches) figures.first.push(Date.now() - pressed);
    await new Promise(r => setTimeout(r, 1000));
    if (press) { await live.click(tab, ...press); await new Promise(r => setTimeout(r, 500)); }
    const session = live.sessionProcesses(server);
    const x = session.find(p => p.command.endsWith('Xvnc'));
    const [f0, b0, s0, x0, t0] = [await tab.evaluate(() => window.flips), received, cpu(server.process.pid), cpu(x.pid), Date.now()];
    await new Promise(r => setTimeout(r, Number(args.seconds) * 1000));
    const [f1, b1, s1, x1, t1] = [await tab.evaluate(() => window.flips), received, cpu(server.process.pid), cpu(x.pid), Date.now()];
    const span = (t1 - t0) / 1000;
    figures.fps.push((f1 - f0) / span);
    figures.bytes.push((b1 - b0) / span);
    figures.serverCpu.push(100 * (s1 - s0) / span);
    figures.xCpu.push(100 * (x1 - x0) / span);
    figures.memory.push(session.reduce((sum, p) => sum + rss(p.pid), 0));
    await live.stop(tab);
    await tab.close();
  }
  rows.push({ name: name + (press ? ' (pressed)' : ''), ...Object.fromEntries(Object.entries(figures).map(([k, v]) => [k, v.length ? median(v) : null])) });
}
await browser.close();
console.log(`${os.cpus().length} cores (${os.cpus()[0].model}), load ${os.loadavg()[0].toFixed(1)}; medians of ${args.rounds} rounds of ${args.seconds} s`);
console.log('| lesson | press to matching canvas | frames/s | bytes/s | server CPU | Xvnc CPU | session memory |');
console.log('|---|---|---|---|---|---|---|');
for (const r of rows)
  console.log(`| ${r.name} | ${r.first === null ? '-' : r.first + ' ms'} | ${r.fps.toFixed(1)} | ${(r.bytes / 1024).toFixed(0)} KB | ${r.serverCpu.toFixed(0)} % | ${r.xCpu.toFixed(0)} % | ${(r.memory / 1048576).toFixed(0)} MB |`);
process.exit(0);
