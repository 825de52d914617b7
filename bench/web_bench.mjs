// The engine as WebAssembly under Node beside the native build, in one run: ns per voice-frame
// of bench/portable_bench.cpp built both ways (10 voices, each mode, and the triangle floor), and
// of the page's own path: the web binding in bounce.wasm rendering blocks of 128 frames and
// copying them into float32 vectors, as the audio worklet does. Rounds alternate between the
// builds; each figure is the best lap of all rounds.
//
//   node bench/web_bench.mjs --native build/native/bin/portable_bench
//        --wasm build/wasm/bench/portable_bench.wasm --module build/wasm/site/bounce.wasm
//        [--rounds 4] [--laps 7]
// tools/web_bench.sh builds the three and runs this.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import { instantiate_bounce, new_live_instance, render_block, apply_control }
  from '../web/bounce_module.js';

function options() {
  const o = { rounds: 4, laps: 7 };
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const k of ['native', 'wasm', 'module'])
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

function main() {
  const o = options();
  const bench_module = new WebAssembly.Module(fs.readFileSync(o.wasm));
  const page_module = new WebAssembly.Module(fs.readFileSync(o.module));
  const native = new Map();
  const wasm = new Map();
  const page = new Map();
  for (let round = 0; round < o.rounds; ++round) {
    const run = spawnSync(o.native, [String(o.laps)], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`${o.native} failed: ${run.stderr}`);
    for (const [k, v] of parse_lines(run.stdout)) keep_best(native, k, v);
    for (const [k, v] of parse_lines(run_wasi(bench_module, ['portable_bench', String(o.laps)])))
      keep_best(wasm, k, v);
    for (const mode of [0, 1]) keep_best(page, `10 voices, mode ${mode}`, page_path(page_module, mode, o.laps));
  }
  console.log(`${os.cpus()[0]?.model ?? 'unknown CPU'}; Node ${process.version}, V8 ` +
              `${process.versions.v8}; best of ${o.rounds} rounds of ${o.laps} laps`);
  console.log('');
  console.log('| ns per voice-frame | native | WebAssembly (Node) | ratio | the page\'s path | ratio |');
  console.log('|---|---|---|---|---|---|');
  for (const [name, n] of native) {
    const w = wasm.get(name);
    const p = page.get(name);
    const cells = [name, n.toFixed(2), w.toFixed(2), `${(w / n).toFixed(2)}×`,
                   p === undefined ? '' : p.toFixed(2), p === undefined ? '' : `${(p / n).toFixed(2)}×`];
    console.log(`| ${cells.join(' | ')} |`);
  }
}

main();
