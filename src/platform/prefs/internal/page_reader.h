#pragma once

// Internal to the preference store: the rows of a store file read from its pages directly,
// for a file SQLite refuses to open (cut short, a damaged header of a page it needs first).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// One value of a row as its record holds it.
struct PageValue {
    enum class Type { Null, Integer, Real, Text, Blob } type = Type::Null;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  ///< text or blob
};

/// A row of the store's table found in the file's pages.
struct PageRow {
    int64_t rowid = 0;
    std::string key;
    PageValue kind, value;
};

/// Every row of the table "prefs" that the file's whole pages still hold: the table's b-tree
/// is walked from its root as the schema on page 1 names it, skipping pages that are missing
/// or do not read; without a readable schema every table page of the file is looked at. A key
/// found twice keeps its newest row (the larger rowid: a replaced row is written anew).
std::vector<PageRow> ReadRowsFromPages(const std::string& bytes);

}  // namespace platform
