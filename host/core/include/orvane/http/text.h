#pragma once
// Small text rules of HTTP: header names and tokens compare without regard to
// case; hex digits appear in percent-encoding and chunk sizes.
#include <strings.h>

#include <string_view>

namespace orvane::http {

// ASCII case-insensitive equality (header names, tokens, charset names).
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The value of one hex digit (either case), or -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace orvane::http
