/*
 * Keeps the current device and a quit flag that stays set, so each checkQuit throws until
 * resetQuit.
 */
#include "platform/seam/backend.h"

#include "platform/seam/tap.h"

namespace pc {
namespace {

Backend* current = nullptr;
bool quitPending = false;

} // namespace

void setBackend(Backend* b) {
    current = b;
}
// Needs setBackend first: current starts null.
Backend& backend() {
    return *current;
}

void requestQuit() {
    // Repeated requests reach the tap once.
    if (!quitPending) tap().quitAsked();
    quitPending = true;
}
bool quitRequested() {
    return quitPending;
}
void checkQuit() {
    if (quitPending) throw QuitRequest{};
}
void resetQuit() {
    quitPending = false;
}

} // namespace pc
