#pragma once
// Internal: the search patterns of the directory search.
#include <string_view>

namespace win::detail {

bool HasWildcards(std::string_view pattern);

// Matches name against pattern without regard to case: "*" any run, "?" one character. As on
// the original platform a trailing ".*" also matches a name without a dot ("*.*" matches
// every name) and a trailing "." matches only names without a dot.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace win::detail
