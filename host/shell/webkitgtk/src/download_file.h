#pragma once
// Saving a console answer as a file in the download folder, without GTK: the
// window hands downloads of its own origin to this, since WebKit cannot
// download from a custom scheme.
#include <string>
#include <string_view>

#include "orvane/http/handler.h"

namespace orvane::shell {

// The file name a Content-Disposition value suggests: filename*=UTF-8''...
// (percent-decoded) before filename="..." or filename=token. Empty when none.
std::string contentDispositionFileName(std::string_view value);

// The last path segment of a request target ("/api/v1/files/a.txt?x" ->
// "a.txt", percent-decoded); empty when there is none.
std::string targetFileName(std::string_view target);

// Writes one answer to a new file in `dir`. Only a 2xx answer creates a file;
// it is named after the answer's Content-Disposition, else `fallbackName`,
// cleaned and made unique (an existing file is never replaced). A body that is
// not finished, or cannot be written, leaves no file behind.
class DownloadFileWriter final : public http::ResponseWriter {
 public:
  DownloadFileWriter(std::string dir, std::string fallbackName);
  ~DownloadFileWriter() override;
  DownloadFileWriter(const DownloadFileWriter&) = delete;
  DownloadFileWriter& operator=(const DownloadFileWriter&) = delete;

  void start(int status, const http::Headers& headers) override;
  bool write(const char* data, std::size_t size) override;
  void finish() override;

  // Path of the completed file; empty until finish() succeeded.
  const std::string& savedPath() const { return saved_; }

 private:
  void discard();

  std::string dir_;
  std::string fallback_;
  std::string path_;
  std::string saved_;
  int fd_ = -1;
};

}  // namespace orvane::shell
