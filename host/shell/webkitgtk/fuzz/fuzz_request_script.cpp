// Keys and upload addresses into the console's request script: each value
// stays one string literal on its own line (no text breaks out of it into the
// script), and reads back as the value given when the value is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "request_script.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The literal after a line's `const <name> = ` up to ";\n".
std::string literalOf(const std::string& script, const std::string& name) {
  std::string head = "\nconst " + name + " = ";  // at a line's start, never inside a literal
  auto at = script.find(head);
  check(at != std::string::npos);
  auto start = at + head.size();
  auto end = script.find(";\n", start);
  check(end != std::string::npos);
  return script.substr(start, end - start);
}

bool validUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump();  // strict: throws on invalid UTF-8
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto cut = input.find('\n');
  std::string key(input.substr(0, cut));
  std::string origin(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
  std::string script = orvane::shell::consoleRequestScript(key, origin);

  for (const auto& [name, value] :
       {std::pair{std::string("orvaneRequestKey"), key}, std::pair{std::string("orvaneUploadOrigin"), origin}}) {
    std::string literal = literalOf(script, name);
    check(literal.find('\n') == std::string::npos && literal.find('\r') == std::string::npos);
    auto parsed = nlohmann::json::parse(literal, nullptr, false);
    check(parsed.is_string());
    if (validUtf8(value)) check(parsed.get<std::string>() == value);
  }
  return 0;
}
