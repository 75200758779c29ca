// Screenshots of the framebuffer.
#pragma once

// Writes the screen as a black-and-white PNG, or as a PBM (P4) when the name ends in .pbm.
bool writeScreenshot(const char* path);
