// The timed runs of bench/web_bench.mjs, in a form that runs both under Node and in a browser
// page: the engine benchmark's WebAssembly build as a WASI program with the few imports it needs,
// and the page's own path through web/bounce_module.js. The caller passes its clock, now_ns()
// (a BigInt of nanoseconds), so that neither needs Node's process or Buffer.

const kWasiBadFile = 8;
const kWasiNoSeek = 70;

// Runs a WASI program (bench/portable_bench.cpp built by emscripten) with args; returns what it
// wrote to its standard output.
export function run_wasi(module, args, now_ns) {
  let memory = null;
  let out = '';
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const words = () => new Uint32Array(memory.buffer);
  const exit = Symbol('exit');
  const wasi = {
    args_sizes_get(count_at, size_at) {
      words()[count_at >> 2] = args.length;
      words()[size_at >> 2] = args.reduce((n, a) => n + encoder.encode(a).length + 1, 0);
      return 0;
    },
    args_get(argv_at, buffer_at) {
      let at = buffer_at;
      args.forEach((a, i) => {
        words()[(argv_at >> 2) + i] = at;
        const bytes = encoder.encode(`${a}\0`);
        new Uint8Array(memory.buffer, at, bytes.length).set(bytes);
        at += bytes.length;
      });
      return 0;
    },
    clock_time_get(id, precision, time_at) {
      new BigUint64Array(memory.buffer, time_at, 1)[0] = now_ns();
      return 0;
    },
    fd_write(fd, iovs, count, written_at) {
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const at = words()[(iovs >> 2) + 2 * i];
        const length = words()[(iovs >> 2) + 2 * i + 1];
        out += decoder.decode(new Uint8Array(memory.buffer, at, length));
        total += length;
      }
      words()[written_at >> 2] = total;
      return 0;
    },
    fd_close: () => kWasiBadFile,
    fd_seek: () => kWasiNoSeek,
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
// blocks of 128 frames, each voice copied into a float32 vector, as the audio worklet does. api
// is web/bounce_module.js. Returns the best lap in ns per voice-frame.
export function page_path(api, module, mode, laps, now_ns) {
  const voices = 10;
  const frames = 128;
  const blocks = 2000;
  const x = api.instantiate_bounce(module);
  const live = api.new_live_instance(x, { voices, bound_lo: -1, bound_hi: 1, mode,
                                          sample_rate: 44100 });
  for (let v = 0; v < voices; ++v) api.apply_control(x, live, ['float', v + 2, 110 * (v + 1)]);
  const outs = Array.from({ length: voices }, () => new Float32Array(frames));
  let best = Infinity;
  for (let lap = 0; lap <= laps; ++lap) {
    const start = now_ns();
    for (let b = 0; b < blocks; ++b) {
      api.render_block(x, live, frames);
      for (let v = 0; v < voices; ++v) outs[v].set(live.outputs[v]);
    }
    const ns = Number(now_ns() - start) / (blocks * frames * voices);
    // Lap 0 warms up (the optimising tier).
    if (lap > 0) best = Math.min(best, ns);
  }
  api.free_live_instance(x, live);
  return best;
}
