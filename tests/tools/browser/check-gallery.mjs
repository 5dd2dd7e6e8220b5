// The gallery as a learner meets it, in a real browser: Debian's Chromium,
// headless, driven by puppeteer-core. It writes the pages from the
// repository alone into a scratch folder (tests/tools/gallery.py
// --without-tests), opens each from file://, and fails where
//   - a page has a failed request or a broken image;
//   - a program's page lacks its pictures (or, for a console program, what
//     it prints or the note saying where that comes from), its source with
//     the lesson's lines marked, or the names of its tests;
//   - the index's filter, typed into as a user types, does not narrow to
//     the programs whose name or classes hold the words: "duck" to the
//     duck programs, "SoTimeCounter" to every program whose source or
//     shared pieces use that class;
//   - the previous and next links do not walk the whole suite in the
//     manifest's order, and back.
//
//   node check-gallery.mjs --build BUILD --source SOURCE --scratch DIR
//
// puppeteer-core comes from BUILD/browser-tools, where ./suite installs it
// from tests/tools/browser/package-lock.json; the browser is
// EXAMPLES_CHROMIUM or /usr/bin/chromium.

import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const wanted of ['build', 'source', 'scratch'])
  if (!args[wanted]) { console.error(`usage: node check-gallery.mjs --build B --source S --scratch DIR (no --${wanted})`); process.exit(2); }

const require = createRequire(path.join(args.build, 'browser-tools', 'package.json'));
const puppeteer = require('puppeteer-core');

const faults = [];
const fault = (where, what) => faults.push(`${where}: ${what}`);

// The pages, written from the repository alone.
fs.rmSync(args.scratch, { recursive: true, force: true });
fs.mkdirSync(args.scratch, { recursive: true });
for (const table of ['programs.tsv', 'topics.tsv'])
  fs.copyFileSync(path.join(args.build, table), path.join(args.scratch, table));
execFileSync('python3', [path.join(args.source, 'tests', 'tools', 'gallery.py'), '--without-tests',
                         '--build', args.scratch, '--source', args.source], { stdio: 'inherit' });
const gallery = path.join(args.scratch, 'gallery');
const programs = fs.readFileSync(path.join(args.build, 'programs.tsv'), 'utf8').split('\n').filter(l => l)
  .map(l => { const [name, component, title] = l.split('\t'); return { name, component, title }; });

// What a program's source and the shared pieces it includes name.
function uses(name, word) {
  const text = fs.readFileSync(path.join(args.source, 'examples', name, `${name}.cpp`), 'utf8');
  const pieces = [...text.matchAll(/#include\s+"\.\.\/common\/([\w.-]+)"/g)]
    .map(m => fs.readFileSync(path.join(args.source, 'examples', 'common', m[1]), 'utf8'));
  return [text, ...pieces].some(t => new RegExp(`\\b${word}\\b`).test(t));
}

const browser = await puppeteer.launch({
  executablePath: process.env.EXAMPLES_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // Local files only; the sandbox needs user namespaces that a test
  // machine may not grant.
  args: ['--no-sandbox', '--allow-file-access-from-files'],
});
const tab = await browser.newPage();
let failed = [];
tab.on('requestfailed', request => failed.push(`${request.url()} (${request.failure()?.errorText})`));
tab.on('pageerror', error => failed.push(`script error: ${error.message}`));

async function open(file) {
  failed = [];
  await tab.goto(pathToFileURL(path.join(gallery, file)).href, { waitUntil: 'load' });
  const broken = await tab.$$eval('img', images => images.filter(i => !(i.complete && i.naturalWidth > 0))
    .map(i => i.getAttribute('src')));
  for (const src of broken) fault(file, `broken image ${src}`);
  for (const request of failed) fault(file, `failed request ${request}`);
}

// Each program's page.
for (const { name, component } of programs) {
  const file = `${name}.html`;
  await open(file);
  const seen = await tab.evaluate(() => ({
    pictures: document.querySelectorAll('div.pictures img').length,
    output: document.querySelectorAll('pre.output, p.missing').length,
    marked: document.querySelectorAll('.listing .hll').length,
    lines: document.querySelectorAll('.listing td.code pre > span, .listing td.code pre').length,
    code: document.querySelector('.listing td.code')?.innerText || '',
    tests: [...document.querySelectorAll('ul.tests li code')].map(c => c.innerText),
  }));
  if (component === 'console' ? seen.output === 0 : seen.pictures === 0) fault(file, 'no picture or output');
  if (seen.marked === 0) fault(file, 'no line of the source is marked as the lesson\'s');
  if (!seen.code.includes('main(')) fault(file, 'the source is not shown whole');
  if (seen.tests.length === 0) fault(file, 'names no test');
  const snake = name.replaceAll('-', '_'), camel = name.split('-').map(w => w[0].toUpperCase() + w.slice(1)).join('');
  if (!seen.tests.some(t => t.includes(snake) || t.includes(camel))) fault(file, `no test named after ${name}`);
}

// The index's filter, as typed.
await open('index.html');
async function shownFor(words) {
  await tab.click('#filter', { clickCount: 3 });
  await tab.keyboard.press('Backspace');
  await tab.type('#filter', words);
  return tab.$$eval('div.program', cards => cards.filter(c => c.checkVisibility()).map(c => c.id));
}
const all = await shownFor('');
if (all.length !== programs.length) fault('index.html', `shows ${all.length} programs unfiltered, not ${programs.length}`);
for (const [words, expected] of [
  ['duck', programs.filter(p => p.name.includes('duck')).map(p => p.name)],
  ['SoTimeCounter', programs.filter(p => uses(p.name, 'SoTimeCounter')).map(p => p.name)],
  ['sotimecounter', programs.filter(p => uses(p.name, 'SoTimeCounter')).map(p => p.name)],
]) {
  const shown = await shownFor(words);
  if (expected.length === 0) fault('index.html', `nothing to find for "${words}": the check itself is wrong`);
  if (shown.join(' ') !== expected.join(' '))
    fault('index.html', `typing "${words}" shows [${shown.join(' ')}], not [${expected.join(' ')}]`);
}
if ((await shownFor('nosuchprogramanywhere')).length !== 0) fault('index.html', 'a filter that matches nothing shows programs');

// The walk: next from the first program through all and back to it, then
// previous all the way round.
for (const [rel, order] of [['next', programs.map(p => p.name)], ['prev', [programs[0].name, ...programs.map(p => p.name).slice(1).reverse()]]]) {
  await open(`${programs[0].name}.html`);
  const walked = [];
  for (let i = 0; i <= programs.length; ++i) {
    walked.push(path.basename(new URL(tab.url()).pathname, '.html'));
    if (i === programs.length) break;
    await Promise.all([tab.waitForNavigation({ waitUntil: 'load' }), tab.click(`nav.walk a[rel="${rel}"]`)]);
  }
  const expected = [...order, programs[0].name];
  if (walked.join(' ') !== expected.join(' ')) fault(`${rel} links`, `walk ${walked.join(' ')}, not ${expected.join(' ')}`);
}

await browser.close();
for (const line of faults) console.error(line);
console.log(`${programs.length + 1} pages checked: ${faults.length ? faults.length + ' faults' : 'no fault'}`);
process.exit(faults.length ? 1 : 0);
