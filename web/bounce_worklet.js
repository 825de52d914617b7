// The audio worklet: renders the live instance block by block on the audio thread. The page
// compiles the module and hands it over with the settings (processorOptions); controls arrive
// on the port and are applied between blocks, as a host delivers messages. Nothing is allocated
// per block.
import { apply_control, free_live_instance, instantiate_bounce, new_live_instance, render_block }
  from './bounce_module.js';

class BounceProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { module, settings, controls } = options.processorOptions;
    this.x = null;
    this.live = null;
    try {
      this.x = instantiate_bounce(module);
      this.live = new_live_instance(this.x, { ...settings, sample_rate: sampleRate });
      this.apply(controls);
    } catch (e) {
      this.live = null;
      this.port.postMessage({ type: 'error', message: String(e && e.message || e) });
    }
    this.port.onmessage = (e) => this.on_message(e.data);
  }

  apply(controls) {
    for (const c of controls) {
      if (!apply_control(this.x, this.live, c))
        this.port.postMessage({ type: 'refused', control: c });
    }
  }

  on_message(m) {
    if (!this.live) return;
    if (m.type === 'controls') {
      this.apply(m.controls);
    } else if (m.type === 'stop') {
      free_live_instance(this.x, this.live);
      this.live = null;
    }
  }

  process(inputs, outputs) {
    const live = this.live;
    if (!live) return false;
    const out = outputs[0];
    const frames = out[0].length;
    render_block(this.x, live, frames);
    const n = Math.min(out.length, live.voices);
    for (let v = 0; v < n; ++v) out[v].set(live.outputs[v]);
    return true;
  }
}

registerProcessor('tovi-bounce', BounceProcessor);
