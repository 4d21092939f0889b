/*
 * Turns a download answer into a file in a folder. Two parsers pick the file name: one from a
 * Content-Disposition value, one from the last segment of a request target. DownloadFileWriter
 * receives the answer through start, write and finish, in that order. start() picks the name and
 * creates the file exclusively. write() appends the body, and finish() closes the file and records
 * savedPath. Any failure, or a writer destroyed before finish() succeeded, unlinks the partial
 * file.
 */
#include "download_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "orvane/http/text.h"
#include "shell_rules.h"

namespace orvane::shell {
namespace {

// Only a well-formed escape is decoded ("%41" gives 'A'). A bad or cut-off one, such as "%4g" or a
// trailing "%4", is copied as it stands.
std::string percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = http::hexDigitValue(text[i + 1]), lo = http::hexDigitValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Parameters are read only after the first ';'. For `attachment; filename="a.txt";
// filename*=UTF-8''b%20c.txt` the result is "b c.txt": the extended form wins in either order.
std::string contentDispositionFileName(std::string_view value) {
  std::string plain, extended;
  std::size_t i = value.find(';');
  while (i != std::string_view::npos && i < value.size()) {
    ++i;  // past ';'
    std::size_t eq = value.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string_view name = trim(value.substr(i, eq - i));
    std::size_t pos = eq + 1;
    while (pos < value.size() && value[pos] == ' ') ++pos;
    std::string param;
    if (pos < value.size() && value[pos] == '"') {
      for (++pos; pos < value.size() && value[pos] != '"'; ++pos) {
        // Inside quotes, a backslash makes the next character literal, so `\"` does not end the
        // value.
        if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
        param += value[pos];
      }
      i = value.find(';', pos);
    } else {
      std::size_t end = value.find(';', pos);
      param = std::string(trim(value.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos)));
      i = end;
    }
    if (http::equalsIgnoreCase(name, "filename*")) {
      // charset'language'percent-encoded; only UTF-8 (and its ASCII subset) is read.
      std::size_t q1 = param.find('\''), q2 = q1 == std::string::npos ? q1 : param.find('\'', q1 + 1);
      // Two quotes are needed. With any charset other than UTF-8 or US-ASCII, `extended` stays
      // empty and the plain name is used.
      if (q2 != std::string::npos) {
        std::string_view charset = std::string_view(param).substr(0, q1);
        if (http::equalsIgnoreCase(charset, "utf-8") || http::equalsIgnoreCase(charset, "us-ascii"))
          extended = percentDecode(std::string_view(param).substr(q2 + 1));
      }
    } else if (http::equalsIgnoreCase(name, "filename")) {
      plain = param;
    }
  }
  return extended.empty() ? plain : extended;
}

std::string targetFileName(std::string_view target) {
  target = target.substr(0, target.find_first_of("?#"));
  std::size_t slash = target.find_last_of('/');
  // A target ending in '/' gives an empty name.
  if (slash != std::string_view::npos) target = target.substr(slash + 1);
  return percentDecode(target);
}

DownloadFileWriter::DownloadFileWriter(std::string dir, std::string fallbackName)
    : dir_(std::move(dir)), fallback_(std::move(fallbackName)) {}

DownloadFileWriter::~DownloadFileWriter() {
  // Nothing was saved, so the partial file is unlinked.
  if (saved_.empty()) discard();
}

void DownloadFileWriter::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}

void DownloadFileWriter::start(int status, const http::Headers& headers) {
  // A second start, or a non-2xx status, opens nothing, so each later write() returns false.
  if (fd_ >= 0 || !path_.empty() || status < 200 || status > 299) return;
  std::string suggested;
  if (const std::string* cd = http::findHeader(headers, "Content-Disposition"))
    suggested = contentDispositionFileName(*cd);
  std::string name = rules::safeDownloadName(suggested.empty() ? fallback_ : suggested);
  // The name is checked and then created exclusively, so a file that appears in
  // between is skipped rather than replaced.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path =
        rules::uniqueDownloadPath(dir_, name, [](const std::string& p) { return access(p.c_str(), F_OK) == 0; });
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      fd_ = fd;
      path_ = path;
      return;
    }
    // Any error other than EEXIST gives up. If 100 attempts all lose a race, no file is created.
    if (errno != EEXIST) return;
  }
}

bool DownloadFileWriter::write(const char* data, std::size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    // Loops because write may write only part of the buffer. An EINTR retries the call.
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      discard();
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void DownloadFileWriter::finish() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // If close fails, the data may not be on disk, so the file is removed and savedPath stays empty.
  if (close(fd) != 0) {
    discard();
    return;
  }
  saved_ = path_;
}

}  // namespace orvane::shell
