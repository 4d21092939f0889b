// The catalogue, manifest and plan readers on arbitrary bytes, with the checks
// that follow each of them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "update_internal.h"

using namespace orvane::update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  ReleaseCatalog catalog;
  if (decodeReleaseCatalog(input, catalog).empty()) {
    std::string version;
    if (findClientComponentVersion(catalog, version).empty() && version.empty()) __builtin_trap();
  }

  ReleaseManifest manifest;
  if (decodeReleaseManifest(input, manifest).empty()) {
    checkReleaseManifest(manifest, "0.0.3");
    ReleaseArtifact artifact;
    if (selectClientReleaseArtifactFor(manifest, "linux", "amd64", artifact).empty()) {
      if (artifact.filename.empty() || artifact.filename.find_first_of("/\\") != std::string::npos) __builtin_trap();
      if (artifact.sha256.size() != 64) __builtin_trap();
      for (char c : artifact.sha256)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) __builtin_trap();
      // The signature reader takes exactly 64 bytes' worth of base64; the check
      // itself (against a fixed key) must refuse whatever the input holds.
      std::string raw;
      if (decodeReleaseSignature(artifact.signature, raw) && raw.size() != 64) __builtin_trap();
      if (verifyReleaseSignature(std::string(32, '\x11'), "0.0.3", artifact).empty()) __builtin_trap();
    }
  }

  ClientUpdatePlan plan;
  if (decodeClientUpdatePlan(input, plan).empty()) {
    validateClientUpdatePlan(plan);
    std::string json;
    if (encodeClientUpdatePlan(plan, json).empty()) {
      ClientUpdatePlan back;
      if (!decodeClientUpdatePlan(json, back).empty()) __builtin_trap();
      if (back.artifact_path != plan.artifact_path || back.parent_pid != plan.parent_pid ||
          back.target_path != plan.target_path || back.temp_dir != plan.temp_dir || back.version != plan.version)
        __builtin_trap();
    }
  }
  return 0;
}
