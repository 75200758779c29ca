// The web build in Debian's chromium, headless, driven by playwright-core. First a whole
// session on a desktop page: the title, a level, a step, a resize, a hidden tab, pause and
// quit, the record, the farewell, the settings after a reload, and an offline start. Then a
// table of screens and devices (high density, 4K, phones and tablets by touch alone, turned
// both ways mid-level, a notch), storage that throws, which keys the page keeps from the
// browser, Tab to the bar, and a browser without element full screen.
// Runs that travel: one recorded by keys, saved and checked by fusewalk-sim to the pixel, and a
// desktop run opened from a link and played to its last picture. Last, a download that stalls,
// and a new build behind a server that sends no Cache-Control.
//   node browser_test.mjs SITE_DIR [SHOT_DIR] [FUSEWALK_SIM]
import { chromium, devices } from "playwright-core";
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import os from "node:os";
import { serve } from "../../tools/web/serve.mjs";
import { linkRows } from "./links.mjs";

const site = path.resolve(process.argv[2]);
const shots = path.resolve(process.argv[3] || site);
const sim = process.argv[4] ? path.resolve(process.argv[4]) : null;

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
const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});

let failures = 0;
let where = "";
function fail(what) {
  console.log(`FAIL: ${where}: ${what}`);
  failures++;
}

// A page of its own context (its own storage, kept across reloads), with what it shows.
async function open(options = {}, init = null) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 }, ...options });
  if (init) await context.addInitScript(init);
  return equip(await context.newPage());
}
// What a page shows, by name.
function equip(page) {
  page.on("pageerror", (error) => fail("page error: " + error.message));
  // How many of the 640 x 200 picture's pixels in a rectangle the canvas shows lit.
  page.lit = (x1, y1, x2 = x1, y2 = y1) => page.evaluate(([x1, y1, x2, y2]) => {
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
  page.title_ = async () => (await page.lit(15, 15)) === 1 && (await page.lit(31, 190, 88, 190)) === 58;
  page.level = async () => (await page.lit(120, 37)) === 1 && (await page.lit(540, 20, 630, 20)) === 91;
  // The key notice, once it asks for a key: a key during its jingle is dropped, as on a PC.
  page.keyNotice = async () => (await page.lit(20, 40, 372, 49)) > 3000 && (await page.lit(80, 120, 320, 127)) > 100;
  page.stepped = async () => (await page.lit(143, 45, 143, 47)) === 3 || (await page.keyNotice());
  page.paused = async () => (await page.lit(20, 80, 412, 89)) > 3500 && (await page.lit(0, 190, 639, 199)) === 0;
  page.muted = async () => (await page.lit(160, 191, 164, 199)) < 45;
  page.record = async () => (await page.lit(30, 30, 450, 39)) > 3500 && (await page.lit(250, 68)) === 1;
  return page;
}
async function until(what, check, ms = 30000) {
  waitingFor = what;
  for (const end = Date.now() + ms; Date.now() < end;) {
    // A page in the middle of loading has nothing to look at yet.
    if (await check().catch(() => false)) return true;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  fail("waited in vain for " + what);
  return false;
}
// After the step's key notice, if the key lay there, the level again. The notice comes in the
// same pass as the marker, which may be shown a moment before it, and asks for its key after
// its jingle.
async function pastKeyNotice(page, dismiss) {
  let notice = false;
  for (let i = 0; i < 40 && !(notice = await page.keyNotice().catch(() => false)); ++i)
    await new Promise((resolve) => setTimeout(resolve, 50));
  if (notice) {
    await dismiss();
    await until("the level after the key notice", page.level);
  }
}
// The page's settings file, null where there is none yet.
const settingsFile = (page) =>
  page.evaluate(() => { try { return String.fromCharCode(...Module.FS.readFile("/data/fusewalk.dat")); } catch (e) { return null; } });
// Hides or shows the tab as a switch to another tab would.
const setHidden = (page, hidden) => page.evaluate((hidden) => {
  Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
  Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

// The layout: the picture at 4:3 inside the page, the canvas's own pixels bounded, nothing
// over the picture, the key guide inside the page, controls only on touch screens. A page just
// resized may take a moment to lay itself out again.
async function layoutProblems(page, touch) {
  const l = await page.evaluate(() => {
    const box = (r) => ({ x: r.x, y: r.y, r: r.right, b: r.bottom, w: r.width, h: r.height, shown: r.width > 0 });
    const rect = (id) => box(document.getElementById(id).getBoundingClientRect());
    const bar = document.getElementById("bar"), safe = getComputedStyle(document.getElementById("safe"));
    const controls = [...document.querySelectorAll("button, select, input, #open-label")]
      .filter((e) => e.id !== "typing" && e.id !== "open-run" && e.getBoundingClientRect().width > 0 &&
                     !e.closest(".message"))
      .map((e) => ({ name: e.id || e.dataset.code || e.dataset.watch || e.textContent, ...box(e.getBoundingClientRect()) }));
    return { screen: rect("screen"), bar: rect("bar"), moves: rect("moves"), actions: rect("actions"),
             vw: innerWidth, vh: innerHeight, canvas: [canvas.width, canvas.height], controls,
             safe: ["Left", "Top", "Right", "Bottom"].map((side) => parseFloat(safe["padding" + side])),
             barFits: bar.scrollWidth <= bar.clientWidth + 1, memory: Module.HEAPU8.length,
             open: bar.classList.contains("open") };
  });
  const problems = [], s = l.screen;
  if (Math.abs(s.w / s.h - 4 / 3) > 0.01) problems.push(`the picture is ${s.w} x ${s.h}, not 4:3`);
  const [sl, st, sr, sb] = l.safe;
  const inside = (r) => r.x >= sl - 0.5 && r.y >= st - 0.5 && r.r <= l.vw - sr + 0.5 && r.b <= l.vh - sb + 0.5;
  const apart = (a, b) => a.r <= b.x + 0.5 || b.r <= a.x + 0.5 || a.b <= b.y + 0.5 || b.b <= a.y + 0.5;
  if (!inside(s)) problems.push("the picture runs off the page");
  // On a touch screen the bar may be open as a sheet over the whole page.
  if (l.open ? l.bar.w < l.vw - 0.5 || l.bar.h < l.vh - 0.5 || !l.barFits
      : !inside(l.bar) || !apart(l.bar, s) || !l.barFits) problems.push("the bar under the picture does not fit");
  for (const name of ["moves", "actions"]) {
    if (l[name].shown !== touch) problems.push(`the ${name} controls are ${l[name].shown ? "shown" : "missing"}`);
    if (touch && (!inside(l[name]) || !apart(l[name], s))) problems.push(`the ${name} controls cover the picture or leave the page`);
  }
  for (const c of touch ? l.controls : [])
    if (c.w < 43.5 || c.h < 43.5) problems.push(`the ${c.name} control is ${c.w.toFixed(1)} x ${c.h.toFixed(1)} px`);
  for (const c of l.controls)
    if (!inside(c)) problems.push(`the ${c.name} control leaves the screen's safe area`);
  if (l.canvas[0] > 2560 || l.canvas[1] > 1920) problems.push("the canvas holds " + l.canvas.join(" x "));
  const ratio = await page.evaluate(() => devicePixelRatio);
  if (Math.abs(l.canvas[0] - Math.min(2560, Math.round(s.w * ratio))) > 1) problems.push(`the canvas holds ${l.canvas[0]} pixels across for ${s.w * ratio} on the screen`);
  if (l.memory > 64 << 20) problems.push(`the game's memory grew to ${l.memory} bytes`);
  return problems;
}
async function checkLayout(page, touch) {
  let problems = [];
  await until("the page's layout", async () => (problems = await layoutProblems(page, touch)).length === 0, 5000);
  for (const p of problems) fail(p);
}

// A control on the touch screen, tapped at its centre.
// The picture's pixel (x, y) of its 640 x 200, tapped.
async function tapPicture(page, x, y) {
  const box = await page.locator("#canvas").boundingBox();
  await page.touchscreen.tap(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 200);
}
async function tap(page, selector) {
  const box = await page.locator(selector).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// ---- a whole session on a desktop page
where = "desktop";
let page = await open();
await page.goto(url);
await until("the title screen", page.title_);
await page.screenshot({ path: path.join(shots, "browser-title.png") });
await checkLayout(page, false);
await page.keyboard.press("F3");
await until("the sound label", page.muted);
await page.keyboard.press("Enter");
await until("a level", page.level);
await page.waitForTimeout(300); // past the level's start, which drops waiting keys
await page.keyboard.press("ArrowRight");
await until("a step", page.stepped);
await pastKeyNotice(page, () => page.keyboard.press("Enter"));
const scrolled = await page.evaluate(() => window.scrollY);
if (scrolled !== 0) fail("the page scrolled by " + scrolled);
// Resized to a 4K screen and back in the middle of a level, the game goes on, in the memory
// it had: a page never gives memory back.
const memoryBefore = await page.evaluate(() => Module.HEAPU8.length);
for (const size of [{ width: 3840, height: 2160 }, { width: 1024, height: 800 }]) {
  await page.setViewportSize(size);
  await until(`the level at ${size.width} x ${size.height}`, page.level);
  await checkLayout(page, false);
}
const memoryAfter = await page.evaluate(() => Module.HEAPU8.length);
if (memoryAfter !== memoryBefore) fail(`the game's memory went from ${memoryBefore} to ${memoryAfter} bytes at 4K`);
// A hidden tab pauses the level and silences the speaker; the pause waits for the player.
await setHidden(page, true);
await until("the pause in a hidden tab", page.paused);
const audio = await page.evaluate(() => Module.audio && Module.audio.state);
if (audio && audio !== "suspended") fail("the sound card is " + audio + " in a hidden tab");
await setHidden(page, false);
await page.waitForTimeout(500);
if (!(await page.paused())) fail("the pause was gone when the tab came back");
await page.keyboard.press("Enter");
await until("the level after the pause", page.level);
await page.keyboard.press("F10");
await until("the pause dialog", page.paused);
await page.keyboard.press("Escape");
await until("the record entry", page.record);
await page.keyboard.type("Web");
await page.keyboard.press("Enter");
await until("the title again", page.title_);
await page.keyboard.press("F10");
await until("the farewell", () => page.isVisible("#farewell"));
const farewell = await page.textContent("#farewell-line");
if (farewell !== "Thank you for playing Fuse Walk!") fail("the farewell was '" + farewell + "'");
const expected = "Web\r\n2\r\n72\r\n80\r\n75\r\n77\r\n32\r\n0\r\n1";
if ((await settingsFile(page)) !== expected) fail("the settings file: " + JSON.stringify(await settingsFile(page)));

// The settings survive a reload; so does one changed and never saved by a quit.
await page.keyboard.press("x"); // any key on the farewell plays again
await until("the title after the reload", page.title_);
if (!(await page.muted())) fail("the sound setting was lost in the reload");
if ((await settingsFile(page)) !== expected) fail("after the reload: " + JSON.stringify(await settingsFile(page)));
const label = await page.lit(260, 191, 268, 199);
await page.keyboard.press("F4");
await until("the starting level 2", async () => (await page.lit(260, 191, 268, 199)) !== label);
await page.reload();
await until("the title after the second reload", page.title_);
const again = await settingsFile(page);
if (!again.endsWith("\r\n0\r\n2")) fail("the starting level was lost in the reload: " + JSON.stringify(again));
await page.screenshot({ path: path.join(shots, "browser-reloaded.png") });

// Once visited, the game starts without a network.
waitingFor = "the service worker";
await page.evaluate(() => navigator.serviceWorker.ready);
await page.context().setOffline(true);
await page.reload();
await until("the title offline", page.title_);
await page.context().setOffline(false);
await page.context().close();

// ---- screens and devices
// Where each part of the page lies, and the canvas's pixels: a page turned must lie as one
// loaded fresh in that orientation.
const arrangement = (page) => page.evaluate(() => JSON.stringify(["screen", "moves", "actions", "bar"].map((id) => {
  const r = document.getElementById(id).getBoundingClientRect();
  return [id, Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)].join(" ");
}).concat([canvas.width + " x " + canvas.height])));
const profile = (name) => { const { defaultBrowserType, ...options } = devices[name]; return options; };
const turned = (d) => ({ width: d.viewport.height, height: d.viewport.width });
const shotName = (name) => path.join(shots, `browser-${name.replace(/[^A-Za-z0-9]+/g, "-").toLowerCase()}.png`);
const DESKTOPS = [
  { name: "laptop 1440 x 900 at 2", viewport: { width: 1440, height: 900 }, deviceScaleFactor: 2 },
  { name: "laptop 1280 x 800 at 2", viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2 },
  { name: "4K 3840 x 2160", viewport: { width: 3840, height: 2160 }, deviceScaleFactor: 1 },
  { name: "2560 x 1600 at 2", viewport: { width: 2560, height: 1600 }, deviceScaleFactor: 2 },
  { name: "narrow window 600 x 700", viewport: { width: 600, height: 700 }, deviceScaleFactor: 1 },
];
for (const d of DESKTOPS) {
  where = d.name;
  page = await open({ viewport: d.viewport, deviceScaleFactor: d.deviceScaleFactor });
  await page.goto(url);
  if (await until("the title screen", page.title_)) {
    await checkLayout(page, false);
    await page.screenshot({ path: shotName(d.name), clip: { x: 0, y: 0, width: 800, height: 600 }, scale: "css" });
  }
  await page.context().close();
}
// Phones and tablets by touch alone, each held upright and then turned mid-level, both ways;
// the iPhone 13 also with the insets of its notch and home bar in landscape.
const PHONES = ["iPhone SE", "iPhone 13", "Pixel 7", "iPad Pro 11", "Galaxy Tab S4"];
for (const name of PHONES) {
  const d = profile(name);
  where = name + ", landscape, fresh";
  page = await open({ ...d, viewport: turned(d) });
  await page.goto(url);
  let landscape = null;
  if (await until("the title screen", page.title_)) {
    await checkLayout(page, true);
    landscape = await arrangement(page);
  }
  await page.context().close();

  where = name + ", upright";
  page = await open({ ...d });
  await page.goto(url);
  if (!(await until("the title screen", page.title_))) { await page.context().close(); continue; }
  await checkLayout(page, true);
  const upright = await arrangement(page);
  // A tap on a label of the function-key bar presses its key: Level five times round to 1.
  for (let i = 0; i < 5; ++i) {
    await tapPicture(page, 230, 195);
    const k = await page.evaluate(() => fusewalkKeys.at(-1));
    if (!k || k[0] !== "F4" || k[3] !== 1) fail("a tap on Level sent " + JSON.stringify(k));
  }
  await until("the title at level 1 again", page.title_);
  // The settings' sheet: every control a finger's size, and back to the game.
  await tap(page, "#menu");
  await until("the menu", () => page.isVisible("#palette"), 5000);
  await checkLayout(page, true);
  await page.screenshot({ path: shotName(name + " menu") });
  await tap(page, "#close-menu");
  await until("the menu closed", async () => !(await page.isVisible("#palette")), 5000);
  // By touch alone: a tap on the picture starts a game, the arrow steps.
  await tap(page, "#screen");
  await until("a level", page.level);
  await page.waitForTimeout(300);
  await tap(page, "#moves [data-code=ArrowRight]");
  await until("a step", page.stepped);
  await pastKeyNotice(page, () => tap(page, "#actions [data-code=Enter]"));
  if (!(await until("the sound on the audio thread", () => page.evaluate(() =>
    Module.audio && Module.audio.state === "running" && !!Module.speakerPort), 5000)))
    fail("a tap did not start the sound on the audio thread");
  await page.screenshot({ path: shotName(name + " upright") });
  // Turned mid-level, then back: laid out as a fresh load in each orientation.
  where = name + ", turned";
  await page.setViewportSize(turned(d));
  let now = "";
  await until("the layout of a fresh landscape load", async () => (now = await arrangement(page)) === landscape, 5000);
  if (now !== landscape) fail(`turned, the page lies as ${now}; loaded so, as ${landscape}`);
  await checkLayout(page, true);
  await until("the level, turned", page.level);
  await page.screenshot({ path: shotName(name + " turned") });
  await page.setViewportSize(d.viewport);
  await until("the layout upright again", async () => (now = await arrangement(page)) === upright, 5000);
  if (now !== upright) fail(`turned back, the page lies as ${now}; loaded so, as ${upright}`);
  where = name + ", upright";
  // Every control gives what the keyboard gives for the same key.
  for (const button of await page.locator(".pad button[data-code]").all()) {
    const code = await button.getAttribute("data-code"), key = await button.getAttribute("data-key");
    await tap(page, `.pad button[data-code="${code}"]`);
    const fromTouch = await page.evaluate(() => fusewalkKeys.at(-1));
    await page.keyboard.press(code);
    const fromKeys = await page.evaluate(() => fusewalkKeys.at(-1));
    if (JSON.stringify(fromTouch) !== JSON.stringify(fromKeys) || fromTouch[1] !== key || fromTouch[3] !== 1)
      fail(`the ${code} control sent ${JSON.stringify(fromTouch)}, the keyboard ${JSON.stringify(fromKeys)}`);
  }
  // The phone's own keyboard types, and stays open: the field keeps the focus the button gave.
  await page.evaluate(() => {
    window.typingFocus = [];
    for (const e of ["focus", "blur"]) typing.addEventListener(e, () => typingFocus.push(e));
  });
  await tap(page, "#keyboard");
  await page.keyboard.insertText("Ab");
  const typed = await page.evaluate(() => fusewalkKeys.slice(-2).map((k) => k[1] + k[3]).join(" "));
  if (typed !== "A1 b1") fail("typed with the phone's keyboard: " + typed);
  const focus = await page.evaluate(() => typingFocus.join(" ") + (document.activeElement === typing ? ", kept" : ", lost"));
  if (focus !== "focus, kept") fail("the typing field's focus: " + focus);
  // And Keys, in the level's bar, opens the key settings.
  await tapPicture(page, 118, 195);
  const keys = await page.evaluate(() => fusewalkKeys.at(-1));
  if (!keys || keys[0] !== "F2" || keys[3] !== 1) fail("a tap on Keys sent " + JSON.stringify(keys));
  await page.context().close();
}
// A notch and a home bar: nothing of the page in the insets.
where = "iPhone 13, landscape, notch";
page = await open({ ...profile("iPhone 13"), viewport: turned(profile("iPhone 13")) });
await (await page.context().newCDPSession(page)).send("Emulation.setSafeAreaInsetsOverride",
  { insets: { left: 47, right: 47, top: 0, bottom: 21 } });
await page.goto(url);
if (await until("the title screen", page.title_)) {
  const safe = await page.evaluate(() => getComputedStyle(document.getElementById("safe")).paddingLeft);
  if (safe !== "47px") fail("the page reads a left inset of " + safe);
  await checkLayout(page, true);
  await page.screenshot({ path: shotName("iPhone 13 notch") });
}
await page.context().close();

// ---- storage that throws: the game plays with the defaults and says so once; a colour is
// still chosen when only writing fails.
where = "storage blocked";
page = await open({}, () => {
  const blocked = () => { throw new DOMException("blocked", "SecurityError"); };
  Object.defineProperty(window, "localStorage", { get: blocked });
  Object.defineProperty(window, "indexedDB", { get: blocked });
});
await page.goto(url);
await until("the title screen", page.title_);
const notice = await page.evaluate(() => getComputedStyle(document.getElementById("notice")).display !== "none" &&
  document.getElementById("notice").textContent);
if (!notice || !notice.includes("will be gone")) fail("no word that settings are not kept: " + notice);
await page.keyboard.press("Enter");
await until("a level", page.level);
await page.context().close();

where = "storage that cannot be written";
page = await open({}, () => { Storage.prototype.setItem = () => { throw new DOMException("full", "QuotaExceededError"); }; });
await page.goto(url);
await until("the title screen", page.title_);
await page.selectOption("#palette", "1");
await until("amber", () => page.evaluate(() => {
  const c = document.getElementById("canvas");
  const p = c.getContext("2d").getImageData(Math.floor(15.5 * c.width / 640), Math.floor(15.5 * c.height / 200), 1, 1).data;
  return p[0] > 200 && p[1] > 100 && p[1] < 220 && p[2] < 60;
}));
if (await page.isVisible("#notice")) fail("a notice although the files are kept");
await page.context().close();

// ---- the record is kept as the desktop keeps it: at once when its holder's name is entered,
// in whichever store works, and never lost to another tab's older copy.
// A game of one step (a score of 2), quit from the pause dialog.
async function quitAGame(page) {
  await page.keyboard.press("Enter");
  await until("a level", page.level);
  await page.waitForTimeout(300);
  await page.keyboard.press("ArrowRight");
  await until("a step", page.stepped);
  await pastKeyNotice(page, () => page.keyboard.press("Enter"));
  await page.keyboard.press("F10");
  await until("the pause dialog", page.paused);
  await page.keyboard.press("Escape");
}
async function setRecord(page, name) {
  await quitAGame(page);
  await until("the record entry", page.record);
  await page.keyboard.type(name);
  await page.keyboard.press("Enter");
  await until("the title again", page.title_);
}
const holds = (page, name) => until(`the record of ${name}`, async () => (await settingsFile(page)).startsWith(name + "\r\n2\r\n"), 5000);
const fullStores = () => {
  const full = () => { throw new DOMException("full", "QuotaExceededError"); };
  Storage.prototype.setItem = full;
  IDBObjectStore.prototype.put = full;
};
const STORES = [
  { name: "a second tab, open meanwhile, reloaded", run: async (context) => {
    const [a, b] = [await context.newPage(), await context.newPage()];
    for (const p of [a, b]) { await p.goto(url); await until("the title screen", p.title_); }
    await setRecord(a, "Ann");
    await a.close();
    await b.reload();
    await until("the title after the reload", b.title_);
    return holds(b, "Ann");
  } },
  { name: "forged messages from another page of the site, and a tab open all along told of a record", run: async (context) => {
    const [a, b] = [await context.newPage(), await context.newPage()];
    for (const p of [a, b]) { await p.goto(url); await until("the title screen", p.title_); }
    const before = [await settingsFile(a), await settingsFile(b)];
    // Any page of the origin may post to the tabs: none of these is a file the game writes.
    await b.evaluate(() => {
      const forger = new BroadcastChannel("fusewalk");
      for (const m of [{}, "", "Eve\r\n2147483647", "Eve\r\n2147483647\r\n72\r\n80\r\n75\r\n77\r\n32\r\n7\r\n1", "x".repeat(12 << 20)])
        forger.postMessage(m);
      forger.close();
    });
    await a.waitForTimeout(1000);
    if ((await settingsFile(a)) !== before[0] || (await settingsFile(b)) !== before[1])
      fail("a forged message was taken: " + JSON.stringify(await settingsFile(a)));
    const shown = () => b.lit(420, 14, 619, 22);
    const old = await shown();
    await setRecord(a, "Ann");
    if (!(await until("the record on the other tab's title", async () => (await shown()) !== old, 5000))) return false;
    // The other tab's game of the same score is no new record there.
    await b.bringToFront();
    await quitAGame(b);
    // Its game over asks for a key; a record entry would have come as soon.
    let congratulated = false;
    for (const end = Date.now() + 3000; Date.now() < end;) congratulated = congratulated || await b.record();
    if (congratulated) fail("a score no better than the record was congratulated");
    await b.keyboard.press("Space");
    await until("the title after the game", b.title_);
    return holds(b, "Ann");
  } },
  { name: "a tab killed seconds after the record", run: async (context) => {
    const a = await context.newPage();
    await a.goto(url);
    await until("the title screen", a.title_);
    await setRecord(a, "Kim");
    await setHidden(a, true);
    await a.waitForTimeout(1000);
    // What a restart finds, the first page never having been told it goes away.
    const next = await context.newPage();
    await next.goto(url);
    await until("the title in a new page", next.title_);
    return holds(next, "Kim");
  } },
  { name: "IndexedDB failing, quit and play again",
    init: () => { Object.defineProperty(window, "indexedDB", { get: () => { throw new DOMException("no", "SecurityError"); } }); },
    run: async (context) => {
      const a = await context.newPage();
      await a.goto(url);
      await until("the title screen", a.title_);
      await setRecord(a, "Ida");
      await a.keyboard.press("F10");
      await until("the farewell", () => a.isVisible("#farewell"));
      await a.click("#again");
      await until("the title again", a.title_);
      return (await holds(a, "Ida")) && !(await a.isVisible("#notice"));
    } },
  { name: "localStorage throwing, reloaded",
    init: () => { Object.defineProperty(window, "localStorage", { get: () => { throw new DOMException("no", "SecurityError"); } }); },
    run: async (context) => {
      const a = await context.newPage();
      await a.goto(url);
      await until("the title screen", a.title_);
      await setRecord(a, "Lou");
      await a.reload();
      await until("the title after the reload", a.title_);
      return (await holds(a, "Lou")) && !(await a.isVisible("#notice"));
    } },
  { name: "both stores full", init: fullStores, run: async (context) => {
    const a = await context.newPage();
    await a.goto(url);
    await until("the title screen", a.title_);
    await setRecord(a, "Max");
    if (!(await until("the notice", () => a.isVisible("#notice"), 5000))) return false;
    const text = await a.textContent("#notice-text");
    if (!text.includes("will be gone")) fail("the notice says: " + text);
    await checkLayout(a, false);
    await a.click("#notice-ok");
    return !(await a.isVisible("#notice"));
  } },
];
for (const c of STORES) {
  where = "storage: " + c.name;
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  if (c.init) await context.addInitScript(c.init);
  context.on("page", equip);
  if (!(await c.run(context))) fail("the record was lost");
  await context.close();
}

// ---- runs that travel
// The sim's picture of a run's end (its `end` and `shot`), as 640 x 200 bits, and its summary.
function simEnd(run) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "fusewalk-run-"));
  fs.writeFileSync(path.join(dir, "end.sim"), "end\nshot end.pbm\n");
  let json = "";
  try {
    json = execFileSync(sim, ["--replay", run, "end.sim", "--json"], { cwd: dir, timeout: 60000,
                                                                     stdio: ["ignore", "pipe", "pipe"] }).toString();
  } catch (e) { json = String(e.stdout || ""); }
  const pbm = fs.readFileSync(path.join(dir, "end.pbm"));
  const bits = new Uint8Array(640 * 200);
  const data = pbm.subarray(pbm.length - 80 * 200);
  for (let i = 0; i < bits.length; ++i) bits[i] = 1 - ((data[i >> 3] >> (7 - (i & 7))) & 1); // 1 is black
  fs.rmSync(dir, { recursive: true, force: true });
  return { summary: JSON.parse(json.trim().split("\n").pop() || "{}"), bits };
}
const endPicture = (page) => page.evaluate(() => Module.endPicture && Array.from(Module.endPicture));
function samePicture(a, b) {
  if (!a || !b) return "no picture";
  for (let i = 0; i < 640 * 200; ++i)
    if (a[i] !== b[i]) return `pixel (${i % 640}, ${Math.floor(i / 640)}) differs`;
  return "";
}
if (sim) {
  where = "a run recorded in the page";
  page = await open({ acceptDownloads: true });
  await page.goto(url);
  await until("the title screen", page.title_);
  await setRecord(page, "Rec");
  await until("the game kept as its run", () => page.evaluate(() => !!Module.runPicture), 5000);
  const downloaded = page.waitForEvent("download");
  await page.click("#save-run");
  const download = await downloaded;
  if (download.suggestedFilename() !== "fusewalk-L1-2.fwr") fail("the file is named " + download.suggestedFilename());
  const saved = path.join(shots, "browser-run.fwr");
  await download.saveAs(saved);
  const fromSim = simEnd(saved);
  if (!fromSim.summary.verified) fail("fusewalk-sim did not verify it: " + fromSim.summary.report);
  if (fromSim.summary.score !== 2 || !fromSim.summary.record) fail("the sim saw " + JSON.stringify(fromSim.summary));
  if (fromSim.summary.ms > 20000) fail("the run holds the title before the game: " + fromSim.summary.ms + " ms");
  const differs = samePicture(await page.evaluate(() => Array.from(Module.runPicture)), fromSim.bits);
  if (differs) fail("the page's last picture and the sim's: " + differs);
  // Its link, copied (this headless browser refuses the clipboard: the link to select), and the
  // page of that link, which checks and plays it.
  await page.click("#copy-link");
  await until("the link", () => page.evaluate(() => !!Module.lastLink), 5000);
  const link = await page.evaluate(() => Module.lastLink);
  if (!/#run=1\.0-L1-2-0m[0-9]{2}\.e[A-Za-z]/.test(link)) fail("the link's label: " + link.slice(0, 80));
  if ((await page.evaluate(() => document.activeElement.id)) !== "canvas") fail("the keys did not go back to the game");
  const field = await page.evaluate(() => document.getElementById("link-field")?.value);
  if (field !== undefined && field !== link) fail("the field to select holds another link");
  await page.context().close();

  // The buttons in the middle of a level end nothing: no run yet is said so, Watch asks first.
  where = "the run buttons during a level";
  page = await open();
  await page.goto(url);
  await until("the title screen", page.title_);
  await page.keyboard.press("Enter");
  await until("a level", page.level);
  await page.click("#save-run");
  await until("word that there is no run", async () => (await page.textContent("#run-info")).includes("no run yet"), 5000);
  if ((await page.evaluate(() => document.activeElement.id)) !== "canvas") fail("the keys stayed on the button");
  await page.evaluate((bytes) => Module.onGameKept(new Uint8Array(bytes)), Array.from(fs.readFileSync(saved)));
  await page.click("#watch");
  await until("the question", async () => (await page.textContent("#run-info")).includes("ends the game under way"), 5000);
  await page.click("#run-info button:last-child"); // keep playing
  await page.waitForTimeout(300);
  if (!(await page.level()) || (await page.evaluate(() => Module.watching))) fail("the game did not go on");
  await page.keyboard.press("F10");
  await until("the pause dialog, by a key: the keys are the game's", page.paused);
  await page.context().close();

  where = "a desktop run opened from a link";
  const golden = path.resolve("tests/fuzz/corpus/replay/real-session.fwr");
  // As a chat hands it on: folded, with a full stop after it.
  const goldenLink = execFileSync(sim, ["--link", golden, url]).toString().trim().replace(/(.{70})/g, "$1%20") + ".";
  page = await open();
  await page.goto(goldenLink);
  await until("the run checked and shown", async () => (await page.textContent("#run-info")).startsWith("A replay, verified"), 20000);
  await page.screenshot({ path: path.join(shots, "browser-replay.png") });
  await checkLayout(page, false);
  await page.keyboard.press("4"); // four times its pace
  await until("the speed shown", async () => (await page.textContent("#run-info")).includes("At 4\u00d7"), 5000);
  await until("the replay to its end", async () => !!(await endPicture(page)), 60000);
  const differs2 = samePicture(await endPicture(page), simEnd(golden).bits);
  if (differs2) fail("the page's last picture of the replay and the sim's: " + differs2);
  await until("the run's end held", async () => (await page.textContent("#run-info")).startsWith("The run is over: "), 5000);
  await page.waitForTimeout(500);
  if (await page.title_()) fail("the title came before a key");
  await page.keyboard.press("x");
  await until("the title after the replay", page.title_);
  if ((await page.evaluate(() => location.hash)) !== "") fail("the link's run is left in the address");
  // A damaged link says why and plays nothing.
  await page.goto(url + "#run=" + "A".repeat(40));
  await until("the refusal", async () => (await page.textContent("#run-info")).includes("cannot be shown"), 20000);
  await until("the title", page.title_);
  await page.context().close();
  // The link the page made plays in a page of its own.
  page = await open();
  await page.goto(link);
  await until("the page's own link checked", async () => (await page.textContent("#run-info")).startsWith("A replay, verified"), 20000);
  // Every way a chat hands a link on (tests/links.txt), read as the window and the sim read it.
  where = "links as chats hand them on";
  const table = path.resolve("tests/links.txt");
  const tableLink = execFileSync(sim, ["--link", path.resolve("tests/runs/quit-record.fwr")]).toString().trim();
  const rows = linkRows(table, tableLink);
  const read = await page.evaluate(async (rows) => {
    const out = [];
    for (const row of rows) {
      const s = await check(row.arrival);
      out.push(s.verified ? "ok" : s.report);
    }
    return out;
  }, rows);
  rows.forEach((row, i) => { if (read[i] !== row.outcome) fail(`${row.name}: ${read[i]}`); });
  await page.context().close();
}

// ---- the browser's keys stay the browser's; the game's are kept from it
where = "keys";
page = await open();
await page.goto(url);
await until("the title screen", page.title_);
const kept = (key, code, modifiers) => page.evaluate(([key, code, modifiers]) => {
  const event = new KeyboardEvent("keydown", { key, code, ...modifiers, bubbles: true, cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
}, [key, code, modifiers]);
// Tab leaves the picture for the bar's controls, Esc comes back; where a menu moves with Tab
// (help), Tab is the game's.
await page.keyboard.press("Tab");
const focused = await page.evaluate(() => document.activeElement.id);
if (focused !== "palette") fail("Tab went to '" + focused + "', not the Monitor choice");
await page.keyboard.press("ArrowDown");
if ((await page.evaluate(() => palette.value)) !== "1") fail("the Monitor choice did not take the arrow key");
await page.keyboard.press("Escape");
if ((await page.evaluate(() => document.activeElement.id)) !== "canvas") fail("Esc did not go back to the picture");
await page.keyboard.press("F1");
await until("Tab kept in the help menu", () => kept("Tab", "Tab", {}), 5000);
await page.keyboard.press("Escape");
await until("the title again", page.title_);
// On the title: the game's named keys, and nothing the title does not name (F5, Tab, Alt chords).
const KEYS = [
  ["r", "KeyR", { ctrlKey: true }, false], ["l", "KeyL", { ctrlKey: true }, false],
  ["f", "KeyF", { ctrlKey: true }, false], ["+", "Equal", { ctrlKey: true, shiftKey: true }, false],
  ["-", "Minus", { ctrlKey: true }, false], ["ArrowLeft", "ArrowLeft", { altKey: true }, false],
  ["d", "KeyD", { altKey: true }, false], ["f", "KeyF", { altKey: true }, false],
  ["e", "KeyE", { altKey: true }, false], ["F5", "F5", {}, false], ["Tab", "Tab", {}, false],
  ["F12", "F12", {}, false], ["Shift", "ShiftLeft", { shiftKey: true }, false],
  ["ArrowUp", "ArrowUp", {}, true], ["F4", "F4", {}, true], [" ", "Space", {}, true],
  ["F11", "F11", {}, true], ["Enter", "Enter", { altKey: true }, true],
];
for (const [key, code, modifiers, keep] of KEYS) {
  const prevented = await kept(key, code, modifiers);
  if (prevented !== keep) fail(`${JSON.stringify(modifiers)} ${code} was ${prevented ? "" : "not "}kept from the browser`);
}
// Full screen from the page's button.
await page.click("#fullscreen");
await until("full screen", () => page.evaluate(() => !!document.fullscreenElement), 5000);
await page.context().close();

// ---- a browser without element full screen (an iPhone's): no button that cannot work, and
// word of the home screen instead.
where = "no element full screen";
page = await open({}, () => { delete Element.prototype.requestFullscreen; delete Element.prototype.webkitRequestFullscreen; });
await page.goto(url);
await until("the title screen", page.title_);
if (await page.isVisible("#fullscreen")) fail("the Full screen button is shown");
if (!(await page.isVisible("#home-hint"))) fail("no word of the home screen");
await page.keyboard.press("F11");
await page.waitForTimeout(200);
await checkLayout(page, false);
await page.context().close();

// ---- a download that stalls: the page says so within its limit, and its button tries again.
where = "a stalled download";
page = await open();
await page.clock.install();
let stall = true;
await page.route("**/fusewalk.wasm*", (route) => { if (!stall) route.continue(); });
await page.goto(url, { waitUntil: "domcontentloaded" });
await page.clock.fastForward(31000);
await until("the word that it did not load", () => page.evaluate(() =>
  getComputedStyle(document.getElementById("stopped")).display !== "none" &&
  document.getElementById("stopped-line").textContent.includes("did not load in 30 seconds")), 5000);
stall = false;
await page.clock.resume();
await page.click("#reload");
await until("the title after trying again", page.title_);
await page.context().close();

// ---- a new build behind a server that sends no Cache-Control: the next load runs the new
// game, never the old one under the new page.
where = "a new build behind a plain server";
const deployed = fs.mkdtempSync(path.join(os.tmpdir(), "fusewalk-site-"));
fs.cpSync(site, deployed, { recursive: true });
const dayAgo = new Date(Date.now() - 86400000);
for (const f of fs.readdirSync(deployed)) fs.utimesSync(path.join(deployed, f), dayAgo, dayAgo);
const plain = await serve(deployed, 0, { plain: true });
page = await open();
await page.goto(plain.url);
await until("the title from the plain server", page.title_);
await until("the page's service worker", () => page.evaluate(() =>
  navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller || true)));
await page.reload();
await until("the title again", page.title_);
// The next build: a changed game, and the page stamped with its own build.
fs.appendFileSync(path.join(deployed, "fusewalk.js"), "\nwindow.fusewalkBuild = \"second\";\n");
const pageFile = path.join(deployed, "index.html"), first = fs.readFileSync(pageFile, "utf8");
const stamp = /const BUILD = "([0-9a-f]+)"/.exec(first);
if (!stamp) fail("the page carries no build stamp");
else fs.writeFileSync(pageFile, first.split(stamp[1]).join("0123456789abcdef"));
await page.goto(plain.url); // as a player comes back, not a reload
await until("the title of the new build", page.title_);
if ((await page.evaluate(() => window.fusewalkBuild)) !== "second") fail("the new page ran the old game");
await page.context().close();
plain.server.close();
fs.rmSync(deployed, { recursive: true, force: true });

await browser.close();
server.close();
console.log(failures ? failures + " failed" : "all browser checks passed");
process.exit(failures ? 1 : 0);
