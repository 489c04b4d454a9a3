#pragma once
// Whether a whole text is one link: a web address, an address of any other
// scheme, a mail or telephone link, a host written from "www.", alone or as
// mail and Markdown write a single link (<...>, [label](address)).
#include <string_view>

namespace fenx {

// Called with a trimmed text.
bool is_link_text(std::string_view trimmed);

}  // namespace fenx
