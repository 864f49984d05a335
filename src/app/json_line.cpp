/*
 * Writes JSON values as single lines and finds the first byte at which a text stops being valid
 * UTF-8.
 */
#include "app/json_line.h"

#include "platform/ui/utf8_text.h"

std::string JsonLine(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::size_t> FirstInvalidUtf8Byte(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = platform::Utf8CharLength(text.substr(i));
        // Stopping at length 0 also keeps the loop from standing still.
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}
