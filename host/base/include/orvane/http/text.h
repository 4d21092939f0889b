#pragma once
// Small text rules of HTTP: header names and tokens compare without regard to
// case; field values are framed by optional blanks; hex digits appear in
// percent-encoding and chunk sizes.
#include <strings.h>

#include <string_view>

namespace orvane::http {

// ASCII case-insensitive equality (header names, tokens, charset names).
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A field value without the blanks (space, tab) around it, nor a stray CR at
// its end.
constexpr std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The value of one hex digit (either case), or -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace orvane::http
