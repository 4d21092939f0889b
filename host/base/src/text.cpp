#include "orvane/text.h"

namespace orvane {
namespace {

// Multi-byte white space characters, UTF-8 encoded.
constexpr std::string_view kWide[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                      "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                                      "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff"};

bool asciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the white space character at the start of `s`, or 0.
std::size_t leading(std::string_view s) {
  if (s.empty()) return 0;
  if (asciiSpace(static_cast<unsigned char>(s.front()))) return 1;
  for (auto w : kWide)
    if (s.starts_with(w)) return w.size();
  return 0;
}

// Length of the white space character at the end of `s`, or 0.
std::size_t trailing(std::string_view s) {
  if (s.empty()) return 0;
  if (asciiSpace(static_cast<unsigned char>(s.back()))) return 1;
  for (auto w : kWide)
    if (s.ends_with(w)) return w.size();
  return 0;
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
  while (std::size_t n = leading(s)) s.remove_prefix(n);
  while (std::size_t n = trailing(s)) s.remove_suffix(n);
  return s;
}

}  // namespace orvane
