#pragma once
// Bound-method dispatch shared by every shell: the page calls
// window.orvaneHost.App.<Method>(...args) and the shell hands the call here.
#include <string>

#include <nlohmann/json.hpp>

namespace orvane {

struct BridgeResult {
  bool ok = true;
  nlohmann::json value;  // the result when ok (null for "no value")
  std::string error;     // the error text when !ok; rejects the page's promise
};

class BridgeTarget {
 public:
  virtual ~BridgeTarget() = default;
  // method: e.g. "GetServerBaseURI"; args: a JSON array. Unknown methods and
  // wrongly typed arguments give an error result, never an exception.
  virtual BridgeResult call(const std::string& method, const nlohmann::json& args) = 0;
};

}  // namespace orvane
