#pragma once

// Internal to the window.

namespace platform {

/// In the sanitizer build, pins every shared library loaded so far (EGL, the GL driver and
/// what it pulled in) so that closing the window cannot unload it. LeakSanitizer checks at
/// exit: a driver still loaded keeps pointing at the memory it holds, and what it really
/// leaks keeps a library name that a suppression can match. Elsewhere this does nothing.
void KeepLibrariesLoaded();

}  // namespace platform
