// Checks a run for the page (fusewalk-verify.wasm), off the page's own thread: a message of a
// recording's bytes, or of a link's text, in; what the run is out. A link is read by the game's
// own reader, and unpacked here, a little at a time and no further than a run a link may hold,
// so that no link can hold up or fill the page. The page never evaluates anything from a link
// but the bytes it is given back.
"use strict";
const MAX_RUN_BYTES = 1 << 20;
let ready;
self.Module = {
  print: () => {}, printErr: () => {},
  onRuntimeInitialized: () => ready(),
  locateFile: (file) => file + self.location.search, // the page's build, as it asked for us
};
const loaded = new Promise((resolve) => { ready = resolve; });
importScripts("fusewalk-verify.js" + self.location.search);

function inWasm(bytes) {
  const at = Module._verifyBuffer(bytes.length);
  Module.HEAPU8.set(bytes, at);
  return at;
}

// The packed recording unpacked, fed to the stream a slice at a time so that no slice unpacks
// to more than about 64 KiB, and given up as soon as the run passes what a link may hold.
async function unpack(packed) {
  const stream = new DecompressionStream("deflate");
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const parts = [];
  let size = 0, failed = null;
  const feeding = (async () => {
    try {
      for (let at = 0; at < packed.length; at += 64) {
        await writer.ready;
        await writer.write(packed.subarray(at, at + 64));
      }
      await writer.close();
    } catch (e) { failed = failed || e; }
  })();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > MAX_RUN_BYTES) {
        reader.cancel().catch(() => {});
        writer.abort().catch(() => {});
        throw new Error(`the link holds more than any run a link may hold (over ${MAX_RUN_BYTES >> 10} KiB)`);
      }
      parts.push(value);
    }
  } catch (e) {
    throw e.message.startsWith("the link") ? e : new Error("the link is cut short or damaged: what it holds is not a whole packed run");
  }
  await feeding;
  if (failed) throw new Error("the link is cut short or damaged: what it holds is not a whole packed run");
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
}

self.onmessage = async (event) => {
  await loaded;
  const started = performance.now();
  let bytes;
  if (typeof event.data === "string") {
    const text = new TextEncoder().encode(event.data);
    const link = JSON.parse(Module.UTF8ToString(Module._readLinkText(inWasm(text), text.length)));
    if (!link.ok) return self.postMessage({ verified: false, report: link.error, link: true });
    self.postMessage({ label: link.label, words: link.words });
    const packed = Module.HEAPU8.slice(Module._linkPacked(), Module._linkPacked() + link.size);
    try {
      bytes = await unpack(packed);
    } catch (e) {
      return self.postMessage({ verified: false, report: e.message, link: true, label: link.label });
    }
  } else {
    bytes = new Uint8Array(event.data);
  }
  const answer = JSON.parse(Module.UTF8ToString(Module._verify(inWasm(bytes), bytes.length)));
  answer.checkMs = performance.now() - started;
  answer.bytes = bytes;
  self.postMessage(answer, [bytes.buffer]);
};
