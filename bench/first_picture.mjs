// The first picture on a slow line, as a new player meets it: a fresh browser profile (no
// cache, no service worker yet), one line of 1.6 Mbit/s down and 150 ms round trip that every
// file shares (the service worker's too: the server paces it, so nothing gets round it), from
// the navigation to the title's first picture on the canvas, by a server that sends files as
// they are and by one that compresses them; the bytes the server sent by then, and when each
// file had been sent.
//   node bench/first_picture.mjs [SITE_DIR [RUNS]]   (default build-web/site, 5 runs)
import { createRequire } from "node:module";
import path from "node:path";
import { serve } from "../tools/web/serve.mjs";

const require = createRequire(path.resolve("tests/web/package.json"));
const { chromium } = require("playwright-core");
const site = path.resolve(process.argv[2] || "build-web/site");
const runs = Number(process.argv[3] || 5);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
const LINE = { bytesPerSecond: 1.6e6 / 8, roundTripMs: 150 };

for (const gzip of [false, true]) {
  const { server, url } = await serve(site, 0, { gzip, line: LINE });
  const times = [];
  let moved = 0, arrivals = "";
  for (let run = 0; run < runs; ++run) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
    const page = await context.newPage();
    const start = Date.now(), sent = [];
    let bytes = 0;
    server.removeAllListeners("sent");
    server.on("sent", (name, size) => { bytes += size; sent.push(`${name} ${Date.now() - start}`); });
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.firstPictureMs, null, { timeout: 60000 });
    times.push(await page.evaluate(() => Module.firstPictureMs));
    moved = bytes;
    arrivals = sent.join(", ");
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`${gzip ? "compressing" : "plain"} server: first picture min ${times[0].toFixed(0)} ms, ` +
              `median ${times[runs >> 1].toFixed(0)} ms, max ${times[runs - 1].toFixed(0)} ms; ` +
              `${(moved / 1000).toFixed(0)} KB moved before it; files done at (ms): ${arrivals}`);
  server.close();
}
await browser.close();
