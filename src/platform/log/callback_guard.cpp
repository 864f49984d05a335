#include "platform/log/callback_guard.h"

#include <string>

#include "platform/log/log.h"

namespace platform {

void LogEscapedException(std::string_view where, std::exception_ptr error) noexcept {
    std::string message = "an exception of unknown type";
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    try {
        Log::Error("Uncaught exception in " + std::string(where) + ": " + message +
                   "; carrying on");
    } catch (...) {
        // nothing is left to tell it with (out of memory): the game still carries on
    }
}

}  // namespace platform
