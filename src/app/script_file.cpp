/*
 * Opens a script of commands and reads it line by line, holding no more than a set number of
 * bytes. Blank lines come back as lines, for the caller to test with IsBlankLine.
 */
#include "app/script_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

std::string OpenScript(const std::string& path, std::ifstream& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "script " + path + " is a directory";
    file.open(path);
    if (!file) return "cannot read script " + path + ": " + std::strerror(errno);
    return "";
}

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

LineRead ReadCommandLine(std::istream& in, std::string& line, std::size_t limit) {
    line.clear();
    bool any = false, tooLong = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') break;
        // The newline is tested first, so with a limit of 3 "abc" still fits and "abcd" is too
        // long.
        if (line.size() >= limit) {
            tooLong = true;
            line.clear();
            line.shrink_to_fit();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (tooLong) return LineRead::TooLong;
    // A newline alone counts as a line, and so does last text without one.
    return any ? LineRead::Line : LineRead::End;
}

std::string TooLongLineError() {
    return "the line is longer than " + std::to_string(kMaxCommandLineBytes) +
           " bytes; it is skipped";
}
