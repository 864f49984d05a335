/*
 * Splits a request target into decoded tree segments and query options. ParseTreePath sorts
 * targets into three outcomes: not a .json path, a .json path that is refused with a reason, or a
 * usable path. The query is looked at once the path itself has passed, so a path problem is
 * reported first.
 */
#include "tree_path.h"

#include "text_rules.h"

namespace server {

std::string_view PathOnly(std::string_view target) {
    return target.substr(0, target.find_first_of("?#"));
}

namespace {

// Returns the first problem found, or nothing. Empty pairs between two ampersands are skipped, and
// a repeated shallow takes the last value.
std::optional<std::string> ApplyQuery(std::string_view query, TreePath& path) {
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        if (name == "shallow") {
            if (value != "true" && value != "false") return "shallow must be true or false";
            path.shallow = value == "true";
        } else if (name == "print" || name == "format") {
            // Accepted and ignored: replies are always compact JSON.
        } else {
            return "unknown query parameter";
        }
    }
    return std::nullopt;
}

}  // namespace

TreePathResult ParseTreePath(std::string_view target) {
    const size_t q = target.find('?');
    std::string_view path = target.substr(0, q);
    const std::string_view query =
        q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
    constexpr std::string_view kSuffix = ".json";
    if (path.size() < kSuffix.size() || path.substr(path.size() - kSuffix.size()) != kSuffix ||
        path.empty() || path.front() != '/')
        return NotTreePath{};
    path.remove_suffix(kSuffix.size());

    TreePath result;
    size_t start = 1;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view raw = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty segments are dropped: /a//b.json gives a and b, and /.json gives none, the root.
        if (!raw.empty()) {
            auto key = PercentDecode(raw);
            if (!key) return BadTreePath{"broken percent escape in the path"};
            // The path was split before decoding, so %2F ends up inside a key and is refused here
            // instead of acting as a separator.
            if (auto problem = KeyProblem(*key)) return BadTreePath{"invalid path: " + *problem};
            result.segments.push_back(std::move(*key));
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (auto problem = ApplyQuery(query, result)) return BadTreePath{*problem};
    return result;
}

}  // namespace server
