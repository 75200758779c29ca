// A static web server for the browser build, on 127.0.0.1 only.
//   node tools/web/serve.mjs SITE_DIR [PORT]      (PORT 0 picks a free one)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".svg": "image/svg+xml", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };

// plain: as an ordinary static server does (python3 -m http.server), no Cache-Control but the
// file's Last-Modified, which leaves the browser to guess how long to keep it.
export function serve(site, port = 0, { plain = false } = {}) {
  const root = path.resolve(site);
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    let file = path.join(root, wanted);
    if (wanted.endsWith("/")) file = path.join(file, "index.html");
    // Nothing outside the folder, whatever the path says.
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const type = TYPES[path.extname(file)] || "application/octet-stream";
    response.writeHead(200, plain
      ? { "Content-Type": type, "Last-Modified": fs.statSync(file).mtime.toUTCString() }
      : { "Content-Type": type, "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) =>
    server.listen(port, "127.0.0.1", () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { url } = await serve(process.argv[2] || "build-web/site", Number(process.argv[3] || 8080));
  console.log(`Fuse Walk is at ${url} (Ctrl+C stops the server)`);
}
