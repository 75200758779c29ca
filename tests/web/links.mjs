// The rows of tests/links.txt, each link made to arrive as its row says (tests/links.h does the
// same for the window and the sim): for the page's reader of links.
import fs from "node:fs";

const unescape = (s) => s.replace(/\\(.)/g, (_, c) => ({ s: " ", t: "\t", n: "\n", r: "\r" })[c] ?? c);

function arrive(way, link) {
  const hash = link.indexOf("#"), dot = link.lastIndexOf(".");
  const page = link.slice(0, hash), data = link.slice(dot + 1);
  const space = way.indexOf(" ");
  const op = space < 0 ? way : way.slice(0, space);
  const arg = space < 0 ? "" : unescape(way.slice(space + 1));
  switch (op) {
    case "suffix": return link + arg;
    case "prefix": return arg + link;
    case "every": {
      const n = parseInt(arg, 10), text = arg.slice(arg.indexOf(" ") + 1);
      let out = "";
      for (let i = 0; i < link.length; i += n) out += (i ? text : "") + link.slice(i, i + n);
      return out;
    }
    case "padded": return link + "=".repeat((4 - data.length % 4) % 4);
    case "standard": return link.slice(0, dot + 1) + data.replace(/-/g, "+").replace(/_/g, "/");
    case "escaped-mark": return page + "#run%3D" + link.slice(hash + 5);
    case "escaped-fragment":
      return page + "#" + [...link.slice(hash + 1)].map((c) => "%" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0")).join("");
    case "fragment": return link.slice(hash + 1);
    case "unlabelled": return page + "#run=" + data;
    case "lone-digit": {
      let keep = data.length - 1;
      while (keep % 4 !== 1) --keep;
      return link.slice(0, dot + 1 + keep);
    }
    case "cut": return link.slice(0, link.length - 4 * parseInt(arg, 10));
    case "damage": return link.slice(0, dot + 1) + arg + link.slice(dot + 2);
    case "text": return arg;
    default: return link; // as-is
  }
}

// Every row of the table, each arriving from the good link.
export function linkRows(table, link) {
  return fs.readFileSync(table, "utf8").split("\n").filter((l) => l && !l.startsWith("#"))
    .map((line) => line.split(" | ").map((part) => part.trim()))
    .filter((parts) => parts.length === 3)
    .map(([name, way, outcome]) => ({ name, arrival: arrive(way, link), outcome }));
}
