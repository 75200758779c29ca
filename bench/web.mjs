// The browser build's figures: download sizes; the page's memory at screens from a phone to 4K
// at high density; the page's main-thread work on the title and during a level (Chrome's own
// count) beside the desktop game's CPU over the same seconds; the level's beeps as the audio
// thread made them, while the page's main thread is kept busy; the level timer against the
// page's clock.
//   node bench/web.mjs [SITE_DIR [GAME]]   (default build-web/site and build-bench/fusewalk;
//                                           needs tests/web's playwright-core, Xvfb for GAME)
import { createRequire } from "node:module";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { serve } from "../tools/web/serve.mjs";

const require = createRequire(path.resolve("tests/web/package.json"));
const { chromium } = require("playwright-core");
const site = path.resolve(process.argv[2] || "build-web/site");
const game = path.resolve(process.argv[3] || "build-bench/fusewalk");
for (const name of ["fusewalk.wasm", "fusewalk.js", "fusewalk-audio.wasm", "index.html"]) {
  const bytes = fs.readFileSync(path.join(site, name));
  console.log(`${name}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
}

const { server, url } = await serve(site);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Memory: the game's heap and the page's JavaScript heap, once the title is drawn.
for (const [w, h, dpr] of [[393, 851, 2.75], [1024, 800, 1], [1440, 900, 2], [2560, 1600, 2], [3840, 2160, 1]]) {
  const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: dpr });
  const page = await context.newPage();
  await page.goto(url);
  await sleep(2500);
  const m = await page.evaluate(() => ({ heap: Module.HEAPU8.length, js: performance.memory.usedJSHeapSize,
                                          canvas: [canvas.width, canvas.height] }));
  console.log(`memory at ${w} x ${h}, ratio ${dpr}: game heap ${(m.heap / 1048576).toFixed(1)} MiB, ` +
              `JS heap ${(m.js / 1048576).toFixed(1)} MiB, canvas ${m.canvas.join(" x ")}`);
  await context.close();
}

// The desktop game beside the page, under an X server of its own.
let desktop = null, xvfb = null, display = null;
if (fs.existsSync(game)) {
  display = await new Promise((resolve) => {
    xvfb = spawn("Xvfb", ["-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                 { stdio: ["ignore", "pipe", "ignore"] });
    xvfb.stdout.once("data", (d) => resolve(":" + String(d).trim()));
  });
  desktop = spawn(game, [], { env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: "dummy" },
                              stdio: "ignore" });
}
const ticks = () => desktop ? fs.readFileSync(`/proc/${desktop.pid}/stat`, "utf8").split(" ")
  .slice(13, 15).reduce((a, b) => a + Number(b), 0) : 0;

const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
const page = await context.newPage();
const cdp = await context.newCDPSession(page);
await cdp.send("Performance.enable");
const busy = async () => (await cdp.send("Performance.getMetrics")).metrics
  .find((m) => m.name === "TaskDuration").value;
async function cpu(what, seconds) {
  const a = await busy(), d = ticks(), t = Date.now();
  await sleep(seconds * 1000);
  const elapsed = (Date.now() - t) / 1000;
  const share = (await busy() - a) / elapsed;
  const mine = desktop ? `; the desktop game ${(100 * (ticks() - d) / 100 / elapsed).toFixed(2)} %` : "";
  console.log(`page main thread, ${what}: ${(100 * share).toFixed(2)} % of a core${mine}`);
}

await page.goto(url);
await sleep(2000);
await page.mouse.click(500, 300); // the sound starts with a click; the title goes on
await sleep(2000);
await cpu("the title screen, sound on", 30);
await page.keyboard.press("Enter");
if (desktop) spawn("xdotool", ["search", "--name", "Fuse Walk", "windowfocus", "key", "Return"],
                   { env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
await sleep(2000);
await cpu("a level waiting for keys, sound on", 30);
if (desktop) { desktop.kill(); xvfb.kill(); }

// The level's beeps as the audio thread made them, recorded off the speaker's node, with the
// page's main thread busy: a stretch of work every so often.
async function beeps(what, everyMs, workMs) {
  await page.reload();
  await sleep(2000);
  await page.mouse.click(500, 300);
  await page.waitForFunction(() => Module.speakerNode);
  await page.evaluate(async () => {
    const code = `registerProcessor("tap", class extends AudioWorkletProcessor {
      constructor() { super(); this.kept = []; this.port.onmessage = () => this.port.postMessage(this.kept); }
      process(inputs) { if (inputs[0][0]) this.kept.push(new Float32Array(inputs[0][0])); return true; }
    });`;
    await Module.audio.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
    window.tap = new AudioWorkletNode(Module.audio, "tap", { numberOfOutputs: 0 });
    Module.speakerNode.connect(window.tap);
  });
  await page.keyboard.press("Enter");
  await sleep(1000);
  await page.evaluate(([everyMs, workMs]) => {
    window.work = setInterval(() => { const end = performance.now() + workMs; while (performance.now() < end); }, everyMs);
  }, [everyMs, workMs]);
  await sleep(25000);
  const samples = await page.evaluate(() => new Promise((resolve) => {
    clearInterval(window.work);
    window.tap.port.onmessage = (e) => {
      let n = 0;
      for (const b of e.data) n += b.length;
      const all = new Float32Array(n);
      let at = 0;
      for (const b of e.data) { all.set(b, at); at += b.length; }
      resolve(Array.from(all));
    };
    window.tap.port.postMessage("dump");
  }));
  const tones = [];
  let last = -1e9;
  for (let i = 0; i < samples.length; ++i) {
    if (Math.abs(samples[i]) < 500 / 32768) continue;
    if (i - last > 96) tones.push({ start: i, length: 1 }); else tones[tones.length - 1].length = i - tones[tones.length - 1].start + 1;
    last = i;
  }
  if (tones.length && last + 96 >= samples.length) tones.pop();
  const lengths = tones.slice(1).map((t) => t.length / 48);
  const spacing = tones.slice(2).map((t, i) => (t.start - tones[i + 1].start) / 48);
  const off = (list, want, by) => list.filter((v) => Math.abs(v - want) > by).length;
  const range = (list) => `${Math.min(...list).toFixed(1)} to ${Math.max(...list).toFixed(1)}`;
  console.log(`level beeps, ${what}: ${lengths.length} from the second on, lengths ${range(lengths)} ms ` +
              `(${off(lengths, 164.8, 2)} off 164.8 by more than 2 ms), spacing ${range(spacing)} ms ` +
              `(${off(spacing, 494.3, 2)} off 494.3 by more than 2 ms)`);
}
await beeps("page idle", 1000, 0);
await beeps("200 ms of work on the page every second", 1000, 200);
await beeps("20 ms of work every 100 ms", 100, 20);

// The level timer: 149 units from the timer's first change to the explosion, timed in the page.
await page.reload();
await sleep(2000);
await page.keyboard.press("Enter");
const ms = await page.evaluate(() => new Promise((resolve) => {
  const c = document.getElementById("canvas");
  const ctx = c.getContext("2d");
  const at = (x, y) => ctx.getImageData(Math.floor((x + 0.5) * c.width / 640),
                                         Math.floor((y + 0.5) * c.height / 200), 1, 1).data[0] > 128;
  const box = () => { let s = ""; for (let x = 541; x < 630; x += 2) s += at(x, 40) ? 1 : 0; return s; };
  let first = null, start = 0;
  const look = () => {
    if (first === null) { if (at(120, 37)) first = box(); }
    else if (!start) { if (box() !== first) start = performance.now(); }
    else if (at(320, 100)) { resolve(performance.now() - start); return; }
    setTimeout(look, 2);
  };
  look();
}));
const expected = 149 * 9 * 65536000 / 1193182;
console.log(`level timer in the page: 149 units in ${ms.toFixed(1)} ms, expected ${expected.toFixed(1)} ms, ` +
            `error ${(100 * (ms - expected) / expected).toFixed(3)} %`);
await browser.close();
server.close();
