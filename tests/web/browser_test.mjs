// The web page in a real browser: Debian's Chromium, headless, driven by playwright-core and
// pointed at the page served on 127.0.0.1 by a small static server of this script.
//
//   node tests/web/browser_test.mjs --site build/wasm/site --render build/native/bin/bounce-render
//        --input CROSS_INPUT.f64 --out DIR [--screenshot docs/web.png]
//
// It checks that the page loads with no console error and no failed request; that every score of
// tests/cross, rendered in the page, gives bounce-render's output bit for bit (float64, and the
// float32 WAV the page offers) with the same console text, with the SIMD module and again, on a
// page where the SIMD probe fails, with the module without SIMD; that the worklet's offline render of
// the page's settings equals the score of those settings, that a frequency change changes it and
// that three voices give three channels; that bad input gets a visible message and changes
// nothing; and that the running page draws its balls (the screenshot it takes is not blank).
import { execSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');

function options() {
  const o = { screenshot: null };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!['site', 'render', 'input', 'out', 'screenshot'].includes(key) || i + 1 >= argv.length)
      throw new Error(`usage: browser_test.mjs --site DIR --render PROGRAM --input FILE --out DIR`);
    o[key] = argv[i + 1];
  }
  for (const k of ['site', 'render', 'input', 'out'])
    if (!o[k]) throw new Error(`--${k} is missing`);
  return o;
}

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  return ok;
}

// ---- the static server

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                 '.wasm': 'application/wasm' };

function serve(site) {
  const root = path.resolve(site);
  const served = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const file = path.join(root, path.normalize(name));
    served.push(name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, served, port: server.address().port }));
  });
}

// ---- sample data

// A WAV file as the page writes it: { format, channels, rate, bits, data (Uint8Array) }.
function read_wav(bytes) {
  const d = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (tag(0) !== 'RIFF' || tag(8) !== 'WAVE') throw new Error('not a WAV file');
  const wav = {};
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = d.getUint32(at + 4, true);
    if (tag(at) === 'fmt ') {
      wav.format = d.getUint16(at + 8, true);
      wav.channels = d.getUint16(at + 10, true);
      wav.rate = d.getUint32(at + 12, true);
      wav.bits = d.getUint16(at + 22, true);
    } else if (tag(at) === 'data') {
      wav.data = bytes.slice(at + 8, at + 8 + size);
    }
    at += 8 + size + (size & 1);
  }
  return wav;
}

// float64 bits to float32 bits, as a conversion instruction does it: round to nearest even; a
// NaN keeps its sign and the leading bits of its payload, and is quiet.
function to_float32_bits(f64_bits_lo, f64_bits_hi) {
  const exponent = (f64_bits_hi >>> 20) & 0x7ff;
  const payload = (f64_bits_hi & 0xfffff) !== 0 || f64_bits_lo !== 0;
  if (exponent === 0x7ff && payload) {
    const top = ((f64_bits_hi & 0xfffff) << 3) | (f64_bits_lo >>> 29);
    return ((f64_bits_hi & 0x80000000) | 0x7fc00000 | top) >>> 0;
  }
  const v = new DataView(new ArrayBuffer(8));
  v.setUint32(0, f64_bits_lo, true);
  v.setUint32(4, f64_bits_hi, true);
  const f = new DataView(new ArrayBuffer(4));
  f.setFloat32(0, v.getFloat64(0, true), true);
  return f.getUint32(0, true);
}

function rounded_to_float32(f64_bytes) {
  const words = new Uint32Array(f64_bytes.buffer, f64_bytes.byteOffset, f64_bytes.length / 4);
  const out = new Uint32Array(words.length / 2);
  for (let i = 0; i < out.length; ++i) out[i] = to_float32_bits(words[2 * i], words[2 * i + 1]);
  return new Uint8Array(out.buffer);
}

// Where two byte strings of samples first differ, in samples of `width` bytes; -1 when equal.
function first_difference(a, b, width) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; ++i) if (a[i] !== b[i]) return Math.floor(i / width);
  return a.length === b.length ? -1 : Math.floor(n / width);
}

function from_base64(text) {
  return new Uint8Array(Buffer.from(text, 'base64'));
}

// ---- the page

async function downloaded(page, link_selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(link_selector)]);
  return new Uint8Array(fs.readFileSync(await download.path()));
}

// A helper in the page: bytes of a typed array as base64.
const kBase64InPage = `(array) => {
  const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
}`;

async function render_score_in_page(page, name, text, input) {
  await page.setInputFiles('#score-file', { name: `${name}.score`, mimeType: 'text/plain',
                                            buffer: Buffer.from(text) });
  if (input) {
    await page.setInputFiles('#score-input', { name: 'input.f64', mimeType: 'application/octet-stream',
                                               buffer: input });
    await page.fill('#score-input-channels', '8');
  } else {
    await page.setInputFiles('#score-input', []);
  }
  await page.evaluate(() => { window.bounce.last_score = null; });
  await page.click('#render-score');
  await page.waitForFunction(() => window.bounce.last_score !== null, null, { timeout: 60000 });
  return page.evaluate(`(() => {
    const r = window.bounce.last_score;
    const b64 = ${kBase64InPage};
    return { ok: r.ok, line: r.line, message: r.message, console: r.console,
             channels: r.channels, rate: r.rate, frames: r.frames, samples64: b64(r.samples64) };
  })()`);
}

async function compare_scores(page, o, module = 'bounce_simd.wasm') {
  const input = fs.readFileSync(o.input);
  const dir = path.join(repo, 'tests', 'cross');
  const names = fs.readdirSync(dir).filter((f) => f.endsWith('.score')).map((f) => f.slice(0, -6))
    .sort();
  check(names.length >= 3, `tests/cross has at least three scores (${names.length})`);
  for (const name of names) {
    const file = path.join(dir, `${name}.score`);
    const text = fs.readFileSync(file, 'utf8');
    const connected = /^\s*@?\d*\s*connect\b/m.test(text);
    const out = path.join(o.out, `${name}.f64`);
    const args = [file, '-o', out, ...(connected ? ['-i', o.input, '--channels', '8'] : [])];
    const run = spawnSync(o.render, args, { encoding: 'utf8' });
    if (!check(run.status === 0, `${name}: bounce-render renders it`)) continue;
    const stderr = run.stderr;
    const want = new Uint8Array(fs.readFileSync(out));
    const got = await render_score_in_page(page, name, text, connected ? input : null);
    if (!check(got.ok, `${name}: the page renders it` + (got.ok ? '' : `: ${got.message}`))) continue;
    const got64 = from_base64(got.samples64);
    const at64 = first_difference(got64, want, 8);
    check(at64 < 0, `${name}: float64 output of ${module} equals bounce-render's bit for bit` +
          (at64 < 0 ? ` (${got.channels} channels, ${got.frames} frames)` : `; first difference at sample ${at64}`));
    check(got.console === stderr, `${name}: the same console text as bounce-render's`);
    const wav = read_wav(await downloaded(page, '#score-result a'));
    const at32 = first_difference(wav.data, rounded_to_float32(want), 4);
    check(wav.format === 3 && wav.bits === 32 && wav.channels === got.channels &&
          wav.rate === Math.round(got.rate),
          `${name}: the page's WAV is float32 with ${got.channels} channels at ${got.rate} Hz`);
    check(at32 < 0, `${name}: the page's WAV equals bounce-render's output rounded to float32` +
          (at32 < 0 ? '' : `; first difference at sample ${at32}`));
  }
}

async function message_count(page) {
  return page.locator('#messages .error').count();
}

// Bad input: a visible message, the value unchanged, the page still working.
async function bad_input(page) {
  const field = '#voice-table tbody tr:nth-child(1) .freq-text';
  const before = await page.evaluate(() => window.bounce.settings.freq[0]);
  for (const text of ['inf', '-Infinity', 'nan', '1e999', 'abc', '']) {
    const messages = await message_count(page);
    await page.fill(field, text);
    await page.press(field, 'Enter');
    const invalid = await page.getAttribute(field, 'aria-invalid');
    const value = await page.evaluate(() => window.bounce.settings.freq[0]);
    check(invalid === 'true' && value === before && (await message_count(page)) > messages &&
          await page.locator('#messages .error').first().isVisible(),
          `frequency field refuses "${text}" with a visible message, the value stays ${before}`);
  }
  await page.fill(field, String(before));
  await page.press(field, 'Enter');
  check((await page.getAttribute(field, 'aria-invalid')) === null,
        'a finite frequency is accepted again');
  for (const [selector, text, what] of [['#fmax-text', '20000', 'fmax above 15000'],
                                        ['#fmax-text', '0', 'fmax of 0'],
                                        ['#seconds', 'inf', 'infinite seconds']]) {
    await page.fill(selector, text);
    await page.press(selector, 'Enter');
    if (selector === '#seconds') await page.click('#render');
    check((await page.getAttribute(selector, 'aria-invalid')) === 'true',
          `${what} is refused at the field`);
  }
  await page.fill('#fmax-text', '15000');
  await page.press('#fmax-text', 'Enter');
  await page.fill('#seconds', '0.25');
  await page.press('#seconds', 'Enter');

  // A faulty score: its fault, with the line, on the page; a good one renders after it.
  await page.setInputFiles('#score-input', []);
  await page.setInputFiles('#score-file', { name: 'bad.score', mimeType: 'text/plain',
                                            buffer: Buffer.from('new 2\nvs 0\nframes 10\n') });
  await page.evaluate(() => { window.bounce.last_score = null; });
  await page.click('#render-score');
  await page.waitForFunction(() => window.bounce.last_score !== null);
  const shown = await page.locator('#messages .error').first().textContent();
  check(/^bad\.score:2: /.test(shown), `a faulty score shows its fault: "${shown}"`);
  const good = await render_score_in_page(page, 'good', 'new 2\nframes 64\n', null);
  check(good.ok && good.channels === 2 && good.frames === 64, 'a good score renders after it');
}

// The worklet rendering the page's settings offline: { wav, settings score, ... }.
async function render_offline(page) {
  await page.evaluate(() => { window.bounce.last_render = null; });
  await page.click('#render');
  await page.waitForFunction(() => window.bounce.last_render !== null, null, { timeout: 60000 });
  const wav = read_wav(await downloaded(page, '#render-result a'));
  const score = await page.evaluate(() => window.bounce.last_render.score);
  return { wav, score };
}

async function worklet_renders(page) {
  await page.selectOption('#preset', 'cloud');
  const first = await render_offline(page);
  check(first.wav.channels === 10 && first.wav.data.length === 10 * 4 * 11025,
        `the worklet renders 0.25 s of the cloud: 10 channels (${first.wav.channels})`);
  const samples = new Float32Array(first.wav.data.buffer);
  check(samples.some((v) => v !== 0) && samples.every(Number.isFinite), 'its output is sound');
  const as_score = await render_score_in_page(page, 'settings', first.score, null);
  const want = from_base64(await page.evaluate(`(${kBase64InPage})(window.bounce.last_score.samples32)`));
  check(as_score.ok && first_difference(first.wav.data, want, 4) < 0,
        'the worklet\'s render equals the score of the same settings, bit for bit');

  const field = '#voice-table tbody tr:nth-child(1) .freq-text';
  await page.fill(field, '440');
  await page.press(field, 'Enter');
  // The frequency sliders are logarithmic: their middle is the geometric mean of 1 and 15000 Hz.
  await page.fill('#voice-table tbody tr:nth-child(2) .freq', '500');
  const slid = await page.evaluate(() => window.bounce.settings.freq[1]);
  const shown = await page.inputValue('#voice-table tbody tr:nth-child(2) .freq-text');
  check(Math.abs(slid - Math.sqrt(15000)) < 0.01 && Number(shown) === slid,
        `the frequency slider's middle sets ${slid} Hz, shown in its field`);
  const changed = await render_offline(page);
  check(first_difference(first.wav.data, changed.wav.data, 4) >= 0,
        'after a frequency change the render differs');
  check(/@0 2 float 440\.0/.test(changed.score), 'the change reaches the instance as a float');

  await page.selectOption('#voices', '3');
  const three = await render_offline(page);
  check(three.wav.channels === 3 && three.wav.data.length === 3 * 4 * 11025,
        `with voice count 3 the render has 3 channels (${three.wav.channels})`);
}

// The live page: starts, draws the balls, takes a frequency change; the screenshot.
async function live_page(page, o) {
  // A fresh page, without the messages of the tests above, for the screenshot.
  await page.reload();
  check(await page.evaluate(() => window.bounce.ready), 'the page loads again');
  await page.selectOption('#preset', 'calm');
  const volume = Number(await page.inputValue('#volume'));
  check(volume > 0 && volume <= 0.1, `the master volume starts low (gain ${volume})`);
  const errors = await message_count(page);
  await page.click('#start');
  await page.waitForFunction(() => /^playing/.test(document.getElementById('status').textContent),
                             null, { timeout: 20000 });
  await page.waitForTimeout(1200);
  const field = '#voice-table tbody tr:nth-child(2) .freq-text';
  await page.fill(field, '167');
  await page.press(field, 'Enter');
  await page.waitForTimeout(600);
  // The scope holds every voice's colour, drawn from the running worklet.
  const drawn = await page.evaluate(() => {
    const c = document.getElementById('scope');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] !== d[i + 1] || d[i + 1] !== d[i + 2]) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    }
    return colours.size;
  });
  const swing = await page.evaluate(() => window.bounce.scope_swing());
  check(swing.length === 4 && swing.every((s) => s > 0.05),
        `every ball moves on the live scope (swings ${swing.map((s) => s.toFixed(2)).join(' ')})`);
  check(drawn > 20, `the running page draws the balls (${drawn} colours on the scope)`);
  check((await message_count(page)) === errors, 'the live page shows no error');
  await page.evaluate(() => window.scrollTo(0, 0));
  const shot = o.screenshot ?? path.join(o.out, 'web.png');
  await page.screenshot({ path: shot, fullPage: true });
  const png = fs.readFileSync(shot).toString('base64');
  const look = await page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const colours = new Set();
    let inked = 0;
    for (let i = 0; i < d.length; i += 4) {
      colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      if (d[i] + d[i + 1] + d[i + 2] < 600) inked += 1;
    }
    return { width: img.width, height: img.height, colours: colours.size, inked: inked / (d.length / 4) };
  }, png);
  check(look.width >= 800 && look.colours > 200 && look.inked > 0.02,
        `the screenshot ${path.relative(repo, shot)} is not blank (${look.width}x${look.height}, ` +
        `${look.colours} colours, ${(look.inked * 100).toFixed(1)} % inked)`);
  await page.click('#start');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'stopped');
}

async function main() {
  const o = options();
  fs.mkdirSync(o.out, { recursive: true });
  const { server, served, port } = await serve(o.site);
  const problems = [];
  const executable = execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bounce-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: true,
    viewport: { width: 1300, height: 900 },
    acceptDownloads: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = browser.pages()[0] ?? await browser.newPage();
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => problems.push(`failed request: ${r.url()}`));
    page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
    await page.goto(`http://127.0.0.1:${port}/`);
    check(await page.evaluate(() => window.bounce.ready), 'the page loads its module');
    check(problems.length === 0, `the page loads with no console error and no failed request`);
    await compare_scores(page, o);
    await bad_input(page);
    await worklet_renders(page);
    await live_page(page, o);
    check(served.includes('/bounce_simd.wasm') && !served.includes('/bounce.wasm') &&
          served.includes('/bounce_worklet.js') && served.includes('/score_worker.js'),
          'the page fetched its SIMD module, worklet and worker');
    await page.close();
    // The module for browsers without SIMD128: the same page, where the probe module fails.
    served.length = 0;
    const plain = await browser.newPage();
    plain.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
    plain.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    await plain.addInitScript(() => { WebAssembly.validate = () => false; });
    await plain.goto(`http://127.0.0.1:${port}/`);
    check(await plain.evaluate(() => window.bounce.ready), 'without SIMD128 the page loads its module');
    check(served.includes('/bounce.wasm') && !served.includes('/bounce_simd.wasm'),
          'without SIMD128 the page fetched bounce.wasm alone');
    await compare_scores(plain, o, 'bounce.wasm');
    await plain.fill('#seconds', '0.25');
    await plain.press('#seconds', 'Enter');
    await worklet_renders(plain);
    check(problems.length === 0, `no console error and no failed request in the whole run` +
          (problems.length ? `: ${problems.join('; ')}` : ''));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures.length ? `${failures.length} check(s) failed` : 'every check passed');
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
