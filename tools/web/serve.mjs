// A static web server for the browser build, on 127.0.0.1 only.
//   node tools/web/serve.mjs SITE_DIR [PORT]      (PORT 0 picks a free one)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { Transform } from "node:stream";
import zlib from "node:zlib";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".svg": "image/svg+xml", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };

// plain: as an ordinary static server does (python3 -m http.server), no Cache-Control but the
// file's Last-Modified, which leaves the browser to guess how long to keep it. gzip: compressed
// for a browser that accepts it, as most hosting does. line: a slow line that every response
// shares, { bytesPerSecond, roundTripMs }, for the benchmark of a first visit.
export function serve(site, port = 0, { plain = false, gzip = false, line = null } = {}) {
  const root = path.resolve(site);
  let lineFreeAt = 0;
  // Each response waits a round trip, then its bytes take their turn on the one line.
  const paced = () => {
    const ready = Date.now() + line.roundTripMs;
    return new Transform({
      transform(chunk, encoding, done) {
        const start = Math.max(Date.now(), ready, lineFreeAt);
        lineFreeAt = start + chunk.length * 1000 / line.bytesPerSecond;
        setTimeout(() => done(null, chunk), lineFreeAt - Date.now());
      },
    });
  };
  // The server tells ("sent", path, bytes) of each response it has finished.
  const send = (stream, response, name) => {
    let size = 0;
    const out = line ? stream.pipe(paced()) : stream;
    out.on("data", (chunk) => { size += chunk.length; });
    out.pipe(response);
    response.on("finish", () => server.emit("sent", name, size));
  };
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
    const headers = plain
      ? { "Content-Type": type, "Last-Modified": fs.statSync(file).mtime.toUTCString() }
      : { "Content-Type": type, "Cache-Control": "no-cache" };
    if (gzip && /\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
      response.writeHead(200, { ...headers, "Content-Encoding": "gzip" });
      send(fs.createReadStream(file).pipe(zlib.createGzip({ level: 9 })), response, wanted);
      return;
    }
    response.writeHead(200, headers);
    send(fs.createReadStream(file), response, wanted);
  });
  return new Promise((resolve) =>
    server.listen(port, "127.0.0.1", () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { url } = await serve(process.argv[2] || "build-web/site", Number(process.argv[3] || 8080));
  console.log(`Fuse Walk is at ${url} (Ctrl+C stops the server)`);
}
