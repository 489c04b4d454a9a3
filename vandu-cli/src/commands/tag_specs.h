#pragma once
// The tag-change words of `tag`: "+x", "#x" and "x" add x; "-x" (given after
// "--" on the command line) removes x. Leading "+" then "#" characters are
// dropped from an addition, one "-" then leading "#" from a removal.
#include <string>
#include <vector>

namespace vandu {

// The current user tags without every removed tag, then the additions in
// word order, with empty tags and repeats dropped. Comparisons are exact.
std::vector<std::string> apply_tag_specs(const std::vector<std::string>& current,
                                         const std::vector<std::string>& specs);

}  // namespace vandu
