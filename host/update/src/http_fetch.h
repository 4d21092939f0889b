#pragma once
// GET requests of the self-update on libcurl: one overall time limit per
// request (from sending to the end of the body), cancellation through the run
// context, the body handed to a sink as it arrives.
#include <cstddef>
#include <functional>
#include <string>

#include "orvane/run_context.h"

namespace orvane::update {

struct FetchFailure {
  enum class Stage {
    build,   // the request could not be built (malformed address)
    send,    // transport failure before the body began
    status,  // the final status was not 200 (`status`)
    body,    // transport failure while reading the body
    sink,    // the sink or the start hook refused
  } stage = Stage::send;
  long status = 0;
  std::string cause;
};

struct FetchHandlers {
  // Called once when the final status is 200, before any body bytes (also for
  // an empty body). Returning false stops the request (Stage::sink).
  std::function<bool()> begin;
  // Called with each piece of the body. Returning false stops the request (Stage::sink).
  std::function<bool(const char* data, std::size_t size)> body;
};

// Runs the request. True when the status was 200 and the whole body reached
// the sink; else false with `failure` filled.
bool httpGet(RunContext& ctx, const std::string& url, const FetchHandlers& handlers, FetchFailure& failure);

// Reads the body into `out`, at most `limit` + 1 bytes. `overLimit` is set when
// more than `limit` bytes arrived (the request then fails with Stage::sink).
bool httpGetLimited(RunContext& ctx, const std::string& url, std::size_t limit, std::string& out, bool& overLimit,
                    FetchFailure& failure);

}  // namespace orvane::update
