/*
 * Helpers shared by the update tests: a temporary folder that removes itself, whole-file reads and
 * writes, polling waits, SHA-256 in lower-case hex, ZIP archives written with libzip, the id of a
 * process that has ended, and release documents built with nlohmann::json. The functions keep no
 * state between calls.
 */
#include "test_support.h"

#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvane::update::testing {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "orvane-update-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700. A failure throws,
  // so a constructed TempDir always names a folder it made.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // A missing or unreadable file reads as empty.
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& content, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  // chmod runs after the stream is closed and sets the exact mode, which the umask would otherwise
  // narrow when the file is created.
  chmod(path.c_str(), mode);
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat counts a symlink as existing even when its target is gone.
  return lstat(path.c_str(), &st) == 0;
}

mode_t fileMode(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return 0;
  // 07777 keeps the set-id and sticky bits along with the permissions. The result is 0 when the
  // path cannot be examined.
  return st.st_mode & 07777;
}

std::vector<std::string> listDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string sha256Hex(const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += digits[md[i] >> 4];
    out += digits[md[i] & 15];
  }
  return out;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check after the deadline, so a condition met during the final sleep still counts.
  return done();
}

bool waitForFileContaining(const std::string& path, const std::string& needle, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (readFile(path).find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& e : entries) {
    zip_int64_t idx;
    if (e.folder) {
      idx = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // zip_source_buffer uses the content until zip_close, so entries must outlive the archive.
      // On a failed add the source is freed here.
      zip_source_t* src = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
      idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
      if (idx < 0) zip_source_free(src);
    }
    if (idx < 0) throw std::runtime_error(std::string("zip add failed: ") + zip_strerror(za));
    // Entries are stored uncompressed. The mode goes in the upper 16 bits with Unix as the system,
    // which is the form entryMode reads back.
    if (!e.folder) zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(e.mode) << 16);
  }
  if (zip_close(za) != 0) throw std::runtime_error(std::string("zip_close failed: ") + zip_strerror(za));
}

long long endedProcessId() {
  pid_t pid = fork();
  // The child exits at once and is reaped here, so the returned id names a process that has ended.
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

std::string markerScript(const std::string& word) {
  // Appending with >> adds one line per run, so a test can tell how many times the script started.
  return "#!/bin/sh\necho " + word + " >> \"$ORVANE_TEST_MARKER\"\n";
}

std::string catalogJSON(const std::string& version) {
  // The schema and component id match kCatalogSchema and kClientComponentID.
  nlohmann::json doc = {{"schema", "orvane.release-catalog/v2"},
                        {"components", {{{"id", "orvane-client"}, {"kind", "desktop"}, {"version", version}}}}};
  return doc.dump();
}

std::string manifestJSON(const std::string& version, const std::string& filename, const std::string& sha256,
                         const std::string& os, const std::string& arch) {
  nlohmann::json doc = {{"schema", "orvane.client-release/v1"},
                        {"version", version},
                        {"artifacts", {{{"os", os}, {"arch", arch}, {"filename", filename}, {"sha256", sha256}}}}};
  return doc.dump();
}

}  // namespace orvane::update::testing
