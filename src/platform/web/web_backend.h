// The browser backend: the picture in a canvas, keys from the page, the speaker through Web
// Audio, the clock from performance.now(), and waits that yield to the browser (ASYNCIFY).
#pragma once

namespace pc::web {

// Make the web backend current; the canvas is drawn on from initgraph.
void install();
// The settings file's directory in the browser's storage, loaded before main runs.
constexpr const char* DATA_DIR = "/data";
// Waits until the browser's storage holds what the file system holds.
void syncFiles();

} // namespace pc::web
