// The engine as WebAssembly under Node beside the native build, in one run: ns per voice-frame
// of bench/portable_bench.cpp built natively and as both modules, with and without SIMD128 (10
// voices, each mode, and the triangle floor), and of the page's own path: the web binding in
// bounce.wasm and bounce_simd.wasm rendering blocks of 128 frames and copying them into float32
// vectors, as the audio worklet does. Rounds alternate between the builds; each figure is the best
// lap of all rounds. Then, for 1 to 10 voices in each mode, the block render against the plain
// loop, natively and with SIMD128: where the fast loop pays (its least voice count on each target,
// engine/wavefront_crossover.h).
//
//   node bench/web_bench.mjs --native build/native/bin/portable_bench
//        --wasm build/wasm/bench/portable_bench.wasm --module build/wasm/site/bounce.wasm
//        --wasm-simd build/wasm/bench/portable_bench_simd.wasm
//        --module-simd build/wasm/site/bounce_simd.wasm [--rounds 4] [--laps 7]
// tools/web_bench.sh builds them and runs this.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import { instantiate_bounce, new_live_instance, render_block, apply_control }
  from '../web/bounce_module.js';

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

// Runs a WASI program (the benchmark's WebAssembly build) with the few imports it needs.
function run_wasi(module, args) {
  let memory = null;
  let out = '';
  const words = () => new Uint32Array(memory.buffer);
  const exit = Symbol('exit');
  const wasi = {
    args_sizes_get(count_at, size_at) {
      words()[count_at >> 2] = args.length;
      words()[size_at >> 2] = args.reduce((n, a) => n + Buffer.byteLength(a) + 1, 0);
      return 0;
    },
    args_get(argv_at, buffer_at) {
      let at = buffer_at;
      args.forEach((a, i) => {
        words()[(argv_at >> 2) + i] = at;
        const bytes = Buffer.from(`${a}\0`);
        new Uint8Array(memory.buffer, at, bytes.length).set(bytes);
        at += bytes.length;
      });
      return 0;
    },
    clock_time_get(id, precision, time_at) {
      new BigUint64Array(memory.buffer, time_at, 1)[0] = process.hrtime.bigint();
      return 0;
    },
    fd_write(fd, iovs, count, written_at) {
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const at = words()[(iovs >> 2) + 2 * i];
        const length = words()[(iovs >> 2) + 2 * i + 1];
        out += Buffer.from(memory.buffer, at, length).toString();
        total += length;
      }
      words()[written_at >> 2] = total;
      return 0;
    },
    fd_close: () => 8,
    fd_seek: () => 70,
    proc_exit(code) {
      if (code !== 0) throw new Error(`the benchmark exited with ${code}`);
      throw exit;
    },
  };
  const instance = new WebAssembly.Instance(module, {
    wasi_snapshot_preview1: wasi, env: { emscripten_notify_memory_growth() {} },
  });
  memory = instance.exports.memory;
  try {
    instance.exports._start();
  } catch (e) {
    if (e !== exit) throw e;
  }
  return out;
}

// The page's path: the live instance of bench_patch.h's patch (voice v at 110 (v + 1) Hz),
// blocks of 128 frames, each voice copied into a float32 vector.
function page_path(module, mode, laps) {
  const voices = 10;
  const frames = 128;
  const blocks = 2000;
  const x = instantiate_bounce(module);
  const live = new_live_instance(x, { voices, bound_lo: -1, bound_hi: 1, mode, sample_rate: 44100 });
  for (let v = 0; v < voices; ++v) apply_control(x, live, ['float', v + 2, 110 * (v + 1)]);
  const outs = Array.from({ length: voices }, () => new Float32Array(frames));
  let best = Infinity;
  for (let lap = 0; lap <= laps; ++lap) {
    const start = process.hrtime.bigint();
    for (let b = 0; b < blocks; ++b) {
      render_block(x, live, frames);
      for (let v = 0; v < voices; ++v) outs[v].set(live.outputs[v]);
    }
    const ns = Number(process.hrtime.bigint() - start) / (blocks * frames * voices);
    if (lap > 0) best = Math.min(best, ns);
  }
  return best;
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

function main() {
  const o = options();
  const bench = new WebAssembly.Module(fs.readFileSync(o.wasm));
  const bench_simd = new WebAssembly.Module(fs.readFileSync(o['wasm-simd']));
  const modules = [new WebAssembly.Module(fs.readFileSync(o.module)),
                   new WebAssembly.Module(fs.readFileSync(o['module-simd']))];
  const native = new Map();
  const wasm = [new Map(), new Map()];
  const page = [new Map(), new Map()];
  const cross_native = new Map();
  const cross_simd = new Map();
  const args = ['portable_bench', String(o.laps)];
  for (let round = 0; round < o.rounds; ++round) {
    const run = spawnSync(o.native, [String(o.laps)], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`${o.native} failed: ${run.stderr}`);
    for (const [k, v] of parse_lines(run.stdout)) keep_best(native, k, v);
    [bench, bench_simd].forEach((m, i) => {
      for (const [k, v] of parse_lines(run_wasi(m, args))) keep_best(wasm[i], k, v);
    });
    for (const mode of [0, 1]) {
      modules.forEach((m, i) => keep_best(page[i], `10 voices, mode ${mode}`, page_path(m, mode, o.laps)));
    }
    const cross = spawnSync(o.native, [String(o.laps), 'crossover'], { encoding: 'utf8' });
    if (cross.status !== 0) throw new Error(`${o.native} failed: ${cross.stderr}`);
    for (const [k, v] of parse_pairs(cross.stdout)) keep_best_pair(cross_native, k, v);
    for (const [k, v] of parse_pairs(run_wasi(bench_simd, [...args, 'crossover'])))
      keep_best_pair(cross_simd, k, v);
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
  console.log('');
  console.log('| the block render / the plain loop | native | ratio | with SIMD128 | ratio |');
  console.log('|---|---|---|---|---|');
  for (const [name, [nf, np]] of cross_native) {
    const [wf, wp] = cross_simd.get(name);
    console.log(`| ${name} | ${nf.toFixed(2)} / ${np.toFixed(2)} | ${(nf / np).toFixed(2)} | ` +
                `${wf.toFixed(2)} / ${wp.toFixed(2)} | ${(wf / wp).toFixed(2)} |`);
  }
}

main();
