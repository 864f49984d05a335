#pragma once

#include <cstddef>
#include <fstream>
#include <istream>
#include <string>

/// Opens a file of JSON-lines commands for reading. Returns why it cannot be read (it does not
/// exist, is a directory, is not readable), or an empty string when `file` is open.
std::string OpenScript(const std::string& path, std::ifstream& file);

/// Whether a line holds nothing but spaces, tabs and a carriage return: scripts may have empty
/// lines, which are not commands.
bool IsBlankLine(const std::string& line);

/// The longest command line: a stored text may reach 256 KiB, written with JSON escapes.
inline constexpr std::size_t kMaxCommandLineBytes = 2 * 1024 * 1024;

enum class LineRead { Line, TooLong, End };

/// Reads the next line into `line` without ever holding more than `limit` bytes of it: a
/// longer line is skipped to its end and reported as TooLong (`line` then holds nothing).
LineRead ReadCommandLine(std::istream& in, std::string& line,
                         std::size_t limit = kMaxCommandLineBytes);

/// The answer to a line longer than kMaxCommandLineBytes.
std::string TooLongLineError();
