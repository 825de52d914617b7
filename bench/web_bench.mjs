// The engine as WebAssembly under Node beside the native build, in one run: ns per voice-frame
// of bench/portable_bench.cpp built natively and as both modules, with and without SIMD128 (10
// voices, each mode, and the triangle floor), and of the page's own path: the web binding in
// bounce.wasm and bounce_simd.wasm rendering blocks of 128 frames and copying them into float32
// vectors, as the audio worklet does. Rounds alternate between the builds; each figure is the best
// lap of all rounds. Then, for 1 to 10 voices in each mode, the block render against the plain
// loop, natively and with SIMD128, and the SIMD module's block render against the module without
// SIMD128: where the fast loop pays (its least voice count on each target,
// engine/wavefront_crossover.h). With --chromium, every round also runs the benchmark and the
// page's path with both modules in a page of that browser (headless, its main thread), printed
// as a table of their own against the same native figures.
//
//   node bench/web_bench.mjs --native build/native/bin/portable_bench
//        --wasm build/wasm/bench/portable_bench.wasm --module build/wasm/site/bounce.wasm
//        --wasm-simd build/wasm/bench/portable_bench_simd.wasm
//        --module-simd build/wasm/site/bounce_simd.wasm [--rounds 4] [--laps 7]
//        [--chromium /usr/bin/chromium]
// tools/web_bench.sh builds them and runs this.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import * as bounce_api from '../web/bounce_module.js';
import { run_wasi, page_path } from './web_bench_runs.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const node_now = () => process.hrtime.bigint();

function options() {
  const o = { rounds: 4, laps: 7 };
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const k of ['native', 'wasm', 'module', 'wasm-simd', 'module-simd'])
    if (!o[k]) throw new Error(`--${k} is missing (see the head of bench/web_bench.mjs)`);
  o.rounds = Number(o.rounds);
  o.laps = Number(o.laps);
  return o;
}

// "name\tns" lines into a map.
function parse_lines(text) {
  const m = new Map();
  for (const line of text.split('\n')) {
    const [name, ns] = line.split('\t');
    if (ns !== undefined) m.set(name, Number(ns));
  }
  return m;
}

function keep_best(best, name, ns) {
  best.set(name, Math.min(best.get(name) ?? Infinity, ns));
}

// "name\tfast\tplain" lines into a map of [fast, plain].
function parse_pairs(text) {
  const m = new Map();
  for (const line of text.split('\n')) {
    const [name, fast, plain] = line.split('\t');
    if (plain !== undefined) m.set(name, [Number(fast), Number(plain)]);
  }
  return m;
}

function keep_best_pair(best, name, pair) {
  const [f, p] = best.get(name) ?? [Infinity, Infinity];
  best.set(name, [Math.min(f, pair[0]), Math.min(p, pair[1])]);
}

// ---- Chromium: the same runs in a page of Debian's Chromium, headless, driven by
// playwright-core (tests/web's, installed there by npm ci), on a server of its own.

// The files the page fetches, by the path it asks for.
function bench_files(o) {
  return new Map([
    ['/', null], ['/runs.js', path.join(here, 'web_bench_runs.js')],
    ['/bounce_module.js', path.join(here, '..', 'web', 'bounce_module.js')],
    ['/portable_bench.wasm', o.wasm], ['/portable_bench_simd.wasm', o['wasm-simd']],
    ['/bounce.wasm', o.module], ['/bounce_simd.wasm', o['module-simd']],
  ]);
}

function serve_bench(files) {
  const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://127.0.0.1').pathname;
    if (!files.has(name)) {
      res.writeHead(404).end();
      return;
    }
    const file = files.get(name);
    if (file === null) {
      res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>bench</title>');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function open_chromium(o) {
  const require = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'));
  let playwright;
  try {
    const loaded = await import(pathToFileURL(require.resolve('playwright-core')).href);
    playwright = loaded.chromium ? loaded : loaded.default;
  } catch {
    throw new Error('playwright-core is missing: run npm ci in tests/web (tools/web_bench.sh does)');
  }
  const server = await serve_bench(bench_files(o));
  const browser = await playwright.chromium.launch({
    executablePath: o.chromium, headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  // The modules, compiled once; each round then runs in the page as it does under Node.
  await page.evaluate(async () => {
    const compile = async (name) => WebAssembly.compile(await (await fetch(name)).arrayBuffer());
    globalThis.bench = {
      runs: await import('/runs.js'),
      api: await import('/bounce_module.js'),
      programs: [await compile('/portable_bench.wasm'), await compile('/portable_bench_simd.wasm')],
      modules: [await compile('/bounce.wasm'), await compile('/bounce_simd.wasm')],
    };
  });
  return { browser, server, page, version: browser.version() };
}

// One round in the page: the benchmark's output with each module, and the page's path with each
// module in each mode.
function chromium_round(page, laps) {
  return page.evaluate((laps) => {
    const { runs, api, programs, modules } = globalThis.bench;
    const now = () => BigInt(Math.round(performance.now() * 1e6));
    const out = programs.map((m) => runs.run_wasi(m, ['portable_bench', String(laps)], now));
    const path_ns = modules.map((m) => [0, 1].map((mode) => runs.page_path(api, m, mode, laps, now)));
    return { out, path_ns };
  }, laps);
}

async function main() {
  const o = options();
  const chromium = o.chromium ? await open_chromium(o) : null;
  const in_chromium = [new Map(), new Map()];
  const chromium_page = [new Map(), new Map()];
  const bench = new WebAssembly.Module(fs.readFileSync(o.wasm));
  const bench_simd = new WebAssembly.Module(fs.readFileSync(o['wasm-simd']));
  const modules = [new WebAssembly.Module(fs.readFileSync(o.module)),
                   new WebAssembly.Module(fs.readFileSync(o['module-simd']))];
  const native = new Map();
  const wasm = [new Map(), new Map()];
  const page = [new Map(), new Map()];
  const cross_native = new Map();
  const cross_simd = new Map();
  const cross_plain = new Map();
  const args = ['portable_bench', String(o.laps)];
  for (let round = 0; round < o.rounds; ++round) {
    const run = spawnSync(o.native, [String(o.laps)], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`${o.native} failed: ${run.stderr}`);
    for (const [k, v] of parse_lines(run.stdout)) keep_best(native, k, v);
    [bench, bench_simd].forEach((m, i) => {
      for (const [k, v] of parse_lines(run_wasi(m, args, node_now))) keep_best(wasm[i], k, v);
    });
    for (const mode of [0, 1]) {
      modules.forEach((m, i) => keep_best(page[i], `10 voices, mode ${mode}`,
                                          page_path(bounce_api, m, mode, o.laps, node_now)));
    }
    const cross = spawnSync(o.native, [String(o.laps), 'crossover'], { encoding: 'utf8' });
    if (cross.status !== 0) throw new Error(`${o.native} failed: ${cross.stderr}`);
    for (const [k, v] of parse_pairs(cross.stdout)) keep_best_pair(cross_native, k, v);
    for (const [k, v] of parse_pairs(run_wasi(bench_simd, [...args, 'crossover'], node_now)))
      keep_best_pair(cross_simd, k, v);
    // The module without SIMD128 has no fast loop: what the SIMD module must not fall behind.
    for (const [k, v] of parse_pairs(run_wasi(bench, [...args, 'crossover'], node_now)))
      keep_best_pair(cross_plain, k, v);
    if (chromium) {
      const { out, path_ns } = await chromium_round(chromium.page, o.laps);
      out.forEach((text, i) => {
        for (const [k, v] of parse_lines(text)) keep_best(in_chromium[i], k, v);
      });
      path_ns.forEach((modes, i) => modes.forEach((ns, mode) =>
        keep_best(chromium_page[i], `10 voices, mode ${mode}`, ns)));
    }
  }
  console.log(`${os.cpus()[0]?.model ?? 'unknown CPU'}; Node ${process.version}, V8 ` +
              `${process.versions.v8}; best of ${o.rounds} rounds of ${o.laps} laps`);
  console.log('');
  console.log('| ns per voice-frame | native | WebAssembly (Node) | ratio | with SIMD128 | ratio | ' +
              'the page\'s path | ratio | with SIMD128 | ratio |');
  console.log('|---|---|---|---|---|---|---|---|---|---|');
  const cell = (v, n) => (v === undefined ? ['', ''] : [v.toFixed(2), `${(v / n).toFixed(2)}×`]);
  for (const [name, n] of native) {
    const cells = [name, n.toFixed(2), ...cell(wasm[0].get(name), n), ...cell(wasm[1].get(name), n),
                   ...cell(page[0].get(name), n), ...cell(page[1].get(name), n)];
    console.log(`| ${cells.join(' | ')} |`);
  }
  if (chromium) {
    console.log('');
    console.log(`Chromium ${chromium.version}, headless, the page's main thread`);
    console.log('');
    console.log('| ns per voice-frame | native | WebAssembly (Chromium) | ratio | with SIMD128 | ' +
                'ratio | the page\'s path | ratio | with SIMD128 | ratio |');
    console.log('|---|---|---|---|---|---|---|---|---|---|');
    for (const [name, n] of native) {
      const cells = [name, n.toFixed(2), ...cell(in_chromium[0].get(name), n),
                     ...cell(in_chromium[1].get(name), n), ...cell(chromium_page[0].get(name), n),
                     ...cell(chromium_page[1].get(name), n)];
      console.log(`| ${cells.join(' | ')} |`);
    }
    await chromium.browser.close();
    chromium.server.close();
  }
  console.log('');
  console.log('| the block render / the plain loop | native | ratio | with SIMD128 | ratio | ' +
              'without SIMD128 | SIMD128 block render / it |');
  console.log('|---|---|---|---|---|---|---|');
  for (const [name, [nf, np]] of cross_native) {
    const [wf, wp] = cross_simd.get(name);
    const [bf] = cross_plain.get(name);
    console.log(`| ${name} | ${nf.toFixed(2)} / ${np.toFixed(2)} | ${(nf / np).toFixed(2)} | ` +
                `${wf.toFixed(2)} / ${wp.toFixed(2)} | ${(wf / wp).toFixed(2)} | ` +
                `${bf.toFixed(2)} | ${(wf / bf).toFixed(2)} |`);
  }
}

await main();
