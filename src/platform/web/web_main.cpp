// The game in a browser: the settings file in the browser's storage, the entry with the web
// backend behind it, and the farewell on the page.
#include "records/settings.h"
#include "shell/main.h"
#include "web_backend.h"

#include <emscripten.h>

#include <unistd.h>

namespace {

EM_JS(void, showFarewell, (), {
    if (Module.onFarewell) Module.onFarewell();
});

} // namespace

int main() {
    if (chdir(pc::web::DATA_DIR) != 0) return 1;
    pc::web::install();
    const int status = gameMain();
    showFarewell();
    return status;
}

extern "C" {

// The page is going away, which a desktop game sees as its window closing: the settings are
// saved, and as the browser's storage may not finish in time, the page also keeps the file's
// bytes where it can write them at once (it puts them back on the next start).
EMSCRIPTEN_KEEPALIVE void web_pagehide() {
    saveSettings();
}

} // extern "C"
