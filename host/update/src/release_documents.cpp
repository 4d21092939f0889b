// Release catalogue, release manifest and update plan: JSON reading and
// writing, and the checks that apply to each document.
#include <nlohmann/json.hpp>

#include <climits>

#include "orvane/text.h"
#include "platform.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

using nlohmann::json;

// nlohmann prefixes its messages with "[json.exception.xxx.nnn] ".
std::string jsonMessage(const std::exception& e) {
  // When the message starts with '[', everything up to the first "] " is stripped, so callers get
  // only the library's description.
  std::string_view msg = e.what();
  if (!msg.empty() && msg.front() == '[') {
    size_t end = msg.find("] ");
    if (end != std::string_view::npos) msg.remove_prefix(end + 2);
  }
  return std::string(msg);
}

// Returns an error text, empty on success; a missing or null field reads as an empty string
// without error.
std::string readString(const json& obj, const char* key, std::string& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) {
    out.clear();
    return {};
  }
  if (!it->is_string()) return std::string("field \"") + key + "\": expected a string, got " + it->type_name();
  out = it->get<std::string>();
  return {};
}

// Parses one JSON value; an object or null (read as an empty object).
std::string parseObject(std::string_view body, json& out) {
  try {
    out = json::parse(body.begin(), body.end());
  } catch (const json::exception& e) {
    return jsonMessage(e);
  }
  // A body that is just null decodes as an object with every field empty.
  if (out.is_null()) out = json::object();
  if (!out.is_object()) return std::string("expected a JSON object, got ") + out.type_name();
  return {};
}

// Reads an array of objects under `key` with `each` (null elements read as empty).
template <typename T, typename F>
std::string readArray(const json& obj, const char* key, std::vector<T>& out, F each) {
  // On an error, out keeps the elements read before the failing one.
  out.clear();
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_array()) return std::string("field \"") + key + "\": expected an array, got " + it->type_name();
  for (const auto& el : *it) {
    T item;
    // A null element adds a default-constructed item.
    if (!el.is_null()) {
      if (!el.is_object()) return std::string("field \"") + key + "\": expected objects, got " + el.type_name();
      if (auto err = each(el, item); !err.empty()) return err;
    }
    out.push_back(std::move(item));
  }
  return {};
}

}  // namespace

std::string decodeReleaseCatalog(std::string_view body, ReleaseCatalog& out) {
  json doc;
  if (auto err = parseObject(body, doc); !err.empty()) return err;
  // out is reset only after the body has parsed, so a parse error leaves it as it was, while a
  // field error leaves it partly filled.
  out = {};
  if (auto err = readString(doc, "schema", out.schema); !err.empty()) return err;
  return readArray(doc, "components", out.components, [](const json& el, CatalogComponent& c) {
    std::string err = readString(el, "id", c.id);
    if (err.empty()) err = readString(el, "kind", c.kind);
    if (err.empty()) err = readString(el, "version", c.version);
    return err;
  });
}

std::string decodeReleaseManifest(std::string_view body, ReleaseManifest& out) {
  json doc;
  if (auto err = parseObject(body, doc); !err.empty()) return err;
  out = {};
  if (auto err = readString(doc, "schema", out.schema); !err.empty()) return err;
  if (auto err = readString(doc, "version", out.version); !err.empty()) return err;
  return readArray(doc, "artifacts", out.artifacts, [](const json& el, ReleaseArtifact& a) {
    std::string err = readString(el, "os", a.os);
    if (err.empty()) err = readString(el, "arch", a.arch);
    if (err.empty()) err = readString(el, "filename", a.filename);
    if (err.empty()) err = readString(el, "sha256", a.sha256);
    if (err.empty()) err = readString(el, "signature", a.signature);
    return err;
  });
}

std::string decodeClientUpdatePlan(std::string_view body, ClientUpdatePlan& out) {
  json doc;
  if (auto err = parseObject(body, doc); !err.empty()) return err;
  out = {};
  // Each key is paired with the field it fills and read in this order; the first wrongly typed
  // field ends decoding.
  for (auto [key, field] : {std::pair{"artifact_path", &out.artifact_path},
                            {"target_path", &out.target_path},
                            {"temp_dir", &out.temp_dir},
                            {"version", &out.version}}) {
    if (auto err = readString(doc, key, *field); !err.empty()) return err;
  }
  auto it = doc.find("parent_pid");
  if (it != doc.end() && !it->is_null()) {
    // The JSON reader stores non-negative integers as unsigned, so 1234 takes the second branch
    // and -5 the first. An unsigned value above LLONG_MAX, a float, a string or a boolean is
    // rejected, and a missing parent_pid keeps the default from out = {}.
    if (it->is_number_integer() && !it->is_number_unsigned()) {
      out.parent_pid = it->get<long long>();
    } else if (it->is_number_unsigned() &&
               it->get<unsigned long long>() <= static_cast<unsigned long long>(LLONG_MAX)) {
      out.parent_pid = static_cast<long long>(it->get<unsigned long long>());
    } else {
      return std::string("field \"parent_pid\": expected an integer, got ") + it->dump();
    }
  }
  return {};
}

std::string encodeClientUpdatePlan(const ClientUpdatePlan& plan, std::string& out) {
  // ordered_json writes keys in insertion order, here alphabetical, and all five are always
  // written, empty strings included.
  nlohmann::ordered_json doc;
  doc["artifact_path"] = plan.artifact_path;
  doc["parent_pid"] = plan.parent_pid;
  doc["target_path"] = plan.target_path;
  doc["temp_dir"] = plan.temp_dir;
  doc["version"] = plan.version;
  try {
    out = doc.dump();  // throws on text that is not UTF-8 (a path the plan cannot carry)
  } catch (const json::exception& e) {
    return jsonMessage(e);
  }
  return {};
}

std::string findClientComponentVersion(const ReleaseCatalog& catalog, std::string& version) {
  // The schema must match exactly. Only the first component with the client id is considered, and
  // its version is trimmed before the empty check.
  if (catalog.schema != kCatalogSchema) return "Client 发布目录协议不匹配: " + catalog.schema;
  for (const auto& c : catalog.components) {
    if (c.id != kClientComponentID) continue;
    std::string trimmed(trimSpace(c.version));
    if (c.kind != "desktop" || trimmed.empty()) return "Client 发布目录组件字段非法";
    version = std::move(trimmed);
    return {};
  }
  return "Client 发布目录缺少 " + std::string(kClientComponentID);
}

std::string checkReleaseManifest(const ReleaseManifest& manifest, std::string_view version) {
  // Both comparisons are exact, without trimming.
  if (manifest.schema != kManifestSchema || manifest.version != version) return "Client 发布信息协议或版本不匹配";
  return {};
}

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A file name with no folder part: not empty, no separator of either kind,
// no drive-letter prefix, and not one of the folder names "." and "..".
bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string::npos) return false;
  // Rejects a letter followed by a colon, such as "C:setup", so the name cannot carry a drive
  // prefix.
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
    return false;
  return true;
}

}  // namespace

std::string selectClientReleaseArtifactFor(ReleaseManifest& manifest, std::string_view os, std::string_view arch,
                                           ReleaseArtifact& out) {
  // Only the first artifact for this os and arch is considered. It is trimmed and its hash
  // lowercased in place inside manifest, so a later matching entry is never reached, even when the
  // first is invalid.
  for (auto& a : manifest.artifacts) {
    if (a.os != os || a.arch != arch) continue;
    a.filename = std::string(trimSpace(a.filename));
    a.sha256 = std::string(trimSpace(a.sha256));
    a.signature = std::string(trimSpace(a.signature));
    for (char& c : a.sha256)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // After lowercasing, the hash must be exactly 64 characters from 0-9 and a-f.
    if (!isPlainFileName(a.filename) || a.sha256.size() != 64) return "Client 发布制品字段非法";
    for (char c : a.sha256)
      if (!isHexDigit(c)) return "Client 发布制品 SHA256 非法";
    out = a;
    return {};
  }
  return "Client 发布目录缺少当前平台制品: " + std::string(os) + "/" + std::string(arch);
}

std::string selectClientReleaseArtifact(ReleaseManifest& manifest, ReleaseArtifact& out) {
  return selectClientReleaseArtifactFor(manifest, platform::osName(), platform::archName(), out);
}

namespace {

// Base-10 integer with an optional sign, digits only, within 64 bits.
bool parseVersionPart(std::string_view s, long long& out) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  // A negative number may reach one past LLONG_MAX, the magnitude of LLONG_MIN. The check refuses
  // any digit that would overflow: 922337203685477580 followed by 7 gives LLONG_MAX, while
  // followed by 8 it fails, since (LLONG_MAX - 8) / 10 is 922337203685477579.
  const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + (negative ? 1 : 0);
  unsigned long long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  // Negating in unsigned and then converting yields the signed value, LLONG_MIN included.
  out = negative ? static_cast<long long>(0 - value) : static_cast<long long>(value);
  return true;
}

bool splitVersion(std::string_view v, std::string_view (&parts)[3]) {
  size_t count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= v.size(); ++i) {
    if (i == v.size() || v[i] == '.') {
      if (count == 3) return false;
      parts[count++] = v.substr(start, i - start);
      start = i + 1;
    }
  }
  return count == 3;
}

}  // namespace

std::string compareClientVersions(std::string_view a, std::string_view b, int& result) {
  std::string error = "Client 版本格式非法: " + std::string(a) + " / " + std::string(b);
  std::string_view pa[3], pb[3];
  if (!splitVersion(a, pa) || !splitVersion(b, pb)) return error;
  // Every part of both versions is read before any is compared, so that a
  // malformed version fails whatever it is compared with.
  long long x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    // The parser allows a sign, so "+1" reads as 1 and "-0" as 0, while any negative part fails.
    if (!parseVersionPart(pa[i], x[i]) || !parseVersionPart(pb[i], y[i]) || x[i] < 0 || y[i] < 0) return error;
  }
  // Parts are compared as numbers, not as text: 1.10.0 against 1.9.5 stops at 10 > 9 with result
  // 1. On an error, result is left unchanged.
  for (int i = 0; i < 3; ++i) {
    if (x[i] != y[i]) {
      result = x[i] < y[i] ? -1 : 1;
      return {};
    }
  }
  result = 0;
  return {};
}

}  // namespace orvane::update
