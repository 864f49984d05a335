#include "platform/window/internal/keep_libraries_loaded.h"

#ifdef CUBE_KEEP_LIBRARIES_LOADED
#include <dlfcn.h>
#include <link.h>
#endif

namespace platform {

#ifdef CUBE_KEEP_LIBRARIES_LOADED

void KeepLibrariesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // RTLD_NOLOAD finds the loaded library without loading anything; RTLD_NODELETE
            // then keeps it until the process ends, whoever dlcloses it. The handle is
            // deliberately never closed.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

#else

void KeepLibrariesLoaded() {}

#endif

}  // namespace platform
