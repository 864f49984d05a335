// Force-included into every game source (src/core ... src/app, their tests, bench/).
//
// The game reads the platform only through src/platform. The engine's libraries link
// PRIVATE to their facilities, so include paths such as /usr/include/SDL2 and
// /usr/include/bullet never reach the game; but several headers sit in /usr/include itself
// (sqlite3.h, epoxy/, tweeny/, curl/, SDL2/SDL.h, bullet/...), where every compiler sees them.
// Poisoning one name that each of those headers declares turns including it into a compile
// error: `attempt to use poisoned "sqlite3_open_v2"`, with the offending #include named in
// the "In file included from" lines above it. scripts/check-engine-wall (run by CTest) lists
// every such include, and platform-internal headers too.

#pragma once

// SDL, SDL_ttf, SDL_mixer: every SDL header declares through SDL_stdinc.h.
#pragma GCC poison SDL_malloc SDL_Init TTF_Init Mix_OpenAudio
// OpenGL through epoxy, or the system's GL, GLES and EGL headers.
#pragma GCC poison epoxy_glGetString glGetString eglGetDisplay
// Bullet: every header reaches LinearMath/btScalar.h.
#pragma GCC poison btScalar btVector3
// SQLite.
#pragma GCC poison sqlite3_open_v2 sqlite3_initialize
// tweeny.
#pragma GCC poison tweeny
// libcurl.
#pragma GCC poison curl_easy_init curl_global_init
// fontconfig and stb.
#pragma GCC poison FcInit stbi_load stbi_write_png
// fribidi.
#pragma GCC poison fribidi_log2vis
// libnotify, GLib's D-Bus and libdbus (the desktop's notifications).
#pragma GCC poison notify_init g_bus_get_sync dbus_bus_get
