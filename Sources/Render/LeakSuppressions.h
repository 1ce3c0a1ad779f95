#pragma once

// fontconfig keeps its font caches for the life of the process and frees them nowhere we can reach
// (FcFini while Pango holds fonts is unsafe), and the D-Bus connection SDL opens on X11 is never shut
// down, so LeakSanitizer would report both at every exit. A program or test that draws text or opens
// a window includes this header in exactly one of its files.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
