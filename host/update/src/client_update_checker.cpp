// The update check (release catalogue, manifest, artifact selection) and the
// update start (download, helper copy, plan, helper launch).
#include "orvane/update/client_update_checker.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>

#include "http_fetch.h"
#include "orvane/fd_write.h"
#include "orvane/product_profile.h"
#include "platform.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

// This is the path set through setExecutablePathForTesting; when it is empty, the real executable
// path is used.
std::mutex gExePathMutex;
std::string gExePathOverride;

std::string withCause(const char* text, const std::string& cause) { return std::string(text) + ": " + cause; }

std::string httpStatusText(const char* text, long status) {
  return std::string(text) + ": HTTP " + std::to_string(status);
}

// Only one slash goes, so "base//" becomes "base/".
std::string trimOneSlash(std::string s) {
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// <release base without one trailing "/">/orvane-client/<version>/<file>; the
// version and file name go in as they are.
std::string releaseURL(const std::string& base, const std::string& version, const std::string& file) {
  // "B/" with version "1.2.0" and file "release.json" gives "B/" + kClientComponentID +
  // "/1.2.0/release.json".
  return trimOneSlash(base) + "/" + std::string(kClientComponentID) + "/" + version + "/" + file;
}

// Removes a folder with all its content unless released.
class FolderGuard {
 public:
  explicit FolderGuard(std::string path) : path_(std::move(path)) {}
  // Removal errors are ignored through the error code, so destruction never throws.
  ~FolderGuard() {
    if (!path_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
  }
  void release() { path_.clear(); }

 private:
  std::string path_;
};

// Gets at most kDocumentLimit bytes, decodes them, then checks the manifest against the version
// the catalogue named; the check's own text, empty or an error, is the result. Body and sink
// failures share one message without a cause.
std::string fetchManifest(RunContext& ctx, const std::string& url, const std::string& version, ReleaseManifest& out) {
  std::string body;
  bool overLimit = false;
  FetchFailure f;
  if (!httpGetLimited(ctx, url, kDocumentLimit, body, overLimit, f)) {
    switch (f.stage) {
      case FetchFailure::Stage::build: return withCause("创建 Client 发布信息请求失败", f.cause);
      case FetchFailure::Stage::send: return withCause("读取 Client 发布信息失败", f.cause);
      case FetchFailure::Stage::status: return httpStatusText("读取 Client 发布信息失败", f.status);
      case FetchFailure::Stage::body:
      case FetchFailure::Stage::sink: return "读取 Client 发布信息失败";
    }
  }
  if (auto err = decodeReleaseManifest(body, out); !err.empty()) return withCause("解析 Client 发布信息失败", err);
  return checkReleaseManifest(out, version);
}

// Copies the running executable into the temporary folder as the helper. O_EXCL never overwrites
// an existing file, and 0700 lets only the owner run it. Reads retry on EINTR, and a read error, a
// failed write or a failed close of the copy all give one message.
std::string copyClientUpdateHelper(const std::string& source, const std::string& target) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return withCause("读取 Client updater 失败", platform::pathError("open", source, errno));
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (out < 0) {
    int err = errno;
    close(in);
    return withCause("创建 Client updater 失败", platform::pathError("open", target, err));
  }
  bool ok = true;
  std::unique_ptr<char[]> buf(new char[1 << 16]);
  for (;;) {
    ssize_t n = read(in, buf.get(), 1 << 16);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!writeAllTo(out, buf.get(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  if (close(out) != 0) ok = false;
  close(in);
  return ok ? std::string() : "复制 Client updater 失败";
}

// errno is taken right after the write, before close can change it. A close error is reported only
// when the write itself succeeded, so the first failure is the one named.
std::string writeNewFile(const std::string& path, const std::string& content, mode_t mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return platform::pathError("open", path, errno);
  bool ok = writeAllTo(fd, content.data(), content.size());
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  return ok ? std::string() : platform::pathError("write", path, err);
}

// Two lowercase digits per byte, high half first, so byte 0x3f gives "3f".
std::string hexDigest(const unsigned char* md, unsigned len) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += digits[md[i] >> 4];
    out += digits[md[i] & 15];
  }
  return out;
}

// Downloads the archive into a new file (owner read/write), hashing while
// writing; at most kArchiveLimit bytes are accepted.
std::string downloadClientArtifact(RunContext& ctx, const std::string& url, const std::string& sha256,
                                   const std::string& targetPath) {
  int fd = -1;
  std::string createError;
  bool writeFailed = false;
  std::uint64_t written = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return "写入 Client 制品失败";

  // The file is created in the begin handler rather than up front; a failure there is kept in
  // createError so the sink case below can report it.
  FetchHandlers handlers;
  handlers.begin = [&] {
    fd = open(targetPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      createError = withCause("创建 Client 制品文件失败", platform::pathError("open", targetPath, errno));
      return false;
    }
    return true;
  };
  handlers.body = [&](const char* data, std::size_t size) {
    // Subtracting from the limit avoids overflow because written never exceeds kArchiveLimit. With
    // a limit of 100, written 90 and a chunk of 20, 20 > 10 stops the transfer before anything
    // past the limit is written.
    if (size > kArchiveLimit - written) {  // more than the limit: stop at once
      writeFailed = true;
      return false;
    }
    written += size;
    if (!writeAllTo(fd, data, size) || EVP_DigestUpdate(md.get(), data, size) != 1) {
      writeFailed = true;
      return false;
    }
    return true;
  };
  FetchFailure f;
  bool ok = httpGet(ctx, url, handlers, f);
  // The file is closed whatever the outcome, and a close error counts as a write failure.
  if (fd >= 0 && close(fd) != 0) writeFailed = true;
  if (!ok) {
    switch (f.stage) {
      case FetchFailure::Stage::build: return withCause("创建 Client 制品请求失败", f.cause);
      case FetchFailure::Stage::send: return withCause("下载 Client 制品失败", f.cause);
      case FetchFailure::Stage::status: return httpStatusText("下载 Client 制品失败", f.status);
      case FetchFailure::Stage::body: return "写入 Client 制品失败";
      // A sink failure is either the create error or a limit, write or hash stop from the body
      // handler.
      case FetchFailure::Stage::sink:
        if (!createError.empty()) return createError;
        return "写入 Client 制品失败";
    }
  }
  // This covers a transfer that succeeded but whose file close failed.
  if (writeFailed) return "写入 Client 制品失败";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(md.get(), digest, &len) != 1) return "写入 Client 制品失败";
  // The digest covers exactly the bytes written; on a mismatch the file is left for the caller's
  // folder cleanup.
  if (hexDigest(digest, len) != sha256) return "Client 制品 SHA256 校验失败";
  return {};
}

// The helper makes a staging folder next to the executable and renames the
// executable there; a folder that refuses a new entry (a package install
// under /usr for a normal user, a read-only mount) cannot be updated in place.
// Probed the helper's way, by making and removing such a folder.
std::string checkInstallFolderWritable(const std::string& exePath, const std::string& archiveURL) {
  // The probe folder uses the staging prefix in the executable's own folder and is removed at
  // once, with removal errors ignored. When it cannot be made, the message gives the archive
  // address for a manual download.
  const std::string folder = platform::parentDirectory(exePath);
  std::string probe, error;
  if (!platform::makeUniqueDirectory(folder, kStagingDirPrefix, probe, error))
    return "Client 安装目录不可写，无法自动升级 (" + error +
           ")。请通过安装它的软件包管理器升级，或从下载页获取新版本: " + archiveURL;
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return {};
}

}  // namespace

// An empty path restores the real lookup.
void setExecutablePathForTesting(std::string path) {
  std::lock_guard lock(gExePathMutex);
  gExePathOverride = std::move(path);
}

// Copies the override under the lock and falls back to the platform lookup only when the override
// is empty.
bool runningExecutablePath(std::string& out, std::string& error) {
  {
    std::lock_guard lock(gExePathMutex);
    out = gExePathOverride;
  }
  return !out.empty() || platform::currentExecutablePath(out, error);
}

// Delegates with the release base, client version and key from the product profile.
ClientUpdateChecker::ClientUpdateChecker(std::string catalogURL)
    : ClientUpdateChecker(std::move(catalogURL), std::string(profile::publicDownloadBase()),
                          std::string(profile::clientVersion()), std::string(profile::releasePublicKey())) {}

ClientUpdateChecker::ClientUpdateChecker(std::string catalogURL, std::string releaseBase, std::string clientVersion,
                                         std::string releasePublicKey)
    : catalogURL_(std::move(catalogURL)),
      releaseBase_(std::move(releaseBase)),
      clientVersion_(std::move(clientVersion)),
      releasePublicKey_(std::move(releasePublicKey)) {}

ClientUpdateChecker::~ClientUpdateChecker() = default;

// Fetches the catalogue within kDocumentLimit, decodes it, finds the latest client version and
// compares it with clientVersion_. Only when the running version is older, e.g. 0.0.2 against
// 0.0.3, is that version's manifest fetched. update_available is then true only if
// selectClientReleaseArtifact accepts it; a manifest failure fails the whole check, a missing
// artifact does not. info is written only on success.
std::string ClientUpdateChecker::check(RunContext& ctx, ClientUpdateInfo& info) {
  std::string body;
  bool overLimit = false;
  FetchFailure f;
  if (!httpGetLimited(ctx, catalogURL_, kDocumentLimit, body, overLimit, f)) {
    switch (f.stage) {
      case FetchFailure::Stage::build: return withCause("创建 Client 版本检查请求失败", f.cause);
      case FetchFailure::Stage::send:
      case FetchFailure::Stage::body: return withCause("读取 Client 发布目录失败", f.cause);
      case FetchFailure::Stage::status: return httpStatusText("读取 Client 发布目录失败", f.status);
      case FetchFailure::Stage::sink: return "Client 发布目录超过大小限制";
    }
  }
  ReleaseCatalog catalog;
  if (auto err = decodeReleaseCatalog(body, catalog); !err.empty()) return withCause("解析 Client 发布目录失败", err);
  std::string latest;
  if (auto err = findClientComponentVersion(catalog, latest); !err.empty()) return err;
  int order = 0;
  if (auto err = compareClientVersions(clientVersion_, latest, order); !err.empty()) return err;
  bool available = false;
  if (order < 0) {
    ReleaseManifest manifest;
    if (auto err = fetchManifest(ctx, releaseURL(releaseBase_, latest, "release.json"), latest, manifest); !err.empty())
      return err;
    ReleaseArtifact artifact;
    available = selectClientReleaseArtifact(manifest, artifact).empty();
  }
  info.current_version = clientVersion_;
  info.latest_version = latest;
  info.update_available = available;
  return {};
}

// Check, manifest, artifact, optional signature, executable path and folder probe all run before
// any file is made, so a refusal leaves nothing behind. The manifest is fetched a second time
// because check keeps none of it.
std::string ClientUpdateChecker::start(RunContext& ctx) {
  ClientUpdateInfo info;
  if (auto err = check(ctx, info); !err.empty()) return err;
  if (!info.update_available) return "当前已是最新版本";

  ReleaseManifest manifest;
  if (auto err = fetchManifest(ctx, releaseURL(releaseBase_, info.latest_version, "release.json"), info.latest_version,
                               manifest);
      !err.empty())
    return err;
  ReleaseArtifact artifact;
  if (auto err = selectClientReleaseArtifact(manifest, artifact); !err.empty()) return err;
  // With an empty key, releases are taken without a signature.
  if (!releasePublicKey_.empty()) {
    if (auto err = verifyReleaseSignature(releasePublicKey_, info.latest_version, artifact); !err.empty()) return err;
  }

  std::string exePath, error;
  if (!runningExecutablePath(exePath, error)) return withCause("读取 Client 程序路径失败", error);
  const std::string archiveURL = releaseURL(releaseBase_, info.latest_version, artifact.filename);
  if (auto err = checkInstallFolderWritable(exePath, archiveURL); !err.empty()) return err;

  std::string tempDir;
  if (!platform::makeUniqueDirectory(platform::temporaryDirectory(), kTempDirPrefix, tempDir, error))
    return withCause("创建 Client 升级临时目录失败", error);
  // From here on, every early return removes the temporary folder with all its content.
  FolderGuard guard(tempDir);

  const std::string artifactPath = tempDir + "/" + artifact.filename;
  if (auto err = downloadClientArtifact(ctx, archiveURL, artifact.sha256, artifactPath); !err.empty()) return err;

  const std::string helperPath = tempDir + "/" + std::string(platform::helperExecutableName());
  // The helper is a copy of the running executable, so it runs from the temporary folder rather
  // than from the file it replaces.
  if (auto err = copyClientUpdateHelper(exePath, helperPath); !err.empty()) return err;

  ClientUpdatePlan plan;
  plan.artifact_path = artifactPath;
  // The plan names this process's id, the executable to replace, the temporary folder and the new
  // version; the helper is handed the plan's path.
  plan.parent_pid = platform::currentProcessId();
  plan.target_path = exePath;
  plan.temp_dir = tempDir;
  plan.version = info.latest_version;
  std::string planJSON;
  if (auto err = encodeClientUpdatePlan(plan, planJSON); !err.empty())
    return withCause("生成 Client 升级计划失败", err);
  const std::string planPath = tempDir + "/" + std::string(kPlanFileName);
  if (auto err = writeNewFile(planPath, planJSON, 0600); !err.empty())
    return withCause("写入 Client 升级计划失败", err);

  // The helper is started with helperPath, kHelperFlag and planPath. guard is released only after
  // the launch succeeds, since the helper runs from that folder and a later normal run removes it.
  if (auto err = platform::launchDetached({helperPath, std::string(kHelperFlag), planPath}); !err.empty())
    return withCause("启动 Client 升级 helper 失败", err);
  guard.release();
  return {};
}

}  // namespace orvane::update
