// The page: controls, the live audio graph around the worklet, the scope and the spectrum,
// offline renders and score renders. Every number typed into a field is checked here; values the
// object takes are sent to it as its own messages (bounce_module.js: apply_control).
import { bounce_module_file, interleave, kMaxRenderSamples, score_of, stored_value, wav_float32 }
  from './bounce_module.js';

const kMaxVoices = 10;
const kFreqMin = 1; // Hz, the ends of the frequency and fmax sliders (log scale)
const kFreqMax = 15000;
const kFmaxMin = 0.001; // Hz, what the object accepts for fmax
const kFmaxMax = 15000;
const kSliderSteps = 1000;
const kScopeSeconds = 0.03;
const kScopeFftSize = 4096; // 30 ms up to 136 kHz
const kSpectrumFftSize = 8192;
const kMaxMessages = 6;
const kConsoleLines = 5000; // the Console keeps the last ones
const kMaxScoreBytes = 16 * 1024 * 1024; // bounce-render's limit
const kColours = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728', '#9467bd', '#8c564b', '#e377c2',
                  '#7f7f7f', '#bcbd22', '#17becf'];

const $ = (id) => document.getElementById(id);

// ---- settings

function default_settings() {
  return {
    voices: 1,
    mode: 0,
    bound_lo: -1,
    bound_hi: 1,
    fmax: 15000,
    exact: 0, // exact contacts in mode 1: off in a fresh object, on in every preset
    freq: Array.from({ length: kMaxVoices }, () => 100),
    symm: Array(kMaxVoices).fill(0.5),
    shape: Array(kMaxVoices).fill(0.1),
    dc: Array(kMaxVoices).fill(0),
    fm: Array.from({ length: kMaxVoices }, () => Array(kMaxVoices).fill(0)),
  };
}

const presets = {
  default: () => ({ ...default_settings(), exact: 1 }),
  // Four voices sent 110, 165, 220 and 330 Hz, corners rounded to near sines, blockers on.
  // Chained, the balls push each other into one shared rhythm rather than four pitches.
  chain: () => {
    const s = default_settings();
    s.voices = 4;
    [110, 165, 220, 330].forEach((f, v) => { s.freq[v] = f; });
    s.shape.fill(0.8);
    s.dc.fill(1);
    s.exact = 1;
    return s;
  },
  // Ten voices at unrelated rates, skewed slopes, every ball pushing its neighbours' rates.
  cross: () => {
    const s = default_settings();
    s.voices = 10;
    for (let v = 0; v < kMaxVoices; ++v) {
      s.freq[v] = Math.round(70 * Math.pow(1.53, v) * 100) / 100;
      s.symm[v] = [0.2, 0.7, 0.4, 0.9, 0.1, 0.6, 0.3, 0.8, 0.5, 0.05][v];
      s.shape[v] = v % 2 ? -0.7 : 0.5;
      for (let i = 0; i < kMaxVoices; ++i)
        if (i !== v && (i + 2 * v) % 3 === 0) s.fm[i][v] = [-1.4, -1, -0.7, -0.35, 0.35, 0.7, 1, 1.4][(i * 7 + v * 3) % 8];
    }
    s.dc.fill(1);
    s.fmax = 9000;
    s.exact = 1;
    return s;
  },
  // PTR mode: two low voices, saw-like slopes, the upper one modulated by the lower.
  ptr: () => {
    const s = default_settings();
    s.voices = 2;
    s.mode = 1;
    s.freq[0] = 55;
    s.freq[1] = 110.5;
    s.symm[0] = 0.08;
    s.symm[1] = 0.85;
    s.fm[0][1] = 0.6;
    s.dc.fill(1);
    s.fmax = 6000;
    s.exact = 1;
    return s;
  },
};

let settings = presets.chain();

// The object's messages that bring a fresh instance to `s`, in the order a patch would send them.
function controls_of(s) {
  const n = s.voices;
  const c = [['float', 0, s.bound_lo], ['float', 1, s.bound_hi]];
  for (let v = 0; v < n; ++v) c.push(['float', v + 2, s.freq[v]]);
  for (let v = 0; v < n; ++v) c.push(['float', n + 2 + v, s.symm[v]]);
  for (let v = 0; v < n; ++v) c.push(['shape', v + 1, s.shape[v]]);
  c.push(['dc', s.dc.slice(0, n)]);
  for (let i = 0; i < n; ++i)
    for (let v = 0; v < n; ++v) if (s.fm[i][v] !== 0) c.push(['fm', i + 1, v + 1, s.fm[i][v]]);
  c.push(['fmax', s.fmax]);
  c.push(['exact', s.exact]);
  return c;
}

function creation_of(s) {
  return { voices: s.voices, bound_lo: s.bound_lo, bound_hi: s.bound_hi, mode: s.mode };
}

// ---- messages on the page

function show(text, kind = 'error') {
  const box = $('messages');
  const line = document.createElement('div');
  line.className = kind;
  line.textContent = text;
  box.prepend(line);
  while (box.children.length > kMaxMessages) box.lastChild.remove();
  if (kind === 'error') set_status(text);
}

function set_status(text) {
  $('status').textContent = text;
}

// The Console pane keeps the last kConsoleLines lines and says how many it dropped before them:
// a score may post millions.
const console_pane = { lines: [], dropped: 0 };

function log_console(text) {
  if (!text) return;
  const pane = console_pane;
  const body = text.endsWith('\n') ? text.slice(0, -1) : text;
  // Where its last kConsoleLines lines start, found from its end without splitting it whole; the
  // lines before them are counted, not kept.
  let start = 0;
  let end = body.length;
  for (let kept = 1; kept <= kConsoleLines; ++kept) {
    const newline = end > 0 ? body.lastIndexOf('\n', end - 1) : -1;
    if (newline < 0) break;
    if (kept === kConsoleLines) {
      start = newline + 1;
      pane.dropped += 1;
      for (let at = body.indexOf('\n'); at >= 0 && at < newline; at = body.indexOf('\n', at + 1))
        pane.dropped += 1;
    }
    end = newline;
  }
  pane.lines.push(...body.slice(start).split('\n'));
  if (pane.lines.length > kConsoleLines) {
    pane.dropped += pane.lines.length - kConsoleLines;
    pane.lines.splice(0, pane.lines.length - kConsoleLines);
  }
  const pre = $('console');
  const note = pane.dropped ? `(${pane.dropped} earlier line${pane.dropped > 1 ? 's' : ''} dropped)\n`
                            : '';
  pre.textContent = note + pane.lines.join('\n') + '\n';
  pre.scrollTop = pre.scrollHeight;
}

// A finite number from a field, or null after marking the field and saying why.
function finite_from(field, label) {
  const text = field.value.trim();
  const v = text === '' ? NaN : Number(text);
  if (!Number.isFinite(v)) {
    refuse(field, `${label}: "${text}" is not a finite number; the value stays as it was`);
    return null;
  }
  accept(field);
  return v;
}

// A whole number from lo to hi chosen in a list, or null after saying why and showing the value
// in use again. The lists hold only such values, so this guards against a value put in by hand.
function whole_from(list, label, lo, hi) {
  const text = list.value;
  const v = Number(text);
  if (!Number.isInteger(v) || v < lo || v > hi) {
    show(`${label}: "${text}" is not a whole number from ${lo} to ${hi}; the value stays as it was`);
    refresh();
    return null;
  }
  return v;
}

function refuse(field, why) {
  field.classList.add('invalid');
  field.setAttribute('aria-invalid', 'true');
  field.title = why;
  show(why);
}

function accept(field) {
  field.classList.remove('invalid');
  field.removeAttribute('aria-invalid');
  field.title = '';
}

// ---- the module

let module = null; // the compiled bounce.wasm or bounce_simd.wasm

async function load_module() {
  const file = bounce_module_file();
  try {
    const response = await fetch(new URL(file, import.meta.url));
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    module = await WebAssembly.compile(await response.arrayBuffer());
  } catch (e) {
    show(`could not load ${file} (${e.message}); build it with tools/web.sh`);
    return false;
  }
  for (const id of ['start', 'render', 'render-score']) $(id).disabled = false;
  set_status('ready: press Start to listen');
  return true;
}

// ---- the live graph: worklet -> splitter -> (scope analysers, voice gains -> mix) -> master

let live = null; // { ctx, master, mix, spectrum, node, splitter, scopes, gains, data }

function node_options(s) {
  return {
    numberOfInputs: 0,
    numberOfOutputs: 1,
    outputChannelCount: [s.voices],
    processorOptions: { module, settings: creation_of(s), controls: controls_of(s) },
  };
}

function watch_node(node, on_failure) {
  node.port.onmessage = (e) => {
    const m = e.data;
    if (m.type === 'error') on_failure(`the audio worklet could not start: ${m.message}`);
    else if (m.type === 'refused') show(`the object refused ${m.control.join(' ')}`);
  };
  node.onprocessorerror = () => on_failure('the audio worklet stopped with an error');
}

async function start() {
  if (!module) return;
  $('start').disabled = true;
  try {
    const ctx = new AudioContext({ latencyHint: 'interactive' });
    await ctx.audioWorklet.addModule(new URL('bounce_worklet.js', import.meta.url));
    const master = new GainNode(ctx, { gain: Number($('volume').value) });
    const mix = new GainNode(ctx, { gain: 1 });
    const spectrum = new AnalyserNode(ctx, { fftSize: kSpectrumFftSize, smoothingTimeConstant: 0.7 });
    mix.connect(master).connect(ctx.destination);
    live = { ctx, master, mix, spectrum, node: null, splitter: null, scopes: [], gains: [], data: [] };
    build_voices();
    await ctx.resume();
    $('start').textContent = 'Stop';
    set_status(`playing at ${ctx.sampleRate} Hz`);
  } catch (e) {
    show(`could not start the audio: ${e.message}`);
    stop();
  } finally {
    $('start').disabled = false;
  }
}

function stop() {
  if (!live) return;
  const { ctx, node } = live;
  if (node) node.port.postMessage({ type: 'stop' });
  live = null;
  ctx.close().catch(() => {});
  $('start').textContent = 'Start';
  set_status('stopped');
}

// (Re)makes the instance and the per-voice nodes: the worklet's channel count is fixed at its
// creation, so a new voice count needs a new node.
function build_voices() {
  if (!live) return;
  const { ctx, mix } = live;
  if (live.node) {
    live.node.port.postMessage({ type: 'stop' });
    live.node.disconnect();
    live.splitter.disconnect();
    for (const g of live.gains) g.disconnect();
  }
  const n = settings.voices;
  const node = new AudioWorkletNode(ctx, 'tovi-bounce', node_options(settings));
  watch_node(node, (why) => { show(why); stop(); });
  const splitter = new ChannelSplitterNode(ctx, { numberOfOutputs: n });
  node.connect(splitter);
  const scopes = [];
  const gains = [];
  const data = [];
  for (let v = 0; v < n; ++v) {
    const a = new AnalyserNode(ctx, { fftSize: kScopeFftSize });
    splitter.connect(a, v);
    const g = new GainNode(ctx, { gain: 1 / n });
    splitter.connect(g, v).connect(mix);
    scopes.push(a);
    gains.push(g);
    data.push(new Float32Array(kScopeFftSize));
  }
  Object.assign(live, { node, splitter, scopes, gains, data });
  connect_spectrum();
}

// Disconnects `from` from `to` where they are connected (disconnect throws where not).
function unplug(from, to) {
  try {
    from.disconnect(to);
  } catch {
    // not connected
  }
}

function connect_spectrum() {
  if (!live) return;
  unplug(live.mix, live.spectrum);
  for (const g of live.gains) unplug(g, live.spectrum);
  const v = Number($('spectrum-source').value);
  if (Number.isInteger(v) && v >= 0 && v < live.gains.length) live.gains[v].connect(live.spectrum);
  else live.mix.connect(live.spectrum);
}


function send(controls) {
  if (live && live.node) live.node.port.postMessage({ type: 'controls', controls });
}

// ---- drawing

// The canvas of that id sized to its box in device pixels and cleared to white, with what drawing
// on it needs.
function blank_canvas(id) {
  const canvas = $(id);
  const scale = window.devicePixelRatio || 1;
  const w = Math.round(canvas.clientWidth * scale);
  const h = Math.round(canvas.clientHeight * scale);
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  const g = canvas.getContext('2d');
  g.fillStyle = '#fff';
  g.fillRect(0, 0, w, h);
  return { g, w, h, scale };
}

function draw_scope() {
  const { g, w, h, scale } = blank_canvas('scope');
  const lo = Math.min(settings.bound_lo, settings.bound_hi);
  const hi = Math.max(settings.bound_lo, settings.bound_hi, lo + 0.0044);
  let top = hi;
  let bottom = lo;
  const count = live ? Math.min(kScopeFftSize, Math.round(live.ctx.sampleRate * kScopeSeconds)) : 0;
  if (live) {
    live.scopes.forEach((a, v) => a.getFloatTimeDomainData(live.data[v]));
    for (const d of live.data) {
      for (let i = kScopeFftSize - count; i < kScopeFftSize; ++i) {
        if (d[i] > top) top = d[i];
        if (d[i] < bottom) bottom = d[i];
      }
    }
  }
  const pad = (top - bottom) * 0.06;
  top += pad;
  bottom -= pad;
  const y = (p) => h - ((p - bottom) / (top - bottom)) * h;
  g.strokeStyle = '#ccc';
  g.lineWidth = scale;
  for (const p of [lo, hi, (lo + hi) / 2]) {
    g.beginPath();
    g.moveTo(0, y(p));
    g.lineTo(w, y(p));
    g.stroke();
  }
  g.fillStyle = '#666';
  g.font = `${12 * scale}px sans-serif`;
  g.fillText(String(hi), 4 * scale, y(hi) - 4 * scale);
  g.fillText(String(lo), 4 * scale, y(lo) + 14 * scale);
  if (!live) {
    g.fillText('press Start to see the balls move', w / 2 - 100 * scale, h / 2);
    return;
  }
  g.lineWidth = 1.5 * scale;
  live.data.forEach((d, v) => {
    g.strokeStyle = kColours[v];
    g.beginPath();
    for (let i = 0; i < count; ++i) {
      const px = (i / (count - 1)) * w;
      const py = y(d[kScopeFftSize - count + i]);
      if (i === 0) g.moveTo(px, py);
      else g.lineTo(px, py);
    }
    g.stroke();
  });
}

const spectrum_data = new Float32Array(kSpectrumFftSize / 2);

function draw_spectrum() {
  const { g, w, h, scale } = blank_canvas('spectrum');
  const low_db = -140;
  const f_lo = 20;
  const nyquist = live ? live.ctx.sampleRate / 2 : 22050;
  const x = (f) => (Math.log(f / f_lo) / Math.log(nyquist / f_lo)) * w;
  const y = (db) => (Math.max(low_db, Math.min(0, db)) / low_db) * h;
  g.strokeStyle = '#eee';
  g.fillStyle = '#666';
  g.font = `${11 * scale}px sans-serif`;
  g.lineWidth = scale;
  for (const f of [100, 1000, 10000]) {
    g.beginPath();
    g.moveTo(x(f), 0);
    g.lineTo(x(f), h);
    g.stroke();
    const label = `${f} Hz`;
    g.fillText(label, Math.min(x(f) + 3 * scale, w - g.measureText(label).width - 3 * scale),
               h - 4 * scale);
  }
  for (let db = -20; db > low_db; db -= 40) g.fillText(`${db} dB`, 3 * scale, y(db));
  if (!live) return;
  live.spectrum.getFloatFrequencyData(spectrum_data);
  const bin_hz = live.ctx.sampleRate / kSpectrumFftSize;
  g.strokeStyle = '#1f77b4';
  g.lineWidth = scale;
  g.beginPath();
  let first = true;
  for (let k = 1; k < spectrum_data.length; ++k) {
    const f = k * bin_hz;
    if (f < f_lo) continue;
    if (first) g.moveTo(x(f), y(spectrum_data[k]));
    else g.lineTo(x(f), y(spectrum_data[k]));
    first = false;
  }
  g.stroke();
}

function frame() {
  draw_scope();
  draw_spectrum();
  requestAnimationFrame(frame);
}

// ---- controls

// A log slider runs from 0 to kSliderSteps over [min, max]; its values keep five digits.
function log_position(v, [min, max]) {
  const clamped = Math.min(max, Math.max(min, Math.abs(v)));
  return Math.round((Math.log(clamped / min) / Math.log(max / min)) * kSliderSteps);
}

function log_value(position, [min, max]) {
  return Number((min * Math.pow(max / min, position / kSliderSteps)).toPrecision(5));
}

// A slider and a text field for one number, named `label` for assistive technology. `check` may
// refuse a finite value (return a reason); `stored` is the object's clamp of it
// (bounce_module.js: stored_value), so both show the value the object uses; `set` stores that
// value and sends it.
function number_control({ slider, field, label, unit = '', get, set, stored = (v) => v, log = null,
                          check = () => null }) {
  slider.setAttribute('aria-label', `${label} slider`);
  field.setAttribute('aria-label', label);
  const show_value = () => {
    const v = get();
    field.value = String(v);
    accept(field);
    slider.value = log ? log_position(v, log) : v;
    slider.setAttribute('aria-valuetext', `${v}${unit}`);
  };
  const take = (v) => {
    set(stored(v));
    show_value();
  };
  slider.addEventListener('input', () => {
    take(log ? log_value(Number(slider.value), log) : Number(slider.value));
  });
  field.addEventListener('change', () => {
    const v = finite_from(field, label);
    if (v === null) return;
    const why = check(v);
    if (why) {
      refuse(field, `${label}: ${why}; the value stays as it was`);
      return;
    }
    take(v);
  });
  return show_value;
}

const refreshers = [];

function build_controls() {
  const voices = $('voices');
  for (let n = 1; n <= kMaxVoices; ++n) voices.add(new Option(String(n), String(n)));
  voices.addEventListener('change', () => {
    const n = whole_from(voices, 'voices', 1, kMaxVoices);
    if (n === null) return;
    settings.voices = n;
    rebuild_instance();
  });
  $('mode').addEventListener('change', () => {
    const mode = whole_from($('mode'), 'mode', 0, 1);
    if (mode === null) return;
    settings.mode = mode;
    rebuild_instance();
  });
  refreshers.push(() => {
    voices.value = String(settings.voices);
    $('mode').value = String(settings.mode);
  });

  for (const [key, inlet, id, label] of [['bound_lo', 0, 'bound-lo', 'lower bound'],
                                         ['bound_hi', 1, 'bound-hi', 'upper bound']]) {
    refreshers.push(number_control({
      slider: $(id), field: $(`${id}-text`), label, stored: stored_value.bound,
      get: () => settings[key],
      set: (v) => { settings[key] = v; send([['float', inlet, v]]); },
    }));
  }
  refreshers.push(number_control({
    slider: $('fmax'), field: $('fmax-text'), label: 'fmax', unit: ' Hz', log: [kFreqMin, kFreqMax],
    stored: stored_value.fmax,
    get: () => settings.fmax,
    set: (v) => { settings.fmax = v; send([['fmax', v]]); },
    check: (v) => (v < kFmaxMin || v > kFmaxMax ? `${v} lies outside ${kFmaxMin} … ${kFmaxMax}`
                                                : null),
  }));

  const exact = $('exact');
  exact.addEventListener('change', () => {
    settings.exact = exact.checked ? 1 : 0;
    send([['exact', settings.exact]]);
  });
  refreshers.push(() => { exact.checked = settings.exact !== 0; });

  const body = $('voice-table').tBodies[0];
  for (let v = 0; v < kMaxVoices; ++v) {
    const row = body.insertRow();
    row.dataset.voice = String(v);
    row.insertCell().innerHTML = `<span class="swatch" style="background:${kColours[v]}"></span>${v + 1}`;
    // Each cell carries its column's heading, which a narrow page shows above the cell.
    const cell = (heading, html) => {
      const c = row.insertCell();
      c.dataset.heading = heading;
      c.innerHTML = html;
      return c;
    };
    const pair = (heading, name, min, max, step) => cell(heading,
      `<input class="${name}" type="range" min="${min}" max="${max}" step="${step}">` +
      `<input class="${name}-text field" type="text" inputmode="decimal">`);
    const f = pair('frequency (Hz)', 'freq', 0, kSliderSteps, 1);
    const s = pair('symmetry', 'symm', 0, 1, 0.001);
    const a = pair('shaping', 'shape', -1, 1, 0.001);
    const d = cell('DC blocker',
                   `<input class="dc" type="checkbox" aria-label="voice ${v + 1} DC blocker">`);
    refreshers.push(number_control({
      slider: f.querySelector('.freq'), field: f.querySelector('.freq-text'),
      label: `voice ${v + 1} frequency`, unit: ' Hz', log: [kFreqMin, kFreqMax],
      stored: stored_value.frequency,
      get: () => settings.freq[v],
      set: (x) => { settings.freq[v] = x; send([['float', v + 2, x]]); },
    }));
    refreshers.push(number_control({
      slider: s.querySelector('.symm'), field: s.querySelector('.symm-text'),
      label: `voice ${v + 1} symmetry`, stored: stored_value.symmetry,
      get: () => settings.symm[v],
      set: (x) => { settings.symm[v] = x; send([['float', settings.voices + 2 + v, x]]); },
    }));
    refreshers.push(number_control({
      slider: a.querySelector('.shape'), field: a.querySelector('.shape-text'),
      label: `voice ${v + 1} shaping`, stored: stored_value.shape,
      get: () => settings.shape[v],
      set: (x) => { settings.shape[v] = x; send([['shape', v + 1, x]]); },
    }));
    const box = d.querySelector('.dc');
    box.addEventListener('change', () => {
      settings.dc[v] = box.checked ? 1 : 0;
      send([['dc', settings.dc.slice(0, settings.voices)]]);
    });
    refreshers.push(() => {
      box.checked = settings.dc[v] !== 0;
      row.hidden = v >= settings.voices;
    });
  }

  const grid = $('fm-grid');
  const head = grid.createTHead().insertRow();
  head.insertCell().textContent = '';
  for (let v = 0; v < kMaxVoices; ++v) head.insertCell().textContent = `→${v + 1}`;
  const grid_body = grid.createTBody();
  for (let i = 0; i < kMaxVoices; ++i) {
    const row = grid_body.insertRow();
    row.insertCell().textContent = `${i + 1}`;
    for (let v = 0; v < kMaxVoices; ++v) {
      const field = document.createElement('input');
      field.type = 'text';
      field.inputMode = 'decimal';
      field.className = 'fm field';
      field.setAttribute('aria-label', `depth of voice ${i + 1} on voice ${v + 1}`);
      row.insertCell().append(field);
      field.addEventListener('change', () => {
        if (field.value.trim() === '') field.value = '0'; // an emptied cell is no modulation
        const typed = finite_from(field, `fm depth ${i + 1} → ${v + 1}`);
        if (typed === null) return;
        const x = stored_value.fm_depth(typed);
        settings.fm[i][v] = x;
        field.value = x === 0 ? '' : String(x);
        send([['fm', i + 1, v + 1, x]]);
      });
      refreshers.push(() => {
        field.value = settings.fm[i][v] === 0 ? '' : String(settings.fm[i][v]);
        if (field.value === '') field.placeholder = '0';
        field.disabled = i >= settings.voices || v >= settings.voices;
        accept(field);
      });
    }
  }
  $('fmoff').addEventListener('click', () => {
    for (const row of settings.fm) row.fill(0);
    send([['fmoff']]);
    refresh();
  });

  $('preset').addEventListener('change', () => {
    const key = $('preset').value;
    if (!Object.hasOwn(presets, key)) return;
    const make = presets[key];
    settings = make();
    rebuild_instance();
  });
  $('spectrum-source').addEventListener('change', connect_spectrum);
  const volume = $('volume');
  const show_volume = () => {
    const g = Number(volume.value);
    $('volume-db').textContent = g > 0 ? `${(20 * Math.log10(g)).toFixed(1)} dB` : 'off';
    volume.setAttribute('aria-valuetext', $('volume-db').textContent);
    if (live) live.master.gain.setTargetAtTime(g, live.ctx.currentTime, 0.02);
  };
  volume.addEventListener('input', show_volume);
  show_volume();
  // These two are read when used; checking them as they are typed shows a fault at once.
  $('seconds').addEventListener('change', () => render_frames(settings, $('seconds')));
  $('score-input-channels').addEventListener('change', () => input_channels());
  $('start').addEventListener('click', () => (live ? stop() : start()));
  $('render').addEventListener('click', on_render);
  $('save-score').addEventListener('click', on_save_score);
  $('render-score').addEventListener('click', on_render_score);
  $('cancel-score').addEventListener('click', cancel_score);
}

function refresh() {
  for (const r of refreshers) r();
  const source = $('spectrum-source');
  const chosen = source.value;
  while (source.options.length > 1) source.remove(1);
  for (let v = 0; v < settings.voices; ++v) source.add(new Option(`voice ${v + 1}`, String(v)));
  source.value = Number(chosen) < settings.voices ? chosen : 'mix';
}

function rebuild_instance() {
  refresh();
  build_voices();
}

// ---- downloads

function offer(container, bytes, name, text) {
  const old = container.querySelector('a');
  if (old) URL.revokeObjectURL(old.href);
  container.textContent = '';
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes]));
  a.download = name;
  a.textContent = text;
  container.append(a);
}

// ---- offline render of the current settings, through the worklet

function render_frames(s, field) {
  const seconds = finite_from(field, 'seconds');
  if (seconds === null) return null;
  const rate = whole_from($('render-rate'), 'rate', 3000, 768000);
  if (rate === null) return null;
  const frames = Math.round(seconds * rate);
  if (frames < 1) {
    refuse(field, `seconds: ${seconds} gives no frame to render`);
    return null;
  }
  if (frames * s.voices > kMaxRenderSamples) {
    const most = Math.floor(kMaxRenderSamples / s.voices / rate);
    refuse(field, `seconds: ${seconds} s of ${s.voices} voices is more than the page holds ` +
                  `(at most ${most} s)`);
    return null;
  }
  return { frames, rate };
}

// The current settings rendered by the worklet in an OfflineAudioContext: one channel per voice.
async function render_offline(s, frames, rate) {
  const ctx = new OfflineAudioContext(s.voices, frames, rate);
  await ctx.audioWorklet.addModule(new URL('bounce_worklet.js', import.meta.url));
  const node = new AudioWorkletNode(ctx, 'tovi-bounce', node_options(s));
  let failure = null;
  watch_node(node, (why) => { failure = why; });
  node.connect(ctx.destination);
  const buffer = await ctx.startRendering();
  await new Promise((r) => setTimeout(r, 0)); // lets a message from the worklet arrive
  if (failure) throw new Error(failure);
  const channels = [];
  for (let c = 0; c < buffer.numberOfChannels; ++c) channels.push(buffer.getChannelData(c));
  return { channels: buffer.numberOfChannels, frames: buffer.length, rate: buffer.sampleRate,
           samples32: interleave(channels) };
}

async function on_render() {
  const s = structuredClone(settings);
  const want = render_frames(s, $('seconds'));
  if (!want) return;
  const button = $('render');
  button.disabled = true;
  $('render-result').textContent = 'rendering…';
  try {
    const r = await render_offline(s, want.frames, want.rate);
    r.wav = wav_float32(r.samples32, r.channels, r.rate);
    r.score = score_of({ ...creation_of(s), sample_rate: r.rate }, controls_of(s), r.frames);
    bounce.last_render = r;
    offer($('render-result'), r.wav, 'bounce.wav',
          `bounce.wav: ${r.channels} channel${r.channels > 1 ? 's' : ''}, ` +
          `${(r.frames / r.rate).toFixed(3)} s`);
  } catch (e) {
    $('render-result').textContent = '';
    show(`the render failed: ${e.message}`);
  } finally {
    button.disabled = false;
  }
}

function on_save_score() {
  const s = settings;
  const want = render_frames(s, $('seconds'));
  if (!want) return;
  const text = score_of({ ...creation_of(s), sample_rate: want.rate }, controls_of(s), want.frames);
  offer($('render-result'), new TextEncoder().encode(text), 'bounce.score', 'bounce.score');
}

// ---- score renders, in a worker

let score_worker = null;

function render_score(text, input) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('score_worker.js', import.meta.url), { type: 'module' });
    score_worker = { worker, reject };
    $('cancel-score').disabled = false;
    const done = () => {
      worker.terminate();
      score_worker = null;
      $('cancel-score').disabled = true;
    };
    worker.onmessage = (e) => {
      done();
      if (e.data.ok) resolve(e.data.result);
      else reject(new Error(e.data.message));
    };
    worker.onerror = (e) => {
      done();
      reject(new Error(e.message || 'the score worker failed'));
    };
    worker.postMessage({ module, text, input, max_samples: kMaxRenderSamples });
  });
}

function cancel_score() {
  if (!score_worker) return;
  score_worker.worker.terminate();
  score_worker.reject(new Error('cancelled'));
  score_worker = null;
  $('cancel-score').disabled = true;
}

// The channel count of a score's input file, 1 to 65535, or null after saying why not.
function input_channels() {
  const field = $('score-input-channels');
  const channels = finite_from(field, 'input channels');
  if (channels === null) return null;
  if (!Number.isInteger(channels) || channels < 1 || channels > 65535) {
    refuse(field, `input channels: ${channels} is not a whole number from 1 to 65535`);
    return null;
  }
  return channels;
}

async function on_render_score() {
  const file = $('score-file').files[0];
  if (!file) {
    show('choose a score file first');
    return;
  }
  // Refused before it is read, with bounce-render's words: the score is kept in memory whole.
  if (file.size > kMaxScoreBytes) {
    const why = `the score is larger than ${kMaxScoreBytes / 1024 / 1024} MiB`;
    show(`${file.name}: ${why}`);
    bounce.last_score = { ok: false, message: why };
    return;
  }
  let input = null;
  const input_file = $('score-input').files[0];
  if (input_file) {
    const channels = input_channels();
    if (channels === null) return;
    const data = new Uint8Array(await input_file.arrayBuffer());
    if (data.length % (8 * channels) !== 0) {
      show(`${input_file.name}: ${data.length} bytes are not whole frames of ${channels} ` +
           'float64 channels');
      return;
    }
    input = { channels, data };
  }
  const text = await file.text();
  const button = $('render-score');
  button.disabled = true;
  $('score-result').textContent = 'rendering…';
  try {
    const r = await render_score(text, input);
    log_console(r.console);
    bounce.last_score = r;
    if (!r.ok) {
      $('score-result').textContent = '';
      show(`${file.name}:${r.line ? `${r.line}:` : ''} ${r.message}`);
      return;
    }
    const name = file.name.replace(/\.[^.]*$/, '') + '.wav';
    offer($('score-result'), wav_float32(r.samples32, r.channels, r.rate), name,
          `${name}: ${r.channels} channel${r.channels > 1 ? 's' : ''}, ${r.frames} frames at ` +
          `${r.rate} Hz`);
  } catch (e) {
    $('score-result').textContent = '';
    show(`${file.name}: the render failed: ${e.message}`);
    bounce.last_score = { ok: false, message: e.message };
  } finally {
    button.disabled = false;
  }
}

// ---- start

// For tests and the curious: the page's state and its last results.
const bounce = {
  get settings() { return settings; },
  controls: () => controls_of(settings),
  last_render: null,
  last_score: null,
  render_score: (text, input) => render_score(text, input),
  // Per voice, the distance between the lowest and the highest point on the live scope.
  scope_swing: () => (live ? live.data.map((d) => Math.max(...d) - Math.min(...d)) : []),
  ready: null,
};
window.bounce = bounce;

build_controls();
refresh();
requestAnimationFrame(frame);
bounce.ready = load_module();
