#pragma once
// Building blocks of the self-update, shared by the checker, the helper run,
// the tests and the fuzz targets. Not part of the library's public interface.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::update {

inline constexpr std::string_view kClientComponentID = "orvane-client";
inline constexpr std::string_view kCatalogSchema = "orvane.release-catalog/v2";
inline constexpr std::string_view kManifestSchema = "orvane.client-release/v1";
inline constexpr std::string_view kHelperFlag = "--apply-client-update";
inline constexpr std::string_view kTempDirPrefix = "orvane-client-update-";
inline constexpr std::string_view kStagingDirPrefix = ".orvane-client-update-";
inline constexpr std::string_view kPlanFileName = "plan.json";
inline constexpr std::string_view kBackupSuffix = ".previous";

inline constexpr std::uint64_t kDocumentLimit = 1u << 20;   // catalogue and manifest bodies
inline constexpr std::uint64_t kArchiveLimit = 1ull << 30;  // download, unpacked total, one entry
inline constexpr std::chrono::milliseconds kRequestTimeout{10000};

// ---- Release documents -------------------------------------------------------

struct CatalogComponent {
  std::string id, kind, version;
};
struct ReleaseCatalog {
  std::string schema;
  std::vector<CatalogComponent> components;
};
struct ReleaseArtifact {
  std::string os, arch, filename, sha256;
  std::string signature{};  // optional: base64 Ed25519 signature of releaseSignatureMessage
};
struct ReleaseManifest {
  std::string schema, version;
  std::vector<ReleaseArtifact> artifacts;
};
struct ClientUpdatePlan {
  std::string artifact_path;
  long long parent_pid = 0;
  std::string target_path;
  std::string temp_dir;
  std::string version;
};

// JSON decoding. Absent keys and null read as empty; a key of the wrong type
// and anything that is not one JSON value is an error (the decoder's text).
std::string decodeReleaseCatalog(std::string_view body, ReleaseCatalog& out);
std::string decodeReleaseManifest(std::string_view body, ReleaseManifest& out);
std::string decodeClientUpdatePlan(std::string_view body, ClientUpdatePlan& out);
// Compact JSON with the keys in the plan's order.
std::string encodeClientUpdatePlan(const ClientUpdatePlan& plan, std::string& out);

// The client's published version from a decoded catalogue (schema, component
// lookup and field checks), trimmed; or the error text.
std::string findClientComponentVersion(const ReleaseCatalog& catalog, std::string& version);
// Schema and version check of a decoded manifest.
std::string checkReleaseManifest(const ReleaseManifest& manifest, std::string_view version);
// The first artifact for this machine, normalised in place and copied to
// `out`; or the error text.
std::string selectClientReleaseArtifact(ReleaseManifest& manifest, ReleaseArtifact& out);
// Same, for an explicit platform (the machine's names come from the platform layer).
std::string selectClientReleaseArtifactFor(ReleaseManifest& manifest, std::string_view os, std::string_view arch,
                                           ReleaseArtifact& out);

// -1, 0 or 1 (a older, equal, newer than b) in `result`; or the error text.
std::string compareClientVersions(std::string_view a, std::string_view b, int& result);

// ---- Release signatures ------------------------------------------------------

// The first line of every signed text: a signature made for anything else
// never verifies as a release signature.
inline constexpr std::string_view kSignatureContext = "orvane.client-release-signature/v1";
// Length of a signature's text in a manifest (64 bytes in padded base64).
inline constexpr std::size_t kSignatureTextLength = 88;

// What a release signature covers: the context line, then version, os, arch,
// file name and the archive's SHA-256 (lower-case hex), one "key=value" a line.
std::string releaseSignatureMessage(std::string_view version, const ReleaseArtifact& artifact);
// The 64 signature bytes of `text`; false unless it is exactly 88 characters of
// standard padded base64 with no stray bits.
bool decodeReleaseSignature(std::string_view text, std::string& out);
// Checks the artifact's signature with a 32-byte Ed25519 public key. Empty on
// success, else the error text (missing, malformed, or not made by the key
// for this version and artifact).
std::string verifyReleaseSignature(std::string_view publicKey, std::string_view version,
                                   const ReleaseArtifact& artifact);

// ---- Archive -----------------------------------------------------------------

// An archive entry name as a relative path below the staging folder: "\" taken
// as a separator, cleaned lexically. Empty when the name is not allowed (".",
// "..", absolute, a drive-letter form, or climbing out).
std::optional<std::string> cleanArchiveEntryName(std::string_view name);

std::string extractClientUpdateZip(const std::string& archivePath, const std::string& stagingDir);
std::string findClientUpdateReplacement(const std::string& stagingDir, std::string& out);

// ---- Helper run --------------------------------------------------------------

std::string readClientUpdatePlan(const std::string& path, ClientUpdatePlan& plan);
std::string validateClientUpdatePlan(const ClientUpdatePlan& plan);
std::string applyClientUpdate(const ClientUpdatePlan& plan);
std::string renameClientUpdatePathWithRetry(const std::string& from, const std::string& to);
std::string launchUpdatedClient(const std::string& path);

// ---- Test seams (never used by the shipped program) --------------------------

struct HelperTimings {
  std::chrono::milliseconds pause{1500};         // before the helper's first step
  std::chrono::milliseconds retryInterval{250};  // between attempts to move the old executable
  std::chrono::milliseconds retryWindow{30000};  // how long those attempts go on
};
void setHelperTimingsForTesting(const HelperTimings& timings);
HelperTimings helperTimings();

// Replaces rename(2) for the helper's moves (returns 0 or -1 with errno set);
// an empty function restores rename(2).
using RenameFunction = std::function<int(const char* from, const char* to)>;
void setRenameForTesting(RenameFunction fn);
int renamePath(const char* from, const char* to);

// Makes the update start treat `path` as the running executable; empty restores
// the real one.
void setExecutablePathForTesting(std::string path);
// The running executable's path (or the one set for testing).
bool runningExecutablePath(std::string& out, std::string& error);

}  // namespace orvane::update
