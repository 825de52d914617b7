// The page's module under Node, through web/bounce_module.js as the page, the worklet and the
// score worker use it:
//
//   node tests/web/module_test.mjs --module build/wasm/site/bounce.wasm
//
// - Memory that grows: every score of examples/ (and one with an input file) renders the same bits
//   in an instance whose memory grows after every call into the module as in a plain instance, and
//   so does a stream of live blocks with controls between them. A render whose float32 copy grows
//   the memory on its own is among them.
// - The value a field shows after its clamp (stored_value) is the value the object uses: sending
//   it renders the same bits as sending the typed value.
// - A score over 16 MiB is refused, in bounce-render's words.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { apply_control, free_live_instance, instantiate_bounce, new_live_instance, render_block,
         render_score, stored_value } from '../../web/bounce_module.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');

function options() {
  const argv = process.argv.slice(2);
  if (argv.length !== 2 || argv[0] !== '--module')
    throw new Error('usage: module_test.mjs --module bounce.wasm');
  return { module: argv[1] };
}

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  return ok;
}

const kPage = 65536;

// The exports of an instance, with the memory grown by a page after every call, as a call that
// allocates may grow it: any view taken before a call is detached after it. `grown` counts, per
// export, the calls after which the memory had grown on its own.
function watched(x, { force }) {
  const grown = new Map();
  const calls = {};
  for (const [name, f] of Object.entries(x)) {
    if (typeof f !== 'function') continue;
    calls[name] = (...args) => {
      const before = x.memory.buffer.byteLength;
      const r = f(...args);
      if (x.memory.buffer.byteLength !== before) grown.set(name, (grown.get(name) ?? 0) + 1);
      if (force) x.memory.grow(1);
      return r;
    };
  }
  return { exports: { ...x, ...calls, memory: x.memory }, grown };
}

// Where two typed arrays first differ bit for bit; -1 when equal.
function first_difference(a, b) {
  const u = new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
  const w = new Uint8Array(b.buffer, b.byteOffset, b.byteLength);
  const n = Math.min(u.length, w.length);
  for (let i = 0; i < n; ++i) if (u[i] !== w[i]) return Math.floor(i / a.BYTES_PER_ELEMENT);
  return u.length === w.length ? -1 : Math.floor(n / a.BYTES_PER_ELEMENT);
}

function attempt(f) {
  try {
    return { value: f() };
  } catch (e) {
    return { error: String(e && e.message || e) };
  }
}

function scores_under_growth(module) {
  const cases = fs.readdirSync(path.join(repo, 'examples')).filter((f) => f.endsWith('.score'))
    .sort().map((f) => ({ name: `examples/${f}`,
                          text: fs.readFileSync(path.join(repo, 'examples', f), 'utf8') }));
  check(cases.length >= 2, `examples/ holds scores (${cases.length})`);
  // An input file on inlet 2 (a frequency signal): the input's copy into memory is a view too.
  const input = new Float64Array(2 * 3000);
  for (let i = 0; i < 3000; ++i) {
    input[2 * i] = 200 + 100 * Math.sin(i / 50);
    input[2 * i + 1] = 0.3;
  }
  cases.push({ name: 'an input file on two inlets',
               text: 'new 2\nframes 3000\nconnect 2 0\nconnect 4 1\n',
               input: { channels: 2, data: input } });

  let grew_on_its_own = false;
  for (const c of cases) {
    const plain = watched(instantiate_bounce(module), { force: false });
    const want = attempt(() => render_score(plain.exports, c.text, c.input));
    if (plain.grown.has('bw_render_samples32')) grew_on_its_own = true;
    if (!check(want.value && want.value.ok,
               `${c.name}: renders in a plain instance` +
               (want.error ? `: ${want.error}` : want.value.ok ? ` (${want.value.channels} x ` +
                `${want.value.frames}; memory grew in ${[...plain.grown.keys()].join(', ') || 'no call'})`
                 : `: ${want.value.message}`))) continue;
    const r = want.value;
    const rounded = Float32Array.from(r.samples64);
    check(r.samples32.length === r.samples64.length &&
          r.samples64.every((v, i) => Number.isNaN(v) || Object.is(rounded[i], r.samples32[i])),
          `${c.name}: its float32 samples are its float64 ones rounded`);
    const growing = watched(instantiate_bounce(module), { force: true });
    const got = attempt(() => render_score(growing.exports, c.text, c.input));
    check(got.value && got.value.ok &&
          first_difference(got.value.samples64, r.samples64) < 0 &&
          first_difference(got.value.samples32, r.samples32) < 0 &&
          got.value.console === r.console,
          `${c.name}: the same bits and console lines while the memory grows after every call` +
          (got.error ? `: ${got.error}` : ''));
  }
  check(grew_on_its_own, 'some render grows the memory on its own while making its float32 copy');
}

// A stream of live blocks, controls between them, as the worklet renders it.
function live_stream(x, blocks) {
  const live = new_live_instance(x, { voices: 4, bound_lo: -1, bound_hi: 1, mode: 0,
                                      sample_rate: 44100, max_frames: 128 });
  const out = new Float64Array(blocks * 128 * live.voices);
  let at = 0;
  for (let b = 0; b < blocks; ++b) {
    if (b % 7 === 0) {
      apply_control(x, live, ['float', 2 + (b % 4), 100 + 37 * b]);
      apply_control(x, live, ['shape', 1 + (b % 4), b % 2 ? 0.7 : -0.4]);
      apply_control(x, live, ['fm', 1 + (b % 4), 1 + ((b + 1) % 4), 0.3]);
    }
    // Odd block lengths too: the views are remade for a new length.
    const frames = b % 5 === 4 ? 77 : 128;
    render_block(x, live, frames);
    for (const v of live.outputs) {
      out.set(v, at);
      at += v.length;
    }
  }
  free_live_instance(x, live);
  return out.subarray(0, at);
}

function live_under_growth(module) {
  const want = live_stream(instantiate_bounce(module), 60);
  const growing = watched(instantiate_bounce(module), { force: true });
  const got = attempt(() => live_stream(growing.exports, 60));
  check(got.value && first_difference(got.value, want) < 0 && want.some((v) => v !== 0),
        `live blocks: the same bits while the memory grows after every call (${want.length} ` +
        'samples)' + (got.error ? `: ${got.error}` : ''));
}

// One instance of 2 voices with the controls applied, 40 blocks of its output. The voices are slow,
// so that even a symmetry near 0 or 1 leaves a slope of several samples, which the gradient
// limiter does not touch: every stored value shows in the output.
function live_with(module, controls) {
  const x = instantiate_bounce(module);
  const live = new_live_instance(x, { voices: 2, bound_lo: -1, bound_hi: 1, mode: 0,
                                      sample_rate: 44100, max_frames: 128 });
  apply_control(x, live, ['float', 2, 12]);
  apply_control(x, live, ['float', 3, 19]);
  apply_control(x, live, ['fm', 1, 2, 0.5]);
  for (const c of controls) apply_control(x, live, c);
  const out = new Float64Array(40 * 128 * 2);
  for (let b = 0; b < 40; ++b) {
    render_block(x, live, 128);
    live.outputs.forEach((v, i) => out.set(v, (2 * b + i) * 128));
  }
  return out;
}

function clamps(module) {
  // [kind, typed, shown, the control it makes]
  const cases = [
    ['frequency', -300, 300, (v) => ['float', 2, v]],
    ['frequency', -0, 0, (v) => ['float', 2, v]],
    ['frequency', 22050.5, 22050.5, (v) => ['float', 3, v]],
    ['symmetry', 2, 0.999, (v) => ['float', 4, v]],
    ['symmetry', -1, 0.001, (v) => ['float', 5, v]],
    ['symmetry', 0.0004, 0.001, (v) => ['float', 4, v]],
    ['symmetry', 0.3, 0.3, (v) => ['float', 4, v]],
    ['shape', 0, 0.05000000074505806, (v) => ['shape', 1, v]],
    ['shape', 0.03, 0.05000000074505806, (v) => ['shape', 1, v]],
    ['shape', -0.01, -0.05000000074505806, (v) => ['shape', 2, v]],
    ['shape', 3, 1, (v) => ['shape', 1, v]],
    ['shape', -7, -1, (v) => ['shape', 2, v]],
    ['shape', -0.5, -0.5, (v) => ['shape', 2, v]],
    ['fm_depth', 100, 40, (v) => ['fm', 1, 2, v]],
    ['fm_depth', -100, -100, (v) => ['fm', 1, 2, v]],
    ['bound', -3, -3, (v) => ['float', 0, v]],
  ];
  for (const [kind, typed, shown, control] of cases) {
    const v = stored_value[kind](typed);
    const same = first_difference(live_with(module, [control(typed)]),
                                  live_with(module, [control(v)])) < 0;
    check(Object.is(v, shown) && Object.is(stored_value[kind](v), v) && same,
          `${kind}: typed ${typed} shows ${v} (want ${shown}), which renders as the typed value`);
  }
  // The comparison tells values apart: a neighbour of a shown value renders differently.
  check(first_difference(live_with(module, [['float', 4, 0.999]]),
                         live_with(module, [['float', 4, 0.998]])) >= 0 &&
        first_difference(live_with(module, [['shape', 1, 1]]),
                         live_with(module, [['shape', 1, 0.99]])) >= 0,
        'a symmetry of 0.998 and a shaping of 0.99 render differently from 0.999 and 1');
}

// The module refuses a score over 16 MiB as bounce-render refuses the file, and takes one of
// exactly 16 MiB.
function score_size(module) {
  const head = 'new 1\nframes 64\n';
  const line = `#${'-'.repeat(1022)}\n`;
  const limit = 16 * 1024 * 1024;
  const largest = head + line.repeat(Math.floor((limit - head.length) / line.length));
  const text = largest + '#'.repeat(limit - largest.length - 1) + '\n';
  const x = instantiate_bounce(module);
  const fits = render_score(x, text);
  const over = render_score(x, text + '#');
  check(text.length === limit && fits.ok && fits.frames === 64,
        `a score of exactly 16 MiB renders${fits.ok ? '' : `: ${fits.message}`}`);
  check(!over.ok && over.status === 2 && over.message === 'the score is larger than 16 MiB',
        `one byte more is refused: "${over.message}"`);
}

const o = options();
const module = new WebAssembly.Module(fs.readFileSync(o.module));
scores_under_growth(module);
live_under_growth(module);
clamps(module);
score_size(module);
console.log(failures.length ? `${failures.length} check(s) failed` : 'every check passed');
process.exit(failures.length ? 1 : 0);
