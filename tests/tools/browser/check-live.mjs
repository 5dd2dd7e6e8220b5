// Live lessons as a learner tries them: ./suite serve's server
// (tests/tools/live/serve.py) on a free port, Debian's Chromium, headless, driven
// by puppeteer-core. It fails where
//   - a windowed program's page lacks its one "Try it live" control, or a
//     console program's page has one;
//   - a still lesson's live canvas does not come to match its reviewed
//     start.png by the reference rule (a pixel differs when a channel
//     differs by more than 16; more than 100 such pixels, or another size,
//     differ); how soon it does is measured by tests/bench/live-stream.mjs,
//     and the check waits for it as long as `showing` below;
//   - a drag in inspect-shape does not turn the cone; a click on
//     key-scaling's sphere and three Up presses do not grow it; a press in
//     pond-duck does not start the duck;
//   - a session's token reaches another session, or a token not exactly
//     its own reaches it;
//   - a bad name, a foreign Host or Origin is not refused (404, 403), or
//     starts anything;
//   - anything of the server's listens elsewhere than 127.0.0.1;
//   - a process of a session outlives Stop or its tab by 1 s, its browser
//     by 5 s, its time limit by 1.5 s, Ctrl-C's end of the server, or the
//     killed server by 10 s; or its folder stays behind;
//   - a socket or lock file its X server made in /tmp is left there stale
//     (a socket nothing is bound to, a lock naming a process gone),
//     however it ended.
//
//   node check-live.mjs --build BUILD --source SOURCE --scratch DIR
//
// puppeteer-core comes from BUILD/browser-tools; the browser is
// EXAMPLES_CHROMIUM or /usr/bin/chromium.

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as live from './live-session.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const wanted of ['build', 'source', 'scratch'])
  if (!args[wanted]) { console.error(`usage: node check-live.mjs --build B --source S --scratch DIR (no --${wanted})`); process.exit(2); }

// The browsers' temporary files, a killed one's too, in a folder of the
// check's own that goes with it (short: Chromium's sockets are there).
process.env.TMPDIR = fs.mkdtempSync(path.join(os.tmpdir(), 'live-check-'));
process.on('exit', () => fs.rmSync(process.env.TMPDIR, { recursive: true, force: true }));

const require = createRequire(path.join(args.build, 'browser-tools', 'package.json'));
const puppeteer = require('puppeteer-core');

const faults = [];
const fault = (where, what) => { faults.push(`${where}: ${what}`); console.error(`FAULT ${where}: ${what}`); };
const step = text => console.log(`-- ${text}`);
// How long a lesson may take to show its first picture before the check
// calls it a fault: a bound for a session that hangs, not a speed. On a
// loaded machine (two cores running eight tests each) a lesson took longer
// than 3 s; the time a learner waits is the benchmark's figure.
const showing = 20000;

const programs = live.programs(args.build);
const windowed = programs.filter(p => p.component !== 'console');
const moving = name => live.moments(args.source, name).some(m => /^t\d|frame/.test(m));
// pond-duck's duck stands, under a running clock, where the elapsed time had
// come when its closed gate first passed a value on: a few degrees round
// the pond from where the held clock of its reference puts it (800 to 900
// pixels beyond the rule, measured in three runs). Its test below holds it
// against itself instead: still until the press, moving after.
const startsOffItsReference = ['pond-duck'];
const still = windowed.filter(p => !moving(p.name) && !startsOffItsReference.includes(p.name));

const launch = () => puppeteer.launch({
  executablePath: process.env.EXAMPLES_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});

const server = await live.startServer(args);
// Whatever ends this check ends its server too, a browser that cannot start
// included.
process.on('exit', () => { try { server.process.kill('SIGKILL'); } catch {} });
process.on('unhandledRejection', error => { console.error(error); process.exit(1); });
const browser = await launch();
const address = server.address;

// Every page: the live control where a window can be run, none elsewhere.
step('pages');
{
  const tab = await browser.newPage();
  for (const { name, component } of programs) {
    for (const url of [`${address}/${name}.html`, ...(component === 'console' ? [] : [`${address}/live/${name}`])]) {
      const answer = await tab.goto(url, { waitUntil: 'load' });
      const controls = await tab.$$eval('button.try-live', b => b.map(x => x.textContent));
      const wanted = component === 'console' ? 0 : 1;
      if (answer.status() !== 200) fault(url, `answered ${answer.status()}`);
      else if (controls.length !== wanted || (wanted && controls[0] !== 'Try it live'))
        fault(url, `${controls.length} live controls [${controls.join(', ')}], not ${wanted}`);
      if (component !== 'console') {
        const pictures = await tab.$$eval('div.pictures img', images => images.filter(i => i.complete && i.naturalWidth > 0).length);
        if (pictures === 0) fault(url, 'shows no picture');
      }
    }
  }
  await tab.close();
}

// What a request must not reach. Sent as raw requests, so that nothing
// tidies the path on the way.
step('refused requests');
{
  const before = live.sessionProcesses(server);
  const bad = ['../../../bin/sh', 'first-shape%20--help', 'first-shape;id', 'first-shape%3Bid',
               programs.find(p => p.component === 'console').name, 'First-Shape', 'FIRST-SHAPE', '', 'first-shape%00',
               '/bin/sh', '%2Fbin%2Fsh', 'first-shape/', 'first-shape%2F..%2F..%2Fbin%2Fsh'];
  const host = `127.0.0.1:${server.port}`, origin = `http://${host}`;
  for (const name of bad) {
    for (const [method, target] of [['GET', `/live/${name}`], ['POST', `/live/${name}/session`]]) {
      const status = await live.rawStatus(server.port, `${method} ${target} HTTP/1.1\r\nHost: ${host}\r\nOrigin: ${origin}\r\nContent-Length: 0\r\n\r\n`);
      if (status !== 404) fault(`${method} ${target}`, `answered ${status}, not 404`);
    }
  }
  const foreign = [
    ['a foreign Host', `GET /live/first-shape HTTP/1.1\r\nHost: evil.example\r\n\r\n`],
    ['a rebound name with this port', `GET /index.html HTTP/1.1\r\nHost: evil.example:${server.port}\r\n\r\n`],
    ['no Host', `GET /index.html HTTP/1.0\r\n\r\n`],
    ['a foreign Origin', `POST /live/first-shape/session HTTP/1.1\r\nHost: ${host}\r\nOrigin: http://evil.example\r\nContent-Length: 0\r\n\r\n`],
    ['another port\'s Origin', `POST /live/first-shape/session HTTP/1.1\r\nHost: ${host}\r\nOrigin: http://127.0.0.1:${server.port + 1}\r\nContent-Length: 0\r\n\r\n`],
    ['no Origin', `POST /live/first-shape/session HTTP/1.1\r\nHost: ${host}\r\nContent-Length: 0\r\n\r\n`],
    ['an Origin of null', `POST /live/first-shape/session HTTP/1.1\r\nHost: ${host}\r\nOrigin: null\r\nContent-Length: 0\r\n\r\n`],
    ['a foreign Origin on the socket', `GET /live/session/${'0'.repeat(32)} HTTP/1.1\r\nHost: ${host}\r\nOrigin: http://evil.example\r\n` +
      'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n'],
  ];
  for (const [what, request] of foreign) {
    const status = await live.rawStatus(server.port, request);
    if (status !== 403) fault(what, `answered ${status}, not 403`);
  }
  const after = live.sessionProcesses(server);
  if (after.length !== before.length) fault('refused requests', `started processes: ${after.map(p => p.command).join(', ')}`);
  if (live.sessionFolders(server).length) fault('refused requests', `made session folders ${live.sessionFolders(server).join(' ')}`);
}

// The still lessons, one after another, each against its own start.png.
step(`${still.length} still lessons against their references`);
{
  const tab = await browser.newPage();
  for (const { name } of still) {
    try {
      await live.openLive(tab, address, name);
      const reference = live.referencePng(args.source, name, 'start');
      await live.tryIt(tab);
      const seen = await live.waitForMatch(tab, reference, showing);
      if (!seen.matches) fault(`${name} live`, `the canvas did not match start.png (or an alternate) within ${showing / 1000} s: ${seen.why}`);
      await live.stop(tab);
    } catch (error) {
      fault(`${name} live`, error.message);
    }
  }
  await tab.close();
}

// One session's token reaches only its own session, and only exactly.
step('tokens');
{
  // Each in a browser of its own, as two learners' are: a tab in the
  // background of a headless browser is not drawn.
  const second = await launch();
  const [a, b] = [await browser.newPage(), await second.newPage()];
  const tokens = [];
  for (const [tab, name] of [[a, 'first-shape'], [b, 'inspect-shape']]) {
    await live.openLive(tab, address, name);
    tokens.push(await live.tryIt(tab));
    const seen = await live.waitForMatch(tab, live.referencePng(args.source, name, 'start'), 10000);
    if (!seen.matches) fault(`${name} beside another`, seen.why);
  }
  const [ta, tb] = tokens;
  const host = `127.0.0.1:${server.port}`;
  const near = [ta.slice(0, -1) + (ta.at(-1) === '0' ? '1' : '0'), ta.toUpperCase(), ta + '0', ta.slice(0, -1),
                ta.slice(0, 16) + tb.slice(16), `${ta}/../${tb}`, ''];
  for (const token of [...near.filter(t => t !== ta), ta, tb]) {
    const status = await live.rawStatus(server.port, `GET /live/session/${token} HTTP/1.1\r\nHost: ${host}\r\nOrigin: http://${host}\r\n` +
      'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Protocol: binary\r\n\r\n');
    // A session with its viewer takes no second one; a near token finds none.
    const wanted = token === ta || token === tb ? 409 : 404;
    if (status !== wanted) fault(`the socket of token ${token.slice(0, 40)}`, `answered ${status}, not ${wanted}`);
  }
  for (const token of near.filter(t => t !== ta && t !== '')) {
    const status = await live.rawStatus(server.port, `POST /live/session/${token}/stop HTTP/1.1\r\nHost: ${host}\r\nOrigin: http://${host}\r\nContent-Length: 0\r\n\r\n`);
    if (status !== 404) fault(`Stop with token ${token.slice(0, 40)}`, `answered ${status}, not 404`);
  }
  // Stopping one leaves the other as it was.
  if (await live.running(a)) await live.stop(a);
  else fault('first-shape beside another', 'its session ended on a Stop with a token not its own');
  const other = await live.waitForMatch(b, live.referencePng(args.source, 'inspect-shape', 'start'), 2000);
  if (!other.matches) fault('inspect-shape after first-shape stopped', other.why);
  if (!(await live.running(b))) fault('inspect-shape after first-shape stopped', 'its session ended too');
  await a.close(); await second.close();
}

// The lessons worked through the canvas.
step('input');
{
  const tab = await browser.newPage();
  await live.openLive(tab, address, 'inspect-shape');
  await live.tryIt(tab);
  const start = live.referencePng(args.source, 'inspect-shape', 'start');
  if (!(await live.waitForMatch(tab, start, showing)).matches) fault('inspect-shape', 'never showed its start');
  await live.drag(tab, [250, 180], [330, 120]);
  const turned = await live.waitFor(tab, async () => (await live.compare(tab, start)).differing > 5000, 5000);
  if (!turned) fault('inspect-shape', `a drag did not turn the cone: ${(await live.compare(tab, start)).why}`);
  await tab.close();
}
{
  const tab = await browser.newPage();
  await live.openLive(tab, address, 'key-scaling');
  await live.tryIt(tab);
  const start = live.referencePng(args.source, 'key-scaling', 'start');
  if (!(await live.waitForMatch(tab, start, showing)).matches) fault('key-scaling', 'never showed its start');
  const blue = () => live.count(tab, (r, g, b) => b > 120 && r < 60 && g < 60);
  const before = await blue();
  await live.click(tab, 293, 107);
  const boxed = await live.waitFor(tab, async () => (await live.count(tab, (r, g, b) => r > 200 && g < 60 && b < 60, [230, 40, 360, 170])) > 100, 5000);
  if (!boxed) fault('key-scaling', 'a click on the sphere did not box it');
  for (let i = 0; i < 3; ++i) await tab.keyboard.press('ArrowUp');
  const grown = await live.waitFor(tab, async () => (await blue()) > 1.6 * before, 5000);
  if (!grown) fault('key-scaling', `three Up presses did not grow the sphere: ${before} blue pixels, then ${await blue()}`);
  await tab.close();
}
{
  const tab = await browser.newPage();
  await live.openLive(tab, address, 'pond-duck');
  await live.tryIt(tab);
  // Its first picture drawn: the pond, the duck near where its reference
  // has it (see startsOffItsReference above), not yet the whole rule.
  const reference = live.referencePng(args.source, 'pond-duck', 'start');
  const drawn = await live.waitFor(tab, async () => (await live.compare(tab, reference)).differing < 3000, showing);
  if (!drawn) fault('pond-duck', `never showed its pond and duck: ${(await live.compare(tab, reference)).why}`);
  const start = await live.snapshot(tab, 'pond-duck/first');
  await new Promise(r => setTimeout(r, 1000));
  if (!(await live.compare(tab, start)).matches) fault('pond-duck', 'the duck moved before any press');
  await live.click(tab, 200, 200);
  const swims = await live.waitFor(tab, async () => (await live.compare(tab, start)).differing > 200, 5000);
  if (!swims) fault('pond-duck', 'a press did not start the duck');
  await tab.close();
}

// Only loopback listens, sessions running or not.
step('listening sockets');
{
  const tab = await browser.newPage();
  await live.openLive(tab, address, 'first-shape');
  await live.tryIt(tab);
  const listening = live.listening(server);
  if (listening.length === 0) fault('listening', 'found no listening socket of the server: the check itself is wrong');
  for (const where of listening) if (where !== '127.0.0.1') fault('listening', `a socket listens on ${where}`);
  await tab.close();
}

// How sessions end: each in its time, with every process of the session,
// its folder, and whatever its X server made in /tmp.
step('ends');
// A session of first-shape on server AT in a tab of BROWSER, ended by HOW;
// its processes must be gone within SECONDS of HOW's end, and its folder
// with them unless the server itself was killed.
async function endsWithin(what, seconds, how, { at = server, inBrowser = browser, serverKilled = false } = {}) {
  const tab = await inBrowser.newPage();
  await live.openLive(tab, at.address, 'first-shape');
  const pressed = Date.now();
  await live.tryIt(tab);
  const ours = live.sessionProcesses(at), displays = live.sessionDisplays(at);
  if (ours.length < 3) fault(what, `the session runs ${ours.length} processes, not its X server, window manager and program`);
  if (displays.length !== 1) fault(what, `${displays.length} sessions tell their display, not 1: the check itself is wrong`);
  await how(tab);
  if (!(await live.waitUntil(() => ours.every(p => !live.alive(p)), seconds * 1000)))
    fault(what, `processes outlived it by ${seconds} s: ${ours.filter(live.alive).map(p => p.command).join(', ')}`);
  // A stale X socket in /tmp keeps a later compositor from starting.
  const left = live.staleXFiles(displays, pressed, Date.now());
  if (left.length) fault(what, `its X server left ${left.join(', ')}`);
  if (!serverKilled && !(await live.waitUntil(() => live.sessionFolders(at).length === 0, 2000)))
    fault(what, `session folders left: ${live.sessionFolders(at).join(' ')}`);
  if (!tab.isClosed() && inBrowser.connected) await tab.close();
}
await endsWithin('Stop', 1, tab => live.stop(tab));
await endsWithin('a closed tab', 1, tab => tab.close());
{
  const other = await launch();
  await endsWithin('a killed browser', 5, () => other.process().kill('SIGKILL'), { inBrowser: other });
}
{
  // A second server on its own port, with a short time limit: a session
  // left to it, then one ended by Ctrl-C.
  const limit = 5;
  const other = await live.startServer({ ...args, scratch: args.scratch + '-interrupted' }, ['--time-limit', String(limit)]);
  await endsWithin('the time limit', 2 + 1.5, async () => {
    await new Promise(r => setTimeout(r, (limit - 2) * 1000));
    if (live.sessionProcesses(other).length < 3) fault('the time limit', `the session ended before its ${limit} s`);
  }, { at: other });
  const ended = new Promise(resolve => other.process.on('exit', (status, signal) => resolve({ status, signal })));
  // Its sessions end before the server does.
  await endsWithin('Ctrl-C', 0, async () => {
    other.process.kill('SIGINT');
    const how = await Promise.race([ended, new Promise(r => setTimeout(() => r(null), 5000))]);
    if (!how || how.status !== 0) fault('Ctrl-C', `the server ${how ? `ended with ${how.status ?? how.signal}` : 'did not end within 5 s'}`);
    if (!how) other.process.kill('SIGKILL');
  }, { at: other });
  if (fs.existsSync(other.sessionsRoot)) fault('Ctrl-C', `left ${other.sessionsRoot}`);
}
await endsWithin('a killed server', 10, () => server.process.kill('SIGKILL'), { serverKilled: true });

await browser.close();
for (const line of faults) console.error(line);
console.log(`live lessons checked: ${faults.length ? faults.length + ' faults' : 'no fault'}`);
process.exit(faults.length ? 1 : 0);
