// Checks a run for the page (fusewalk-verify.wasm): a message of the recording's bytes in, what
// the run is out. The page never evaluates anything from a link but these bytes.
"use strict";
let ready;
self.Module = {
  print: () => {}, printErr: () => {},
  onRuntimeInitialized: () => ready(),
  locateFile: (file) => file + self.location.search, // the page's build, as it asked for us
};
const loaded = new Promise((resolve) => { ready = resolve; });
importScripts("fusewalk-verify.js" + self.location.search);
self.onmessage = async (event) => {
  await loaded;
  const bytes = new Uint8Array(event.data);
  const at = Module._verifyBuffer(bytes.length);
  Module.HEAPU8.set(bytes, at);
  const started = performance.now();
  const answer = JSON.parse(Module.UTF8ToString(Module._verify(at, bytes.length)));
  answer.checkMs = performance.now() - started;
  self.postMessage(answer);
};
