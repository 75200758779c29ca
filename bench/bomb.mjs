// A link that unpacks far past what a run may hold (a deflate bomb of zeros, 1 GiB unpacked,
// about 1 MB packed), pasted into the page: how long it takes to be refused, the main thread's
// longest task meanwhile, and how much the browser's memory grew.
//   node bench/bomb.mjs SITE_DIR   (needs tests/web's playwright-core)
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import path from "node:path";
import zlib from "node:zlib";
import { serve } from "../tools/web/serve.mjs";

const require = createRequire(path.resolve("tests/web/package.json"));
const { chromium } = require("playwright-core");
const site = path.resolve(process.argv[2]);
const UNPACKED = 1 << 30;

const deflate = zlib.createDeflate({ level: 9 });
const parts = [];
deflate.on("data", (d) => parts.push(d));
const done = new Promise((resolve) => deflate.on("end", resolve));
const zeros = Buffer.alloc(1 << 20);
for (let i = 0; i < UNPACKED >> 20; ++i) if (!deflate.write(zeros)) await new Promise((r) => deflate.once("drain", r));
deflate.end();
await done;
const packed = Buffer.concat(parts);
const fragment = "run=1.0-L1-0-0m01." + packed.toString("base64url");

// The browser's memory: every chromium process's resident set, in MiB.
const rss = () => Number(execFileSync("bash", ["-c", "ps -C chromium,chrome,headless_shell -o rss= | awk '{s+=$1} END {print s+0}'"]).toString()) / 1024;

const { server, url } = await serve(site);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});
const page = await (await browser.newContext({ viewport: { width: 1024, height: 800 } })).newPage();
await page.goto(url);
await page.waitForFunction(() => window.Module && Module.running, null, { timeout: 30000 });
await page.waitForTimeout(2000);
const before = rss();
let most = before;
const sampling = setInterval(() => { most = Math.max(most, rss()); }, 50);
const result = await page.evaluate(async (link) => {
  let longest = 0;
  new PerformanceObserver((list) => { for (const e of list.getEntries()) longest = Math.max(longest, e.duration); })
    .observe({ type: "longtask" });
  const start = performance.now();
  const answer = await check(link);
  const ms = performance.now() - start;
  await new Promise((r) => setTimeout(r, 200));
  return { ms, longest, report: answer.report };
}, url + "#" + fragment);
clearInterval(sampling);
console.log(`a link of ${fragment.length} characters, ${UNPACKED >> 20} MiB unpacked: refused in ${result.ms.toFixed(0)} ms ` +
            `("${result.report}"); the main thread's longest task ${result.longest.toFixed(0)} ms (none over 50 ms: 0); ` +
            `the browser's memory ${before.toFixed(0)} MiB before, at most ${most.toFixed(0)} MiB meanwhile`);
await browser.close();
server.close();
