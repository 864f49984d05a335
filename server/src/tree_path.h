#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

/// A request for a node of the JSON tree: "/UsersV2/abc/score.json?shallow=true".
struct TreePath {
    std::vector<std::string> segments;  ///< decoded keys from the root; empty for the root
    bool shallow = false;
};

/// A target that is not a tree request at all (no ".json" ending).
struct NotTreePath {};

/// A tree request whose path or query is malformed; the text says why.
struct BadTreePath {
    std::string problem;
};

using TreePathResult = std::variant<TreePath, NotTreePath, BadTreePath>;

/// Splits a request target into the decoded keys of a tree path and its query options.
/// Every key must pass the tree's key rules. Empty segments ("a//b") are skipped.
TreePathResult ParseTreePath(std::string_view target);

/// The path part of a target, without its query string (what the access log shows).
std::string_view PathOnly(std::string_view target);

}  // namespace server
