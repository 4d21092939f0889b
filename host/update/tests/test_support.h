#pragma once
// Shared helpers of the update tests: temporary folders, files, ZIP archives
// built with libzip, and release documents.
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orvane::update::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content, mode_t mode = 0644);
bool exists(const std::string& path);
mode_t fileMode(const std::string& path);  // permission bits
// Names in a folder, sorted.
std::vector<std::string> listDir(const std::string& path);
std::string sha256Hex(const std::string& data);

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Waits until the file exists and holds `needle` (or the timeout passes).
bool waitForFileContaining(const std::string& path, const std::string& needle,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

struct ZipEntry {
  std::string name;
  std::string content;
  unsigned mode = S_IFREG | 0644;  // type and permission bits, stored as Unix attributes
                                   // (entries are stored uncompressed)
  bool folder = false;             // a folder entry (name should end in "/")
};
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// The id of a process that has ended (a child started and reaped here).
long long endedProcessId();

// A shell script that appends `word` to the file named by $ORVANE_TEST_MARKER.
std::string markerScript(const std::string& word);

std::string catalogJSON(const std::string& version);
std::string manifestJSON(const std::string& version, const std::string& filename, const std::string& sha256,
                         const std::string& os, const std::string& arch);

}  // namespace orvane::update::testing
