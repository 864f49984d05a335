#pragma once

#include <fstream>
#include <string>

/// Opens a file of JSON-lines commands for reading. Returns why it cannot be read (it does not
/// exist, is a directory, is not readable), or an empty string when `file` is open.
std::string OpenScript(const std::string& path, std::ifstream& file);

/// Whether a line holds nothing but spaces, tabs and a carriage return: scripts may have empty
/// lines, which are not commands.
bool IsBlankLine(const std::string& line);
