// Loads bounce.wasm (built from web/) and wraps what JavaScript needs of it: the live instance
// that the audio worklet renders, the controls it takes, and score renders. The page, the audio
// worklet, the score worker and Node all use this file, so it needs nothing but WebAssembly and
// typed arrays (an audio worklet has neither fetch nor TextDecoder).

// The most samples a render may hold in the page (8 bytes each while a score renders).
export const kMaxRenderSamples = 2 ** 25;
// The frames of one block of the browser's audio graph.
export const kRenderQuantum = 128;

const kWasiBadFile = 8;
const kWasiNoSeek = 70;

// A view of `length` elements of `Type` (to the end when left out) at byte `at` of the module's
// memory. Any call into the module may grow the memory, and growing it detaches every view taken
// before. So every view is taken here, after the call that gave its address (an argument is
// evaluated before the view is made), and is dropped before the next call into the module.
export function memory_view(memory, Type, at, length = undefined) {
  return new Type(memory.buffer, at, length);
}

function text_of(bytes) {
  if (typeof TextDecoder !== 'undefined') return new TextDecoder().decode(bytes);
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b);
  return s;
}

// The smallest module that uses a SIMD128 instruction (i8x16.splat, i8x16.popcnt): it validates
// exactly where WebAssembly's 128-bit SIMD is there.
const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

// The module to load: bounce_simd.wasm, whose fast loop runs two voices to a vector, where the
// engine has SIMD128; bounce.wasm elsewhere. Both compute the same bits.
export function bounce_module_file() {
  return WebAssembly.validate(kSimdProbe) ? 'bounce_simd.wasm' : 'bounce.wasm';
}

// A fresh instance of the compiled module. on_text gets what the module writes to its standard
// streams (nothing, in normal use: the host's console lines are captured by the renderer).
export function instantiate_bounce(module, on_text = () => {}) {
  let memory = null;
  const known = {
    wasi_snapshot_preview1: {
      fd_write(fd, iovs, count, written_at) {
        // Nothing here calls back into the module, so the views stay valid throughout.
        const words = memory_view(memory, Uint32Array, 0);
        let total = 0;
        for (let i = 0; i < count; ++i) {
          const at = words[(iovs >> 2) + 2 * i];
          const length = words[(iovs >> 2) + 2 * i + 1];
          on_text(fd, text_of(memory_view(memory, Uint8Array, at, length)));
          total += length;
        }
        words[written_at >> 2] = total;
        return 0;
      },
      fd_close: () => kWasiBadFile,
      fd_seek: () => kWasiNoSeek,
      proc_exit(code) {
        throw new Error(`the module stopped (exit ${code})`);
      },
    },
    env: { emscripten_notify_memory_growth() {} },
  };
  // Every import must be one of the above: a module that asks for more was built differently.
  const imports = {};
  for (const { module: name, name: field } of WebAssembly.Module.imports(module)) {
    const f = known[name] && known[name][field];
    if (!f) throw new Error(`bounce.wasm wants an unknown import ${name}.${field}`);
    (imports[name] ??= {})[field] = f;
  }
  const instance = new WebAssembly.Instance(module, imports);
  const x = instance.exports;
  memory = x.memory;
  x._initialize();
  return x;
}

// ---- the live instance

// Creates an instance of `voices` voices in `mode` (both clamped as the object clamps them) that
// renders blocks of up to max_frames frames. Throws when the module cannot make it.
export function new_live_instance(x, { voices, bound_lo, bound_hi, mode, sample_rate,
                                       max_frames = 4096 }) {
  const handle = x.bw_new(voices, bound_lo, bound_hi, mode, sample_rate, max_frames);
  if (!handle) throw new Error('the module could not create the instance');
  return {
    handle,
    voices: x.bw_voices(handle),
    mode: x.bw_mode(handle),
    max_frames,
    buffer: null,
    frames: 0,
    outputs: [], // per voice, a view of the block just rendered
  };
}

// Renders one block of `frames` frames (at most max_frames); live.outputs then hold it until the
// next call into the module. The views are kept from block to block, so a steady stream of blocks
// allocates nothing, and made again after the block whenever the memory has grown (a detached view
// would read as empty) or the block length has changed.
export function render_block(x, live, frames) {
  frames = x.bw_render(live.handle, frames);
  if (live.buffer !== x.memory.buffer || live.frames !== frames) {
    const at = x.bw_outputs(live.handle);
    live.outputs = [];
    for (let v = 0; v < live.voices; ++v)
      live.outputs.push(memory_view(x.memory, Float64Array, at + v * live.max_frames * 8, frames));
    live.buffer = x.memory.buffer;
    live.frames = frames;
  }
}

export function free_live_instance(x, live) {
  if (live && live.handle) x.bw_delete(live.handle);
  if (live) live.handle = 0;
}

// A control as the page sends it, the object's message in a list:
//   ['float', inlet, value]  ['dc', [flag, ...]]  ['fm', in, out, depth]  ['fmoff']
//   ['shape', voice, amount]  ['fmax', hz]  ['exact', on]
// Voices count from 1 in fm and shape, as in the object's messages. Returns false for a control
// the object refuses ("fm" with a voice outside 1..n).
export function apply_control(x, live, c) {
  const h = live.handle;
  switch (c[0]) {
    case 'float': x.bw_float(h, c[1], c[2]); return true;
    case 'dc': c[1].forEach((flag, v) => x.bw_dc(h, v, flag)); return true;
    case 'fm': return x.bw_fm(h, c[1], c[2], c[3]) !== 0;
    case 'fmoff': x.bw_fmoff(h); return true;
    case 'shape': x.bw_shape(h, c[1], c[2]); return true;
    case 'fmax': x.bw_fmax(h, c[1]); return true;
    case 'exact': x.bw_exact(h, c[1]); return true;
    default: return false;
  }
}

// The number the object keeps for each kind of control, after the clamp its message applies
// (engine/controls.cpp): what the page shows in the control's field once a value is typed.
// Values it ignores (an fmax outside 0.001..15000) and non-finite ones the page refuses first.
const kMinSymmetry = 0.001;
const kMaxSymmetry = 0.999;
const kMinShapeAmount = 0.05000000074505806; // 0.05 in single precision, widened
const kMaxFmDepth = 40;
export const stored_value = {
  bound: (v) => v,
  frequency: (f) => Math.abs(f),
  symmetry: (s) => Math.min(kMaxSymmetry, Math.max(kMinSymmetry, s)),
  // Its magnitude held to 0.05..1 with its sign; a zero counts as positive.
  shape: (a) => (a >= 0 ? Math.min(1, Math.max(kMinShapeAmount, a))
                        : Math.max(-1, Math.min(-kMinShapeAmount, a))),
  fm_depth: (d) => (d < kMaxFmDepth ? d : kMaxFmDepth),
  fmax: (hz) => hz,
};

// ---- scores

// A number as a score's float atom: it reads back as the same double (JavaScript's shortest
// round trip), always with a point or an exponent, and with the sign of a negative zero.
export function score_float(v) {
  if (Number.isNaN(v)) return 'nan';
  if (!Number.isFinite(v)) return v > 0 ? 'inf' : '-inf';
  if (Object.is(v, -0)) return '-0.0';
  const s = String(v);
  return /[.e]/.test(s) ? s : s + '.0';
}

// The score that creates the instance of `settings` and sends it `controls` before the first
// block: bounce-render plays it as the worklet does.
export function score_of(settings, controls, frames) {
  const lines = [
    `new ${settings.voices} ${score_float(settings.bound_lo)} ${score_float(settings.bound_hi)} ${settings.mode}`,
    `sr ${score_float(settings.sample_rate)}`,
    `vs ${kRenderQuantum}`,
    `frames ${frames}`,
  ];
  for (const c of controls) {
    switch (c[0]) {
      case 'float': lines.push(`@0 ${c[1]} float ${score_float(c[2])}`); break;
      case 'dc': lines.push(`@0 0 dc ${c[1].join(' ')}`); break;
      case 'fm': lines.push(`@0 0 fm ${c[1]} ${c[2]} ${score_float(c[3])}`); break;
      case 'fmoff': lines.push('@0 0 fmoff'); break;
      case 'shape': lines.push(`@0 0 shape ${c[1]} ${score_float(c[2])}`); break;
      case 'fmax': lines.push(`@0 0 fmax ${score_float(c[1])}`); break;
      case 'exact': lines.push(`@0 0 exact ${c[1]}`); break;
    }
  }
  return lines.join('\n') + '\n';
}

function string_at(x, at) {
  const bytes = memory_view(x.memory, Uint8Array, at);
  const end = bytes.indexOf(0);
  return text_of(bytes.subarray(0, end < 0 ? 0 : end));
}

// Renders a score (text) as bounce-render does, with an optional input: { channels, data } with
// data the interleaved float64 samples (a Float64Array, or the bytes of a .f64 file). Returns
// { ok, line, message, console, channels, rate, frames, samples64, samples32 }, the samples
// interleaved (copies, so they outlive the instance).
export function render_score(x, text, input = null, max_samples = kMaxRenderSamples) {
  const source = new TextEncoder().encode(text);
  const text_at = x.bw_alloc(source.length);
  memory_view(x.memory, Uint8Array, text_at, source.length).set(source);
  let input_at = 0;
  let channels = 0;
  let frames = 0;
  if (input) {
    const bytes = input.data instanceof Uint8Array ? input.data
      : new Uint8Array(input.data.buffer, input.data.byteOffset, input.data.byteLength);
    channels = input.channels;
    frames = Math.floor(bytes.length / 8 / channels);
    input_at = x.bw_alloc(frames * channels * 8);
    memory_view(x.memory, Uint8Array, input_at, frames * channels * 8)
      .set(bytes.subarray(0, frames * channels * 8));
  }
  const r = x.bw_render_score(text_at, source.length, input_at, channels, frames, max_samples);
  x.bw_release(text_at);
  if (input_at) x.bw_release(input_at);
  if (!r) throw new Error('out of memory');
  const out = {
    ok: x.bw_render_status(r) === 0,
    status: x.bw_render_status(r),
    line: x.bw_render_line(r),
    message: string_at(x, x.bw_render_message(r)),
    console: string_at(x, x.bw_render_console(r)),
    channels: x.bw_render_channels(r),
    rate: x.bw_render_rate(r),
    frames: x.bw_render_frames(r),
  };
  const n = out.channels * out.frames;
  // bw_render_samples32 makes the float32 copy, which may grow the memory.
  out.samples64 = memory_view(x.memory, Float64Array, x.bw_render_samples(r), n).slice();
  out.samples32 = memory_view(x.memory, Float32Array, x.bw_render_samples32(r), n).slice();
  x.bw_render_delete(r);
  return out;
}

// ---- WAV files

// A WAV file of float32 samples: interleaved holds frames * channels samples.
export function wav_float32(interleaved, channels, rate) {
  const data_bytes = interleaved.length * 4;
  const bytes = new Uint8Array(44 + data_bytes);
  const d = new DataView(bytes.buffer);
  const tag = (at, s) => { for (let i = 0; i < 4; ++i) bytes[at + i] = s.charCodeAt(i); };
  tag(0, 'RIFF'); d.setUint32(4, 36 + data_bytes, true); tag(8, 'WAVE');
  tag(12, 'fmt '); d.setUint32(16, 16, true);
  d.setUint16(20, 3, true); // IEEE float
  d.setUint16(22, channels, true);
  d.setUint32(24, Math.round(rate), true);
  d.setUint32(28, Math.round(rate) * channels * 4, true);
  d.setUint16(32, channels * 4, true);
  d.setUint16(34, 32, true);
  tag(36, 'data'); d.setUint32(40, data_bytes, true);
  new Float32Array(bytes.buffer, 44, interleaved.length).set(interleaved);
  return bytes;
}

// The channels of an AudioBuffer (or any list of Float32Arrays), interleaved.
export function interleave(channels) {
  const n = channels.length;
  const frames = n ? channels[0].length : 0;
  const out = new Float32Array(n * frames);
  for (let c = 0; c < n; ++c) {
    const src = channels[c];
    for (let i = 0; i < frames; ++i) out[i * n + c] = src[i];
  }
  return out;
}
