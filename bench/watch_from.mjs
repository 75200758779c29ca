// "Watch from level N" in the page: a run checked, then run ahead in the page's own game to the
// start of level N, to the level's first picture on the canvas (nothing is shown on the way);
// the worst of five for each N.
//   node bench/watch_from.mjs SITE_DIR RUN.fwr N...   (needs tests/web's playwright-core)
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { serve } from "../tools/web/serve.mjs";

const require = createRequire(path.resolve("tests/web/package.json"));
const { chromium } = require("playwright-core");
const [site, run, ...levels] = process.argv.slice(2);
const { server, url } = await serve(path.resolve(site));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
const bytes = Array.from(fs.readFileSync(run));
for (const level of levels.map(Number)) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const page = await (await browser.newContext({ viewport: { width: 1024, height: 800 } })).newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.running, null, { timeout: 30000 });
    times.push(await page.evaluate(async ([b, level]) => {
      const lit = (x, y) => {
        const c = document.getElementById("canvas"), d = c.getContext("2d").getImageData(
          Math.floor((x + 0.5) * c.width / 640), Math.floor((y + 0.5) * c.height / 200), 1, 1).data;
        return d[0] + d[1] + d[2] > 300;
      };
      // A level's frame: the timer box's top edge, and the title's grid corner gone dark.
      const levelShown = () => lit(540, 20) && lit(630, 20) && Module.watching;
      const start = performance.now();
      watch(new Uint8Array(b), "the run", level);
      while (!levelShown()) await new Promise((r) => setTimeout(r, 5));
      return performance.now() - start;
    }, [bytes, level]));
    await page.context().close();
  }
  console.log(`watch from level ${level}: at most ${Math.max(...times).toFixed(0)} ms to its first picture (check included)`);
}
await browser.close();
server.close();
