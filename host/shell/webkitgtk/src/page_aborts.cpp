/*
 * Pulls the page-assigned id off forwarded requests, recognizes abort notices, and keeps the flags
 * that tell a request being served that the page aborted it. A served request calls watch with its
 * id and release when done. A notice calls abort, which sets the watched flag; if the request has
 * not arrived yet, abort remembers the id so a later watch starts already true. One mutex guards
 * both the watched map and the early list.
 */
#include "page_aborts.h"

#include <algorithm>

#include "orvane/http/text.h"
#include "request_gate.h"

namespace orvane::shell::rules {

bool validRequestId(std::string_view id) {
  if (id.empty() || id.size() > kMaxRequestIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::optional<std::string> takeRequestId(http::Headers& headers) {
  std::optional<std::string> id;
  int count = 0;
  std::erase_if(headers, [&](const http::Header& h) {
    if (!http::equalsIgnoreCase(h.name, kRequestIdHeader)) return false;
    if (++count == 1 && validRequestId(h.value)) id = h.value;
    return true;
  });
  // Two id headers give count 2 and no id, even when the first was valid; a single invalid header
  // gives count 1 but leaves id empty.
  if (count != 1) return std::nullopt;
  return id;
}

std::optional<std::string> abortNoticeId(const http::Request& request, std::string_view key) {
  std::string_view target = request.target;
  std::string prefix = std::string(kAbortPath) + "?id=";
  if (request.method != "POST" || !target.starts_with(prefix)) return std::nullopt;
  if (!hasRequestKey(request.headers, key)) return std::nullopt;
  std::string_view id = target.substr(prefix.size());
  if (!validRequestId(id)) return std::nullopt;
  return std::string(id);
}

PageAborts::Flag PageAborts::watch(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (watched_.size() >= kMaxWatched || watched_.contains(id)) return nullptr;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  // The early entry is consumed here, so one overtaking notice turns on only this one watch.
  if (auto early = std::find(early_.begin(), early_.end(), id); early != early_.end()) {
    early_.erase(early);
    flag->store(true);
  }
  watched_.emplace(id, flag);
  return flag;
}

void PageAborts::release(const std::string& id) {
  std::lock_guard lock(mutex_);
  watched_.erase(id);
}

void PageAborts::abort(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (auto it = watched_.find(id); it != watched_.end()) {
    it->second->store(true);
    return;
  }
  if (std::find(early_.begin(), early_.end(), id) != early_.end()) return;
  early_.push_back(id);
  // The deque keeps arrival order, so a 65th unmatched id pushes out the oldest and leaves the 64
  // most recent.
  if (early_.size() > kMaxEarly) early_.pop_front();
}

}  // namespace orvane::shell::rules
