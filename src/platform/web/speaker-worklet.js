// The speaker on the browser's audio thread: the game's square wave (fusewalk-audio.wasm) fed
// with the speaker changes the page posts, so that a busy page never starves the sound.
"use strict";

class Speaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.offset = Infinity; // the page's clock less the audio clock, in microseconds
    this.pending = [];
    this.port.onmessage = (event) => this.take(event.data);
    // The module imports nothing it calls; whatever it names gets a function that does nothing.
    const imports = new Proxy({}, { get: () => new Proxy({}, { get: () => () => 0 }) });
    WebAssembly.instantiate(options.processorOptions.wasm, imports).then(({ instance }) => {
      this.wave = instance.exports;
      if (this.wave._initialize) this.wave._initialize();
      for (const m of this.pending) this.take(m);
      this.pending = null;
    });
  }
  now() {
    return currentTime * 1e6 + this.offset;
  }
  // A reading of the page's clock beside the audio clock: the smallest difference is the truest
  // (the audio clock the page sees lags by up to a render quantum). A reset starts afresh, as
  // after the tab was hidden and the audio clock stood still.
  take(m) {
    if (!this.wave) {
      this.pending.push(m);
      return;
    }
    if (m.clock !== undefined) {
      const offset = m.clock - m.contextTime * 1e6;
      this.offset = m.reset ? offset : Math.min(this.offset, offset);
    } else if (m.late !== undefined) {
      this.wave.wave_late(m.late);
    } else if (m.volume !== undefined) {
      this.wave.wave_volume(m.volume);
    } else if (this.offset !== Infinity) {
      this.wave.wave_change(m.us, m.divisor, this.now());
    }
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.wave || this.offset === Infinity) {
      out.fill(0);
      return true;
    }
    const at = this.wave.wave_mix(out.length, this.now());
    out.set(new Float32Array(this.wave.memory.buffer, at, out.length));
    return true;
  }
}
registerProcessor("fusewalk-speaker", Speaker);
