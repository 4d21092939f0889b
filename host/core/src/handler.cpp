/*
 * Finds a header by case-insensitive name and returns a pointer to the first match's value, or
 * nullptr when none matches.
 */
#include "orvane/http/handler.h"

#include "orvane/http/text.h"

namespace orvane::http {

const std::string* findHeader(const Headers& headers, const std::string& name) {
  for (const auto& h : headers) {
    if (equalsIgnoreCase(h.name, name)) {
      return &h.value;
    }
  }
  return nullptr;
}

}  // namespace orvane::http
