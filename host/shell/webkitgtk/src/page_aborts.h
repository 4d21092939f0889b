#pragma once
// Requests the console page has aborted. WebKit does not tell the window when
// the page aborts a request on the console's scheme (under load it may even go
// on reading the answer the page no longer wants), so the console's request
// script tells it: each request it sends through the window carries an id, and
// an abort posts that id to the window's own abort address. A request being
// served watches its id.
#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/http/handler.h"

namespace orvane::shell::rules {

// The header that carries a request's id, and the address an abort is posted to.
inline constexpr std::string_view kRequestIdHeader = "X-Orvane-Request-Id";
inline constexpr std::string_view kAbortPath = "/__orvane/abort";
// Ids are the page's own: letters, digits and '-', at most this long.
inline constexpr std::size_t kMaxRequestIdLength = 32;

bool validRequestId(std::string_view id);

// Removes every id header from `headers` (they never reach the server) and
// returns the id when there was exactly one valid one.
std::optional<std::string> takeRequestId(http::Headers& headers);

// The id an abort notice names: a POST to kAbortPath?id=<id> carrying the
// request key. Anything else, including a notice without the key, is not one.
std::optional<std::string> abortNoticeId(const http::Request& request, std::string_view key);

class PageAborts {
 public:
  // Aborts that arrive before their request (the notice is a request of its
  // own and may overtake it) are kept, the most recent ones only.
  static constexpr std::size_t kMaxEarly = 64;
  // Requests watched at once; more are served unwatched.
  static constexpr std::size_t kMaxWatched = 4096;

  using Flag = std::shared_ptr<const std::atomic<bool>>;

  // Starts watching `id` until release(id); the flag turns true when the page
  // aborts it. Null when the id is already watched or too many are.
  Flag watch(const std::string& id);
  void release(const std::string& id);
  void abort(const std::string& id);

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>, std::less<>> watched_;
  std::deque<std::string> early_;
};

}  // namespace orvane::shell::rules
