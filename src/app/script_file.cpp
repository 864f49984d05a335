/*
 * Opens a file of script commands and recognises the lines in it that carry none.
 */
#include "app/script_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string OpenScript(const std::string& path, std::ifstream& file) {
    std::error_code ec;
    // Opening a directory for reading can succeed on Linux, so it is caught before the open.
    if (std::filesystem::is_directory(path, ec)) return "script " + path + " is a directory";
    file.open(path);
    if (!file) return "cannot read script " + path + ": " + std::strerror(errno);
    return "";
}

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}
