// Version comparison: never crashes, and is a consistent order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input up to the first newline is a, and the rest is b; without a newline b is empty.
  size_t cut = input.find('\n');
  std::string_view a = input.substr(0, cut);
  std::string_view b = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  // 9 lies outside -1..1, so a successful compare that leaves its result unset fails the range
  // check.
  int ab = 9, ba = 9, aa = 9;
  bool okAB = orvane::update::compareClientVersions(a, b, ab).empty();
  bool okBA = orvane::update::compareClientVersions(b, a, ba).empty();
  bool okAA = orvane::update::compareClientVersions(a, a, aa).empty();
  // Either both orders are accepted or neither. Accepted ones give opposite signs within -1..1,
  // and a compares equal to itself.
  if (okAB != okBA) __builtin_trap();
  if (okAB && (ab != -ba || ab < -1 || ab > 1)) __builtin_trap();
  if (okAB && (!okAA || aa != 0)) __builtin_trap();
  return 0;
}
