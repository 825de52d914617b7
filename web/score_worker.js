// Renders a score off the page's main thread, in a fresh instance of the module each time, so a
// long render never blocks the page and a failed one leaves nothing behind.
import { instantiate_bounce, render_score } from './bounce_module.js';

onmessage = (e) => {
  const { module, text, input, max_samples } = e.data;
  try {
    const x = instantiate_bounce(module);
    const r = render_score(x, text, input, max_samples);
    postMessage({ ok: true, result: r }, [r.samples64.buffer, r.samples32.buffer]);
  } catch (err) {
    postMessage({ ok: false, message: String(err && err.message || err) });
  }
};
