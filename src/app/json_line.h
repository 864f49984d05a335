#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

/// One answer of the protocol as one line of JSON text. It never throws: bytes that are not
/// UTF-8 (an echoed bad command, a damaged label) come out as U+FFFD.
std::string JsonLine(const nlohmann::json& value);

/// Where the first byte that does not belong to well-formed UTF-8 sits; empty when all do.
std::optional<std::size_t> FirstInvalidUtf8Byte(std::string_view text);
