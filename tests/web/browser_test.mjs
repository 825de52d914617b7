// The web page in a real browser: Debian's Chromium, headless, driven by playwright-core and
// pointed at the page served on 127.0.0.1 by a small static server of this script.
//
//   node tests/web/browser_test.mjs --site build/wasm/site --render build/native/bin/bounce-render
//        --input CROSS_INPUT.f64 --out DIR [--screenshot docs/web.png]
//
// It checks that the page loads with no console error and no failed request; that every score of
// tests/cross and examples/, rendered in the page, gives bounce-render's output bit for bit
// (float64, and the float32 WAV the page offers) with the same console text, with the SIMD module
// and again, on a page where the SIMD probe fails, with the module without SIMD, and so does a
// render near the page's limit of 2^25 samples; that the Console keeps its last lines of a 16 MiB
// score and a larger score is refused as bounce-render refuses it; that the worklet's offline render of
// the page's settings equals the score of those settings, that a frequency change changes it and
// that three voices give three channels; that bad input (typed, or put into a list by hand) gets a
// visible message and changes nothing; that a field shows the value after the object's clamp;
// that every control has a name; that the running page draws its balls (the screenshot it takes
// is not blank); that at 420 px it does not scroll sideways; and that opened from disk it says so.
import { execSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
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

// Only NaNs need the bit-level rounding: every other value converts alike in JavaScript.
function rounded_to_float32(f64_bytes) {
  const f64 = new Float64Array(f64_bytes.buffer, f64_bytes.byteOffset, f64_bytes.length / 8);
  const out = new Float32Array(f64);
  const words = new Uint32Array(f64_bytes.buffer, f64_bytes.byteOffset, f64_bytes.length / 4);
  const bits = new Uint32Array(out.buffer);
  for (let i = 0; i < out.length; ++i)
    if (Number.isNaN(f64[i])) bits[i] = to_float32_bits(words[2 * i], words[2 * i + 1]);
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

// Every score of tests/cross and examples/, rendered in the page and by bounce-render.
async function compare_scores(page, o, module = 'bounce_simd.wasm') {
  const input = fs.readFileSync(o.input);
  const scores = [];
  for (const folder of ['tests/cross', 'examples']) {
    const dir = path.join(repo, folder);
    const names = fs.readdirSync(dir).filter((f) => f.endsWith('.score'))
      .map((f) => f.slice(0, -6)).sort();
    check(names.length >= 2, `${folder} has scores (${names.length})`);
    for (const name of names) {
      scores.push({ dir, name, label: `${folder}/${name}`, out: `${path.basename(dir)}_${name}` });
    }
  }
  for (const { dir, name, label, out: out_name } of scores) {
    const file = path.join(dir, `${name}.score`);
    const text = fs.readFileSync(file, 'utf8');
    const connected = /^\s*@?\d*\s*connect\b/m.test(text);
    const out = path.join(o.out, `${out_name}.f64`);
    const args = [file, '-o', out, ...(connected ? ['-i', o.input, '--channels', '8'] : [])];
    const run = spawnSync(o.render, args, { encoding: 'utf8' });
    if (!check(run.status === 0, `${label}: bounce-render renders it`)) continue;
    const stderr = run.stderr;
    const want = new Uint8Array(fs.readFileSync(out));
    const got = await render_score_in_page(page, name, text, connected ? input : null);
    if (!check(got.ok, `${label}: the page renders it` + (got.ok ? '' : `: ${got.message}`))) continue;
    const got64 = from_base64(got.samples64);
    const at64 = first_difference(got64, want, 8);
    check(at64 < 0, `${label}: float64 output of ${module} equals bounce-render's bit for bit` +
          (at64 < 0 ? ` (${got.channels} channels, ${got.frames} frames)` : `; first difference at sample ${at64}`));
    check(got.console === stderr, `${label}: the same console text as bounce-render's`);
    const wav = read_wav(await downloaded(page, '#score-result a'));
    const at32 = first_difference(wav.data, rounded_to_float32(want), 4);
    check(wav.format === 3 && wav.bits === 32 && wav.channels === got.channels &&
          wav.rate === Math.round(got.rate),
          `${label}: the page's WAV is float32 with ${got.channels} channels at ${got.rate} Hz`);
    check(at32 < 0, `${label}: the page's WAV equals bounce-render's output rounded to float32` +
          (at32 < 0 ? '' : `; first difference at sample ${at32}`));
  }
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// In the page: SHA-256 of the last score's samples and of the data of the WAV file it offers.
const kDigestsInPage = `(async () => {
  const hex = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
    .map((b) => b.toString(16).padStart(2, '0')).join('');
  const r = window.bounce.last_score;
  const wav = await (await fetch(document.querySelector('#score-result a').href)).arrayBuffer();
  return { ok: r.ok, message: r.message, channels: r.channels, frames: r.frames,
           samples64: await hex(r.samples64), samples32: await hex(r.samples32),
           wav: await hex(wav.slice(44)) };
})()`;

async function click_and_wait_for_score(page) {
  await page.evaluate(() => { window.bounce.last_score = null; });
  await page.click('#render-score');
  await page.waitForFunction(() => window.bounce.last_score !== null, null, { timeout: 120000 });
}

// A render just under the page's limit of 2^25 samples, against bounce-render's through digests
// (256 MiB of float64 is too much to carry across), and one just over it, refused.
async function near_limit(page, o) {
  const voices = 10;
  const frames = Math.floor(2 ** 25 / voices); // 2^25 - 2 samples
  const score = (n) => [`new ${voices} -1 1 0`, `frames ${n}`,
                        ...Array.from({ length: voices }, (_, v) => `@0 ${v + 2} float ${110 + 61.5 * v}`),
                        '@0 0 fm 1 4 0.6', '@0 0 dc 1 1 1 1 1 1 1 1 1 1',
                        `@${n >> 1} 1 float 0.5`].join('\n') + '\n';
  const file = path.join(o.out, 'near_limit.score');
  const out = path.join(o.out, 'near_limit.f64');
  fs.writeFileSync(file, score(frames));
  const run = spawnSync(o.render, [file, '-o', out], { encoding: 'utf8' });
  if (!check(run.status === 0, 'bounce-render renders the score near the limit')) return;
  const want = new Uint8Array(fs.readFileSync(out));
  fs.rmSync(out);
  const want64 = sha256(want);
  const want32 = sha256(rounded_to_float32(want));
  await page.setInputFiles('#score-input', []);
  await page.setInputFiles('#score-file', { name: 'near_limit.score', mimeType: 'text/plain',
                                            buffer: Buffer.from(score(frames)) });
  const started = Date.now();
  await click_and_wait_for_score(page);
  const got = await page.evaluate(kDigestsInPage);
  check(got.ok && got.channels === voices && got.frames === frames && got.samples64 === want64,
        `${voices} x ${frames} samples (2^25 - 2) render in the page as bounce-render renders them, ` +
        `bit for bit (${((Date.now() - started) / 1000).toFixed(1)} s)` + (got.ok ? '' : `: ${got.message}`));
  check(got.samples32 === want32 && got.wav === want32,
        'its float32 samples and its WAV file are bounce-render\'s output rounded to float32');

  await page.setInputFiles('#score-file', { name: 'over_limit.score', mimeType: 'text/plain',
                                            buffer: Buffer.from(score(frames + 1)) });
  await click_and_wait_for_score(page);
  const shown = await page.locator('#messages .error').first().textContent();
  check(shown === `over_limit.score: the render would hold ${voices} x ${frames + 1} samples; ` +
                  `the page holds at most ${2 ** 25}`,
        `one frame more is refused: "${shown}"`);
  await page.evaluate(() => { window.bounce.last_score = null; });
}

async function message_count(page) {
  return page.locator('#messages .error').count();
}

// Bad input: a visible message, the value unchanged, the page still working.
async function bad_input(page) {
  const field = '#voice-table tbody tr:nth-child(1) .freq-text';
  const before = await page.evaluate(() => window.bounce.settings.freq[0]);
  for (const text of ['inf', '-Infinity', 'nan', '1e999', 'abc', '']) {
    await page.fill(field, text);
    await page.press(field, 'Enter');
    const invalid = await page.getAttribute(field, 'aria-invalid');
    const value = await page.evaluate(() => window.bounce.settings.freq[0]);
    const top = page.locator('#messages .error').first();
    check(invalid === 'true' && value === before && await top.isVisible() &&
          (await top.textContent()).startsWith(`voice 1 frequency: "${text}" is not a finite number`),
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
  await page.selectOption('#preset', 'cross');
  const first = await render_offline(page);
  check(first.wav.channels === 10 && first.wav.data.length === 10 * 4 * 11025,
        `the worklet renders 0.25 s of ten cross-modulated voices: 10 channels (${first.wav.channels})`);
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
  await page.selectOption('#preset', 'chain');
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

// The page's Console keeps its last 5000 lines and says how many it dropped; the largest score
// bounce-render reads (16 MiB of bangs, 3.4 million console lines) renders, and one byte more is
// refused with bounce-render's words. What bounce-render posts for it is taken from two short
// scores of bangs (every bang posts the same lines): printing 3.4 million lines takes it seconds.
async function console_and_size_limit(page, o) {
  const head = 'new 1\nframes 64\n';
  const bang = '@0 0 bang\n';
  const limit = 16 * 1024 * 1024;
  const bangs = (limit - head.length) / bang.length;
  check(Number.isInteger(bangs), 'the largest score is whole bang lines');
  const largest = head + bang.repeat(bangs);
  const file = path.join(o.out, 'largest.score');
  const posted = (n) => {
    fs.writeFileSync(file, head + bang.repeat(n));
    const run = spawnSync(o.render, [file, '-o', path.join(o.out, 'largest.f64')],
                          { encoding: 'utf8' });
    check(run.status === 0, `bounce-render renders ${n} bangs`);
    return run.stderr.split('\n').slice(0, -1);
  };
  const short = posted(2500);
  const longer = posted(3000);
  const per_bang = (longer.length - short.length) / 500;
  const total = longer.length + per_bang * (bangs - 3000);
  const last = longer.slice(-5000);
  await page.setInputFiles('#score-input', []);
  await page.setInputFiles('#score-file', { name: 'largest.score', mimeType: 'text/plain',
                                            buffer: Buffer.from(largest) });
  // The pane keeps what earlier renders posted: the lines it has shown so far.
  const shown_before = await page.evaluate(() => {
    const text = document.getElementById('console').textContent.split('\n').slice(0, -1);
    const note = /^\((\d+) earlier lines? dropped\)$/.exec(text[0] ?? '');
    return note ? Number(note[1]) + text.length - 1 : text.length;
  });
  const started = Date.now();
  await click_and_wait_for_score(page);
  const pane = await page.evaluate(() => {
    const r = window.bounce.last_score;
    const text = document.getElementById('console').textContent;
    window.bounce.last_score = null;
    return { ok: r.ok, message: r.message, console_length: r.console.length,
             lines: text.split('\n').slice(0, -1) };
  });
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  const dropped = shown_before + total - 5000;
  check(pane.ok && per_bang === 2 && pane.lines.length === 5001 &&
        pane.lines[0] === `(${dropped} earlier lines dropped)` &&
        pane.lines.slice(1).join('\n') === last.join('\n'),
        `the page renders it in ${seconds} s; its Console shows "${pane.lines[0]}" and the last ` +
        `5000 of bounce-render's ${total} lines`);

  const over = largest + '#';
  fs.writeFileSync(file, over);
  const refused = spawnSync(o.render, [file, '-o', path.join(o.out, 'largest.f64')],
                            { encoding: 'utf8' });
  const words = refused.stderr.trim().slice(file.length + 2);
  await page.setInputFiles('#score-file', { name: 'largest.score', mimeType: 'text/plain',
                                            buffer: Buffer.from(over) });
  await click_and_wait_for_score(page);
  const shown = await page.locator('#messages .error').first().textContent();
  check(refused.status === 2 && words.length > 0 && shown === `largest.score: ${words}`,
        `one byte more is refused as bounce-render refuses it: "${shown}"`);
  fs.rmSync(file);
  fs.rmSync(path.join(o.out, 'largest.f64'), { force: true });
}

// Values put into the voice-count and mode lists by hand: each is refused with a message, with no
// error and no runaway loop, and the instance stays as it was.
async function injected_lists(page, problems) {
  await page.selectOption('#preset', 'ptr');
  const before = await page.evaluate(() => JSON.stringify(window.bounce.settings));
  const errors = problems.length;
  for (const [list, values] of [['voices', ['-3', '0', '11', 'NaN', '2.5', 'Infinity', '']],
                                ['mode', ['-1', '2', '0.5', 'NaN', 'Infinity']]]) {
    for (const value of values) {
      const done = page.evaluate(([id, v]) => {
        const select = document.getElementById(id);
        select.add(new Option(v, v));
        select.value = v;
        select.dispatchEvent(new Event('change'));
        select.remove(select.options.length - 1);
        return document.querySelector('#messages .error').textContent;
      }, [list, value]);
      const shown = await Promise.race([done, new Promise((r) => setTimeout(() => r(null), 10000))]);
      if (!check(shown !== null, `${list} "${value}" put in by hand: the page answers`)) return;
      const after = await page.evaluate(() => JSON.stringify(window.bounce.settings));
      check(shown === `${list}: "${value}" is not a whole number from ${list === 'voices' ? 1 : 0} ` +
                      `to ${list === 'voices' ? 10 : 1}; the value stays as it was` &&
            after === before && problems.length === errors,
            `${list} "${value}" put in by hand is refused with a message and changes nothing`);
    }
  }
  await page.selectOption('#voices', '3');
  check(await page.evaluate(() => window.bounce.settings.voices) === 3,
        'a voice count from the list is taken after them');
}

// Typed values the object clamps: the field shows what the object uses, and so does the score.
async function clamped_fields(page) {
  await page.selectOption('#preset', 'chain');
  const row = '#voice-table tbody tr:nth-child(2)';
  const cases = [[`${row} .freq-text`, '-300', '300', (s) => s.freq[1]],
                 [`${row} .symm-text`, '2', '0.999', (s) => s.symm[1]],
                 [`${row} .symm-text`, '-5', '0.001', (s) => s.symm[1]],
                 [`${row} .shape-text`, '0', '0.05000000074505806', (s) => s.shape[1]],
                 [`${row} .shape-text`, '-3', '-1', (s) => s.shape[1]],
                 ['#fm-grid tbody tr:nth-child(1) td:nth-child(3) input', '100', '40',
                  (s) => s.fm[0][1]]];
  for (const [field, typed, shown, kept] of cases) {
    await page.fill(field, typed);
    await page.press(field, 'Enter');
    const value = await page.inputValue(field);
    const stored = await page.evaluate(`(${kept})(window.bounce.settings)`);
    check(value === shown && stored === Number(shown),
          `typed ${typed} in ${field.replace(/.* \./, '.')} shows ${value} (want ${shown})`);
  }
  // A slider at a value the object clamps shows the clamped value too.
  await page.fill(`${row} .shape`, '0');
  check(await page.inputValue(`${row} .shape-text`) === '0.05000000074505806',
        'the shaping slider at 0 shows 0.05000000074505806 in its field');
  const score = await page.evaluate(() => window.bounce.controls().map((c) => c.join(' ')));
  check(score.includes('float 3 300') && score.includes('float 7 0.001') &&
        score.includes('fm 1 2 40'), 'the object is sent the values the fields show');
}

// Every control has a name for assistive technology, as Chromium computes it, and no two share
// one; all ten voices are shown.
async function accessible_names(page) {
  await page.selectOption('#preset', 'cross');
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const kControls = ['button', 'slider', 'textbox', 'combobox', 'checkbox', 'spinbutton',
                     'listbox', 'radio', 'switch'];
  const names = new Map();
  const unnamed = [];
  for (const n of nodes) {
    if (n.ignored || !kControls.includes(n.role?.value)) continue;
    const name = (n.name?.value ?? '').trim();
    if (!name) unnamed.push(n.role.value);
    else names.set(name, (names.get(name) ?? 0) + 1);
  }
  const sliders = nodes.filter((n) => !n.ignored && n.role?.value === 'slider').length;
  const shared = [...names].filter(([, count]) => count > 1).map(([name]) => name);
  check(unnamed.length === 0 && sliders >= 34,
        `every control has a name (${names.size} named, ${sliders} sliders; unnamed: ` +
        `${unnamed.length ? unnamed.join(', ') : 'none'})`);
  check(shared.length === 0, `no two controls share a name${shared.length ? `: ${shared.join(', ')}` : ''}`);
  await cdp.detach();
}

// At 420 px the page does not scroll sideways, with every preset; screenshots of it playing.
async function phone_width(context, url, o) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 420, height: 860 });
  await page.goto(url);
  await page.evaluate(() => window.bounce.ready);
  for (const preset of ['chain', 'cross', 'ptr', 'default']) {
    await page.selectOption('#preset', preset);
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    check(width <= 420, `at 420 px wide the page with preset ${preset} does not scroll sideways ` +
          `(${width} px of content)`);
  }
  // Nor at other widths, through the step between the narrow layout and the wide one.
  await page.selectOption('#preset', 'cross');
  const wider = [];
  for (const width of [320, 360, 640, 700, 760, 800, 820, 821, 900, 1000, 1001, 1300]) {
    await page.setViewportSize({ width, height: 860 });
    const content = await page.evaluate(() => document.documentElement.scrollWidth);
    if (content > width) wider.push(`${content} px at ${width}`);
  }
  check(wider.length === 0, `from 320 to 1300 px wide, ten voices fit across the page` +
        (wider.length ? `: ${wider.join(', ')}` : ''));
  await page.setViewportSize({ width: 420, height: 860 });
  await page.selectOption('#preset', 'chain');
  await page.click('#start');
  await page.waitForFunction(() => /^playing/.test(document.getElementById('status').textContent),
                             null, { timeout: 20000 });
  await page.waitForTimeout(1000);
  await page.screenshot({ path: path.join(o.out, 'phone_top.png') });
  await page.screenshot({ path: path.join(o.out, 'phone_full.png'), fullPage: true });
  await page.click('#start');
  await page.close();
}

// Opened from disk, the page says so at once instead of staying on "loading the module...";
// and so it does when its script cannot be fetched.
async function from_disk(context, url, o) {
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.resolve(o.site, 'index.html')).href);
  const hint = await page.waitForFunction(
    () => document.getElementById('status').textContent === 'not loaded: opened from disk', null,
    { timeout: 5000 }).then(() => true, () => false);
  const shown = await page.locator('#messages .error').first().textContent().catch(() => '');
  check(hint && /opened from disk.*tools\/web\.sh/.test(shown) &&
        await page.locator('#messages .error').first().isVisible(),
        `opened from disk, the page shows a hint: "${shown}"`);
  await page.close();

  // Served, but without its script: the page says that too.
  const bare = await context.newPage();
  await bare.route('**/page.js', (route) => route.abort());
  await bare.goto(url);
  const said = await bare.waitForFunction(
    () => document.getElementById('status').textContent === 'not loaded', null,
    { timeout: 5000 }).then(() => true, () => false);
  const why = await bare.locator('#messages .error').first().textContent().catch(() => '');
  check(said && /page\.js could not be loaded/.test(why),
        `served without page.js, the page says so: "${why}"`);
  await bare.close();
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
    await near_limit(page, o);
    await console_and_size_limit(page, o);
    await bad_input(page);
    await injected_lists(page, problems);
    await clamped_fields(page);
    await accessible_names(page);
    await worklet_renders(page);
    await live_page(page, o);
    await phone_width(browser, `http://127.0.0.1:${port}/`, o);
    await from_disk(browser, `http://127.0.0.1:${port}/`, o);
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
