#include "orvane/http/handler.h"

#include <strings.h>

namespace orvane::http {

const std::string* findHeader(const Headers& headers, const std::string& name) {
  for (const auto& h : headers) {
    if (h.name.size() == name.size() && strncasecmp(h.name.c_str(), name.c_str(), name.size()) == 0) {
      return &h.value;
    }
  }
  return nullptr;
}

}  // namespace orvane::http
