// The browser build's figures: the page's CPU on the title and during a level (Chrome's own
// count of main-thread work), the level timer against the page's clock, and the download sizes.
//   node bench/web.mjs [SITE_DIR]     (default build-web/site; needs tests/web's playwright-core)
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { serve } from "../tools/web/serve.mjs";

const require = createRequire(path.resolve("tests/web/package.json"));
const { chromium } = require("playwright-core");
const site = path.resolve(process.argv[2] || "build-web/site");
for (const name of ["fusewalk.wasm", "fusewalk.js"]) {
  const bytes = fs.readFileSync(path.join(site, name));
  console.log(`${name}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
}

const { server, url } = await serve(site);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "fusewalk-bench-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
  viewport: { width: 1024, height: 800 },
});
const page = context.pages()[0] || (await context.newPage());
const cdp = await context.newCDPSession(page);
await cdp.send("Performance.enable");
const busy = async () => (await cdp.send("Performance.getMetrics")).metrics
  .find((m) => m.name === "TaskDuration").value;
async function cpu(what, seconds) {
  const a = await busy(), t = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const share = (await busy() - a) / ((Date.now() - t) / 1000);
  console.log(`page CPU, ${what}: ${(100 * share).toFixed(2)} % of a core`);
}

await page.goto(url);
await page.waitForTimeout(3000);
await page.keyboard.press("F3"); // the audio context starts with a key; sound stays off
await cpu("the title screen", 30);
await page.keyboard.press("Enter");
await page.waitForTimeout(2000);
await cpu("a level waiting for keys", 30);

// The level timer: 149 units from the timer's first change to the explosion, timed in the page.
await page.keyboard.press("F10");
await page.waitForTimeout(500);
await page.keyboard.press("Escape");
await page.waitForTimeout(2000);
await page.keyboard.press("Enter"); // the record entry, an empty name
await page.waitForTimeout(3000);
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
await context.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
