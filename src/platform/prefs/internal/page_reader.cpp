/*
 * Recovers the rows of the prefs table from the raw bytes of an SQLite file, without calling
 * SQLite. Geometry settles the page size, then Walk goes down through b-tree pages; for a leaf
 * cell, Payload joins its bytes and Record splits them into values, which go to a callback.
 * ReadRowsFromPages walks twice: first the schema from page 1, to learn the table's root, then the
 * table itself, or page after page when no root was found. Damage costs only the piece it hits: a
 * page, cell or record that does not read is dropped and the walk goes on.
 */
#include "platform/prefs/internal/page_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>

namespace platform {
namespace {

// The parts of SQLite's file format read here: the header's page size, table b-tree pages
// (interior 5, leaf 13), their cells, overflow chains and records.
constexpr uint8_t kTableInterior = 5;
constexpr uint8_t kTableLeaf = 13;
// Page 1 begins with this header, so its b-tree header sits at byte 100, while its cell offsets
// still count from the start of the page.
constexpr size_t kFileHeader = 100;
// A payload's size is taken from the file, so a damaged one could claim nearly any length; above
// this the cell is dropped before anything is allocated.
constexpr size_t kMaxPayload = 64 * 1024 * 1024;
constexpr int kMaxDepth = 32;

uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// SQLite's variable-length integer at p; the bytes it took, 0 when it runs past end.
size_t Varint(const uint8_t* p, const uint8_t* end, uint64_t& v) {
    v = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        // The ninth byte gives all eight of its bits: 8 * 7 + 8 = 64. Shorter forms end at the
        // first byte without the high bit: 0x81 0x00 reads as 1 << 7 | 0 = 128 and takes 2 bytes.
        if (i == 8) {
            v = (v << 8) | p[i];
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) return i + 1;
    }
    return 0;
}

// Only a view of the caller's bytes, which must outlive it and every page taken from it.
struct File {
    std::string_view bytes;
    size_t pageSize = 4096;
    size_t usable = 4096;

    // Rounds down, so a tail cut short is not a page: 10000 bytes at 4096 a page give 2.
    size_t Pages() const { return bytes.size() / pageSize; }
    /// Page n (from 1) when the file holds it whole; empty otherwise.
    std::string_view Page(uint32_t n) const {
        if (n == 0 || n > Pages()) return {};
        return bytes.substr(size_t(n - 1) * pageSize, pageSize);
    }
};

File Geometry(std::string_view bytes) {
    File f{bytes};
    if (bytes.size() < kFileHeader ||
        bytes.compare(0, 16, std::string_view("SQLite format 3\0", 16)) != 0)
        return f;  // the store's own page size is the best guess left
    const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t size = U16(h + 16);
    // The field has 16 bits and cannot hold 65536, which the format stores as 1.
    if (size == 1) size = 65536;
    const size_t reserved = h[20];
    // The size must be a power of two. The floor of 480 usable bytes also keeps the subtractions
    // in Payload above zero: at 480, most is 445 and least is 35.
    if (size >= 512 && size <= 65536 && (size & (size - 1)) == 0 && size - reserved >= 480) {
        f.pageSize = size;
        f.usable = size - reserved;
    }
    return f;
}

// The whole payload of a table leaf cell, following its overflow pages; nothing when a part
// of it is missing.
std::optional<std::string> Payload(const File& f, std::string_view page, size_t offset,
                                   int64_t& rowid) {
    const auto* base = reinterpret_cast<const uint8_t*>(page.data());
    const uint8_t* end = base + page.size();
    const uint8_t* p = base + offset;
    uint64_t size = 0, id = 0;
    size_t n = Varint(p, end, size);
    if (n == 0 || size > kMaxPayload) return std::nullopt;
    p += n;
    if ((n = Varint(p, end, id)) == 0) return std::nullopt;
    p += n;
    rowid = static_cast<int64_t>(id);
    // How much of the payload lies in the leaf itself, by the format's own rule. With u = 4096,
    // most is 4061 and least is 489. A size of 5000 gives k = 489 + 4511 % 4092 = 908, leaving
    // 4092 bytes, exactly one overflow page. A size of 4062 gives k = 4062, above most, so only
    // 489 bytes stay local.
    const size_t u = f.usable, most = u - 35;
    size_t local = size;
    if (size > most) {
        const size_t least = (u - 12) * 32 / 255 - 23;
        const size_t k = least + (size - least) % (u - 4);
        local = k <= most ? k : least;
    }
    if (p + local > end) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(p), local);
    if (local == size) return out;
    if (p + local + 4 > end) return std::nullopt;
    uint32_t next = U32(p + local);
    // Page numbers already followed: a damaged chain that loops back would otherwise repeat its
    // bytes into the payload.
    std::set<uint32_t> seen;
    while (out.size() < size) {
        const std::string_view overflow = f.Page(next);
        // A next page of 0 ends a chain, and Page gives nothing for it, so a chain that ends too
        // early fails here as a missing page does. A partial payload is never returned.
        if (overflow.empty() || !seen.insert(next).second) return std::nullopt;
        const auto* o = reinterpret_cast<const uint8_t*>(overflow.data());
        // An overflow page starts with the 4-byte number of the next one; the content follows, and
        // the last page may be only partly used.
        out.append(overflow.data() + 4, std::min<size_t>(size - out.size(), u - 4));
        next = U32(o);
    }
    return out;
}

// The values of a record; nothing when it does not read as one.
std::optional<std::vector<PageValue>> Record(std::string_view payload) {
    const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
    const uint8_t* end = p + payload.size();
    uint64_t headerSize = 0;
    const size_t n = Varint(p, end, headerSize);
    // The header size counts its own varint, so a value below n cannot be right.
    if (n == 0 || headerSize < n || headerSize > payload.size()) return std::nullopt;
    const uint8_t* type = p + n;
    const uint8_t* typesEnd = p + headerSize;
    const uint8_t* body = typesEnd;
    std::vector<PageValue> values;
    while (type < typesEnd) {
        uint64_t t = 0;
        const size_t used = Varint(type, typesEnd, t);
        if (used == 0) return std::nullopt;
        type += used;
        PageValue v;
        size_t length = 0;
        // Indexed by serial type: type 5 takes 6 bytes and type 6 takes 8, so the length is not
        // simply the type.
        static constexpr size_t kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
        if (t >= 1 && t <= 6) {
            v.type = PageValue::Type::Integer;
            length = kIntBytes[t];
        } else if (t == 7) {
            v.type = PageValue::Type::Real;
            length = 8;
        } else if (t == 8 || t == 9) {
            // The values 0 and 1 are held in the type itself and take no bytes of the body; length
            // stays 0, which keeps the integer decoding below from overwriting them.
            v.type = PageValue::Type::Integer;
            v.integer = int64_t(t - 8);
        } else if (t >= 12) {
            // Odd types are text and even ones blobs: 19 is a text of (19 - 13) / 2 = 3 bytes, 18
            // a blob of 3.
            v.type = t % 2 ? PageValue::Type::Text : PageValue::Type::Blob;
            length = size_t((t - (t % 2 ? 13 : 12)) / 2);
        } else if (t != 0) {
            return std::nullopt;  // 10 and 11 are reserved
        }
        if (length > size_t(end - body)) return std::nullopt;
        if (v.type == PageValue::Type::Integer && length > 0) {
            // Starting from all ones keeps a short negative number negative: the single byte 0xFE
            // becomes -2, not 254.
            uint64_t bits = body[0] & 0x80 ? ~uint64_t(0) : 0;  // sign-extended
            for (size_t i = 0; i < length; ++i) bits = (bits << 8) | body[i];
            v.integer = static_cast<int64_t>(bits);
        } else if (v.type == PageValue::Type::Real) {
            uint64_t bits = 0;
            for (size_t i = 0; i < 8; ++i) bits = (bits << 8) | body[i];
            std::memcpy(&v.real, &bits, sizeof v.real);
        } else if (v.type == PageValue::Type::Text || v.type == PageValue::Type::Blob) {
            v.bytes.assign(reinterpret_cast<const char*>(body), length);
        }
        body += length;
        values.push_back(std::move(v));
    }
    return values;
}

using Take = std::function<void(int64_t, std::vector<PageValue>&)>;

// Every record of the table b-tree under page, as far as its pages read.
void Walk(const File& f, uint32_t number, std::set<uint32_t>& visited, const Take& take, int depth,
          bool leavesOnly = false) {
    // A page is entered once per visited set, so child pointers that form a loop or share a page
    // end here; the depth limit bounds the recursion on a long false chain.
    if (depth > kMaxDepth || !visited.insert(number).second) return;
    const std::string_view page = f.Page(number);
    if (page.empty()) return;
    const auto* b = reinterpret_cast<const uint8_t*>(page.data());
    const size_t h = number == 1 ? kFileHeader : 0;
    // Twelve bytes is the longer, interior header; checking for it up front covers the read of the
    // right-most child at h + 8.
    if (h + 12 > page.size()) return;
    const uint8_t type = b[h];
    if (type != kTableLeaf && (type != kTableInterior || leavesOnly)) return;
    const size_t header = type == kTableInterior ? 12 : 8;
    const uint32_t cells = U16(b + h + 3);
    if (h + header + 2 * size_t(cells) > page.size()) return;
    for (uint32_t i = 0; i < cells; ++i) {
        const size_t offset = U16(b + h + header + 2 * i);
        if (offset < h + header || offset >= page.size()) continue;
        if (type == kTableInterior) {
            // An interior cell opens with its left child's page number; the key after it is not
            // needed to visit everything.
            if (offset + 4 <= page.size()) Walk(f, U32(b + offset), visited, take, depth + 1);
            continue;
        }
        int64_t rowid = 0;
        const std::optional<std::string> payload = Payload(f, page, offset, rowid);
        if (!payload) continue;
        if (std::optional<std::vector<PageValue>> record = Record(*payload)) take(rowid, *record);
    }
    // The right-most child is in the page header, not among the cells. Taken last, it keeps the
    // rows of a sound tree in rowid order.
    if (type == kTableInterior) Walk(f, U32(b + h + 8), visited, take, depth + 1);
}

bool IsText(const PageValue& v, std::string_view text = {}) {
    return v.type == PageValue::Type::Text && (text.empty() || v.bytes == text);
}

}  // namespace

std::vector<PageRow> ReadRowsFromPages(const std::string& bytes) {
    const File f = Geometry(bytes);
    uint32_t root = 0;
    std::set<uint32_t> visited;
    Walk(
        f, 1, visited,
        [&](int64_t, std::vector<PageValue>& schema) {
            // A schema row has five columns: type, name, table name, root page and SQL. Page 1 is
            // the schema's own root, so a table's root must be above it.
            if (schema.size() == 5 && IsText(schema[0], "table") && IsText(schema[1], "prefs") &&
                schema[3].type == PageValue::Type::Integer && schema[3].integer > 1 &&
                schema[3].integer <= UINT32_MAX)
                root = static_cast<uint32_t>(schema[3].integer);
        },
        0);

    std::map<std::string, PageRow> newest;
    const bool schemaRead = root != 0;
    const Take keep = [&](int64_t rowid, std::vector<PageValue>& row) {
        if (row.size() != 3 || !IsText(row[0]) || !IsText(row[1])) return;
        // without the schema, any leaf of the file may be looked at: only rows of our kinds
        if (!schemaRead && row[1].bytes != "int" && row[1].bytes != "text") return;
        PageRow& slot = newest[row[0].bytes];
        // A slot just made has no key yet and takes the row; otherwise the larger rowid stays,
        // whatever order the pages are read in.
        if (!slot.key.empty() && slot.rowid > rowid) return;
        slot = {rowid, row[0].bytes, std::move(row[1]), std::move(row[2])};
    };
    // The schema walk has marked its pages; left in the set, they would be skipped by the second
    // walk.
    visited.clear();
    if (schemaRead) {
        Walk(f, root, visited, keep, 0);
    } else {
        // Each page is tried as a leaf by itself, so rows are found even when the interior pages
        // leading to them are lost.
        for (uint32_t n = 2; n <= f.Pages(); ++n) Walk(f, n, visited, keep, 0, true);
    }
    std::vector<PageRow> rows;
    for (auto& [key, row] : newest) rows.push_back(std::move(row));
    // The map is in key order; callers get the rows by rowid instead.
    std::sort(rows.begin(), rows.end(),
              [](const PageRow& a, const PageRow& b) { return a.rowid < b.rowid; });
    return rows;
}

}  // namespace platform
