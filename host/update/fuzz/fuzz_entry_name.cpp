// Archive entry-name cleaning: an accepted name always stays below the
// staging folder and is already clean.
#include <cstddef>
#include <cstdint>
#include <string>

#include "update_internal.h"

// Any name the cleaner accepts must be non-empty, relative, free of backslashes and trailing
// slashes, and split into segments that are neither empty, "." nor "..". A rejected name is not a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  auto cleaned = orvane::update::cleanArchiveEntryName(name);
  if (!cleaned) return 0;
  const std::string& c = *cleaned;
  if (c.empty() || c.front() == '/' || c.back() == '/' || c.find('\\') != std::string::npos) __builtin_trap();
  size_t start = 0;
  for (;;) {
    size_t end = c.find('/', start);
    std::string_view el = std::string_view(c).substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (el.empty() || el == "." || el == "..") __builtin_trap();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Cleaning must be idempotent: an accepted result comes back unchanged.
  auto again = orvane::update::cleanArchiveEntryName(c);
  if (!again || *again != c) __builtin_trap();
  return 0;
}
