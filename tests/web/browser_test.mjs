// The web build in Debian's chromium, headless, driven by playwright-core: the title, a
// level, a step, pause and quit, the record, the farewell, and the settings after a reload.
//   node browser_test.mjs SITE_DIR [SHOT_DIR]
import { chromium } from "playwright-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve } from "../../tools/web/serve.mjs";

const site = path.resolve(process.argv[2]);
const shots = path.resolve(process.argv[3] || site);

// No step may hang the run: a call into the page has no limit of its own, so the whole test
// has one, and says what it was waiting for. Playwright ends the browser when node exits.
let waitingFor = "the browser to start";
setTimeout(() => {
  console.log(`FAIL: the browser test gave up after 240 s, waiting for ${waitingFor}`);
  process.exit(1);
}, 240000).unref();
const stopped = (error) => {
  console.log(`FAIL: while waiting for ${waitingFor}: ${String(error.message || error).split("\n")[0]}`);
  process.exit(1);
};
process.on("unhandledRejection", stopped);
process.on("uncaughtException", stopped);
const { server, url } = await serve(site);

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":"))
    for (const name of ["chromium", "chromium-browser"])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

// A profile of its own, kept across the reload, as a player's browser keeps its storage.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "fusewalk-browser-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
  viewport: { width: 1024, height: 800 },
});
const page = context.pages()[0] || (await context.newPage());
page.on("pageerror", (error) => console.log("page error: " + error.message));

let failures = 0;
function fail(what) {
  console.log("FAIL: " + what);
  failures++;
}

// How many of the 640 x 200 picture's pixels in a rectangle the canvas shows lit.
async function lit(x1, y1, x2 = x1, y2 = y1) {
  return page.evaluate(([x1, y1, x2, y2]) => {
    const c = document.getElementById("canvas");
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let y = y1; y <= y2; ++y)
      for (let x = x1; x <= x2; ++x) {
        const i = (Math.floor((y + 0.5) * c.height / 200) * c.width +
                   Math.floor((x + 0.5) * c.width / 640)) * 4;
        if (data[i] + data[i + 1] + data[i + 2] > 300) ++n;
      }
    return n;
  }, [x1, y1, x2, y2]);
}
async function until(what, check, ms = 30000) {
  waitingFor = what;
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (await check()) return true;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  fail("waited in vain for " + what);
  return false;
}
const title = async () => (await lit(15, 15)) === 1 && (await lit(31, 190, 88, 190)) === 58;
const muted = async () => (await lit(160, 191, 164, 199)) < 45;
const level = async () => (await lit(120, 37)) === 1 && (await lit(540, 20, 630, 20)) === 91;
const stepped = async () => (await lit(143, 45, 143, 47)) === 3 || (await lit(20, 40, 372, 49)) > 3000;
const pause = async () => (await lit(20, 80, 412, 89)) > 3500 && (await lit(0, 190, 639, 199)) === 0;
const record = async () => (await lit(30, 30, 450, 39)) > 3500 && (await lit(250, 68)) === 1;
const settingsFile = () =>
  page.evaluate(() => String.fromCharCode(...Module.FS.readFile("/data/fusewalk.dat")));

await page.goto(url);
await until("the title screen", title);
await page.screenshot({ path: path.join(shots, "browser-title.png") });
await page.keyboard.press("F3");
await until("the sound label", muted);
await page.keyboard.press("Enter");
await until("a level", level);
await page.waitForTimeout(300); // past the level's start, which drops waiting keys
await page.keyboard.press("ArrowRight");
await until("a step", stepped);
if ((await lit(20, 40, 372, 49)) > 3000) { // the key lay there: its notice
  await page.keyboard.press("Enter");
  await until("the level again", level);
}
const scrolled = await page.evaluate(() => window.scrollY);
if (scrolled !== 0) fail("the page scrolled by " + scrolled);
// F5 is the game's (it means nothing there), not the browser's reload.
await page.evaluate(() => { window.stillHere = true; });
await page.keyboard.press("F5");
await page.waitForTimeout(300);
if (!(await page.evaluate(() => window.stillHere === true))) fail("F5 reloaded the page");
await page.keyboard.press("F10");
await until("the pause dialog", pause);
await page.keyboard.press("Escape");
await until("the record entry", record);
await page.keyboard.type("Web");
await page.keyboard.press("Enter");
await until("the title again", title);
await page.keyboard.press("F10");
await until("the farewell", () => page.isVisible("#farewell"));
const farewell = await page.textContent("#farewell-line");
if (farewell !== "Thank you for playing Fuse Walk!") fail("the farewell was '" + farewell + "'");
const expected = "Web\r\n2\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1";
if ((await settingsFile()) !== expected) fail("the settings file: " + JSON.stringify(await settingsFile()));

// The settings survive a reload; so does one changed and never saved by a quit.
await page.reload();
await until("the title after the reload", title);
if (!(await muted())) fail("the sound setting was lost in the reload");
if ((await settingsFile()) !== expected) fail("after the reload: " + JSON.stringify(await settingsFile()));
const label = await lit(260, 191, 268, 199);
await page.keyboard.press("F4");
await until("the starting level 2", async () => (await lit(260, 191, 268, 199)) !== label);
await page.reload();
await until("the title after the second reload", title);
const again = await settingsFile();
if (!again.endsWith("\r\n0\r\n2")) fail("the starting level was lost in the reload: " + JSON.stringify(again));
await page.screenshot({ path: path.join(shots, "browser-reloaded.png") });

await context.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log(failures ? failures + " failed" : "all browser checks passed");
process.exit(failures ? 1 : 0);
