// Unpacking a release archive into the staging folder, and finding the new
// executable in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "orvane/fd_write.h"
#include "platform.h"
#include "update_internal.h"

namespace orvane::update {
namespace {

// Lexical clean of a "/"-separated path: repeated separators collapsed, "."
// elements dropped, ".." elements resolved against the element before them.
std::string cleanPath(std::string_view p) {
  // A leading "/" survives cleaning. In a rooted path a ".." at the top is dropped rather than
  // kept, so "/../x" cleans to "/x".
  const bool rooted = !p.empty() && p.front() == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  // The bound is "<=" so the element after the last "/" is still read, as is the whole of a path
  // with none. i then steps past p.size() and the loop ends.
  while (i <= p.size()) {
    size_t end = p.find('/', i);
    if (end == std::string_view::npos) end = p.size();
    std::string_view el = p.substr(i, end - i);
    if (el.empty() || el == ".") {
    } else if (el == "..") {
      // A ".." cancels the element before it unless that element is itself a kept "..". For
      // "a/../../b", "a" is pushed and then popped, the second ".." is kept, and the result is
      // "../b".
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(el);
    } else {
      parts.push_back(el);
    }
    i = end + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  // A path with nothing left, such as "" or "a/..", becomes ".", so the result is never empty.
  if (out.empty()) out = ".";
  return out;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Permission and type bits of an entry, from its external attributes.
struct EntryMode {
  unsigned perm = 0;
  bool dir = false;
  bool symlink = false;
};

// When the attributes cannot be read, or come from another system, perm stays 0 and the type comes
// only from a trailing separator in the raw name.
EntryMode entryMode(zip_t* za, zip_uint64_t index, std::string_view rawName) {
  EntryMode m;
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attr) == 0) {
    // The Unix mode is held in the upper 16 bits: attr (S_IFREG | 0755) << 16 gives perm 0755,
    // neither a folder nor a link.
    if (opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X) {
      mode_t mode = static_cast<mode_t>(attr >> 16);
      m.perm = mode & 0777;
      m.dir = S_ISDIR(mode);
      m.symlink = S_ISLNK(mode);
    } else if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT) {
      // MS-DOS attributes: 0x10 folder, 0x01 read-only.
      m.dir = (attr & 0x10) != 0;
      // A read-only DOS file becomes 0666 with the write bits cleared, 0444; a read-only folder
      // becomes 0555.
      m.perm = m.dir ? 0777 : 0666;
      if (attr & 0x01) m.perm &= ~0222u;
    }
  }
  // A name ending in "/" or "\" is a folder whatever the attributes say.
  if (!rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\')) m.dir = true;
  return m;
}

std::string makeFolders(const std::string& path) {
  std::error_code ec;
  // create_directories uses the default mode (0777 less the umask); the
  // folders of an unpacked archive get 0755.
  std::filesystem::path p(path);
  std::vector<std::filesystem::path> missing;
  // Each missing level is collected from the deepest up. The self-parent check stops at the root,
  // whose parent_path is itself.
  for (auto cur = p; !cur.empty() && !std::filesystem::exists(cur, ec); cur = cur.parent_path()) {
    missing.push_back(cur);
    if (cur == cur.parent_path()) break;
  }
  // Levels are created from the top down with 0755, narrowed by the umask. EEXIST is let through
  // so that a level already present does not fail the call.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) return platform::pathError("mkdir", it->string(), errno);
  }
  // The final stat catches a path that already exists as a file: a file entry "a" followed by a
  // folder entry "a/" ends in ENOTDIR.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return platform::pathError("mkdir", path, errno);
  if (!S_ISDIR(st.st_mode)) return platform::pathError("mkdir", path, ENOTDIR);
  return {};
}

}  // namespace

std::optional<std::string> cleanArchiveEntryName(std::string_view name) {
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // Drive-letter forms ("C:", "C:/x", "C:x") name another volume, before or
  // after cleaning ("a/../C:/x").
  auto driveForm = [](const std::string& s) { return s.size() >= 2 && isLetter(s[0]) && s[1] == ':'; };
  // The raw name is checked too, because "C:/../x" cleans to "x", which would pass the check after
  // cleaning.
  if (driveForm(slashed)) return std::nullopt;
  std::string cleaned = cleanPath(slashed);
  // cleaned is never empty, so front() is valid. Any ".." that survives cleaning sits at the
  // front, so the leading "../" test catches every climb out.
  if (cleaned == "." || cleaned == ".." || cleaned.front() == '/' || cleaned.rfind("../", 0) == 0 || driveForm(cleaned))
    return std::nullopt;
  return cleaned;
}

std::string extractClientUpdateZip(const std::string& archivePath, const std::string& stagingDir) {
  int zerr = 0;
  // zip_discard closes the read-only archive without writing anything back, and the guard runs it
  // on every early return.
  std::unique_ptr<zip_t, decltype(&zip_discard)> za(zip_open(archivePath.c_str(), ZIP_RDONLY, &zerr), zip_discard);
  if (!za) {
    zip_error_t error;
    zip_error_init_with_code(&error, zerr);
    std::string msg = zip_error_strerror(&error);
    zip_error_fini(&error);
    return "打开 Client 升级包失败: " + archivePath + ": " + msg;
  }
  zip_int64_t count = zip_get_num_entries(za.get(), 0);
  std::uint64_t total = 0;
  std::unique_ptr<char[]> buf(new char[1 << 16]);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* rawName = zip_get_name(za.get(), index, ZIP_FL_ENC_GUESS);
    if (rawName == nullptr) return std::string("zip: ") + zip_strerror(za.get());
    auto cleaned = cleanArchiveEntryName(rawName);
    if (!cleaned) return "Client 升级包包含非法路径";
    EntryMode mode = entryMode(za.get(), index, rawName);
    if (mode.symlink) return "Client 升级包不允许符号链接";
    const std::string target = stagingDir + "/" + *cleaned;
    if (mode.dir) {
      if (auto err = makeFolders(target); !err.empty()) return err;
      continue;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      return std::string("zip: ") + zip_strerror(za.get());
    // Subtracting from the limit cannot overflow because total never exceeds kArchiveLimit. With
    // total 10 bytes below the limit, a 20-byte entry is refused.
    if (st.size > kArchiveLimit - total) return "Client 升级包解压后超过大小限制";
    total += st.size;

    // A file's folders may have no entry of their own in the archive, so they are made here.
    if (auto err = makeFolders(platform::parentDirectory(target)); !err.empty()) return err;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(za.get(), index, 0), zip_fclose);
    if (!entry) return std::string("zip ") + rawName + ": " + zip_strerror(za.get());
    // O_EXCL makes a second entry that cleans to the same name fail with EEXIST instead of
    // overwriting the first. O_NOFOLLOW refuses a final component that is a symlink.
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode.perm);
    if (fd < 0) return platform::pathError("open", target, errno);
    // An entry may unpack to more than its header declares: nothing beyond the
    // declared size is written, so the total limit above bounds the disk used.
    bool ok = true;
    std::uint64_t copied = 0;
    for (;;) {
      zip_int64_t n = zip_fread(entry.get(), buf.get(), 1 << 16);
      if (n < 0) {  // includes the reader's size and checksum checks
        ok = false;
        break;
      }
      if (n == 0) break;
      copied += static_cast<std::uint64_t>(n);
      // A failed write, or more bytes than st.size, ends the copy as a failure. The partial file
      // stays in staging, which the FolderGuard in applyClientUpdate removes.
      if (copied > st.size || !writeAllTo(fd, buf.get(), static_cast<size_t>(n))) {
        ok = false;
        break;
      }
    }
    // release() hands the handle to zip_fclose so the guard does not close it a second time. A
    // close error from either handle fails the entry.
    if (zip_fclose(entry.release()) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (!ok) return "解压 Client 升级包失败";
  }
  return {};
}

std::string findClientUpdateReplacement(const std::string& stagingDir, std::string& out) {
  std::error_code ec;
  std::vector<std::filesystem::directory_entry> entries;
  // Only the top level of staging is searched. An error while listing ends the loop and is
  // reported below.
  for (std::filesystem::directory_iterator it(stagingDir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  if (ec) return platform::pathError("open", stagingDir, ec.value());
  // Sorting by file name makes the scan order independent of the order the directory lists its
  // entries.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
  for (const auto& e : entries) {
    std::error_code typeEc;
    // symlink_status does not follow links, so only a real folder is skipped. An entry whose type
    // cannot be read is still matched by name.
    if (e.symlink_status(typeEc).type() == std::filesystem::file_type::directory) continue;
    if (e.path().filename().string() == platform::clientExecutableName()) {
      out = stagingDir + "/" + std::string(platform::clientExecutableName());
      return {};
    }
  }
  return "Client 升级包缺少 " + std::string(platform::clientExecutableName());
}

}  // namespace orvane::update
