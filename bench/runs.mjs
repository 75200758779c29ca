// Runs that travel: the link's length of a cleared level 1, a game over on level 3 and a whole
// winning game; the time to check a run natively (fusewalk-sim --replay) and in the page's
// worker; the worst replay file of a given size (bench/replay_worst.py's) in the worker; and the
// page's main-thread work while a replay is watched, beside a level being played.
//   node bench/runs.mjs SITE_DIR FUSEWALK_SIM RUN.fwr...   (needs tests/web's playwright-core)
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { serve } from "../tools/web/serve.mjs";

const require = createRequire(path.resolve("tests/web/package.json"));
const { chromium } = require("playwright-core");
const [site, sim, ...files] = process.argv.slice(2).map((p) => path.resolve(p));
const { server, url } = await serve(site);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
});
const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
const page = await context.newPage();
await page.goto(url);
await page.waitForFunction(() => window.Module && Module.running, null, { timeout: 30000 });
const worst = (times) => Math.max(...times).toFixed(0);
for (const file of files) {
  const bytes = fs.readFileSync(file);
  // A crafted file that does not verify has no link; it is still timed.
  let link = "";
  try {
    link = execFileSync(sim, ["--link", file, url], { stdio: ["ignore", "pipe", "ignore"] }).toString().trim();
  } catch (e) { link = ""; }
  const native = [];
  let summary = "";
  for (let i = 0; i < 5; ++i) {
    const start = process.hrtime.bigint();
    try {
      summary = execFileSync(sim, ["--replay", file, "--json"], { cwd: "/tmp", stdio: ["ignore", "pipe", "ignore"] }).toString();
    } catch (e) { summary = String(e.stdout); }
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const inPage = [];
  for (let i = 0; i < 5; ++i)
    inPage.push(await page.evaluate(async (b) => {
      const start = performance.now();
      await check(new Uint8Array(b));
      return performance.now() - start;
    }, Array.from(bytes)));
  const s = JSON.parse(summary.trim().split("\n").pop());
  console.log(`${path.basename(file)}: ${bytes.length} bytes, link ${link.length} characters; ` +
              `${s.verified ? describe(s) : s.report}; checked natively in at most ${worst(native)} ms, ` +
              `in the page's worker in at most ${worst(inPage)} ms (worker start included)`);
}
function describe(s) {
  return `${Math.floor(s.ms / 60000)}:${String(Math.floor(s.ms / 1000) % 60).padStart(2, "0")}, ` +
    (s.won ? "won" : `level ${s.level}`) + `, score ${s.score}`;
}

// The main thread's work over ten seconds: a level played and left alone, then the same run
// watched, as a player meets it (the last run, F9).
const cdp = await context.newCDPSession(page);
await cdp.send("Performance.enable");
const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
const share = async () => {
  const before = await busy(), start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  return ((await busy() - before) / ((Date.now() - start) / 1000) * 100).toFixed(2);
};
await page.keyboard.press("Enter");
await new Promise((resolve) => setTimeout(resolve, 1000));
const playing = await share();
await page.keyboard.press("F10");
await new Promise((resolve) => setTimeout(resolve, 500));
await page.keyboard.press("Escape"); // the game ends: its record entry, then the title
await new Promise((resolve) => setTimeout(resolve, 1000));
await page.keyboard.press("Enter");
await new Promise((resolve) => setTimeout(resolve, 1000));
await page.keyboard.press("F9");
await page.waitForFunction(() => Module.watching, null, { timeout: 30000 });
await new Promise((resolve) => setTimeout(resolve, 2000)); // to the level
const watching = await share();
console.log(`main thread: ${playing} % while a level is played, ${watching} % while its replay is watched`);
await browser.close();
server.close();
