#pragma once
// White space as people type it: trimming of texts a user or a document gives
// (server addresses, versions, file names, folders).
#include <string_view>

namespace orvane {

// `s` without white space at either end: ASCII blanks and line breaks, and
// the Unicode ones in UTF-8 (no-break space, the wide spaces U+2000..U+200A,
// line and paragraph separators, ideographic space, U+0085, U+FEFF, ...),
// the union of what a web page's String.prototype.trim and Unicode's
// White_Space property remove.
std::string_view trimSpace(std::string_view s);

}  // namespace orvane
