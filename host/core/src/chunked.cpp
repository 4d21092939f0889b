/*
 * Decodes HTTP chunked transfer coding incrementally and encodes single chunks. decode is a state
 * machine that can be fed any slice of input. It moves through the size line, the chunk data, the
 * line end after the data and the trailers, keeps a partial line in line_ across calls, appends
 * the data to out and reports how much input it used. Line lengths, size digits and total trailer
 * bytes are bounded. A failure is sticky: every later call returns the same status.
 */
#include "orvane/http/chunked.h"

#include <cstdio>
#include <utility>

#include "orvane/http/text.h"

namespace orvane::http {

namespace {

// Extension text: visible characters, blanks and bytes from 0x80 on.
bool isExtensionChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

}  // namespace

// Storing the status makes the failure permanent, because decode returns failed_ on every later
// call.
ChunkedDecoder::Status ChunkedDecoder::fail(Status s, std::string why) {
  state_ = State::kFailed;
  failed_ = s;
  error_ = std::move(why);
  return s;
}

// The size line is complete in line_ (without its line end).
ChunkedDecoder::Status ChunkedDecoder::endSizeLine() {
  std::string_view line(line_);
  // A bare LF line end is accepted as well as CR LF.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t digits = 0;
  unsigned long long size = 0;
  while (digits < line.size() && hexDigitValue(line[digits]) >= 0) {
    // The digit cap is checked before the next digit is added, so the size never has more than
    // kMaxChunkSizeDigits hex digits.
    if (digits == kMaxChunkSizeDigits)
      return fail(Status::kTooLarge, "chunk size over " + std::to_string(kMaxChunkSizeDigits) + " digits");
    size = size * 16 + static_cast<unsigned>(hexDigitValue(line[digits]));
    ++digits;
  }
  if (digits == 0) return fail(Status::kMalformed, "chunk size missing");
  // Only blanks or a ';' extension may follow the digits: "1a;name=x" gives a size of 26, while
  // "1a x" is refused.
  std::string_view rest = trimBlanks(line.substr(digits));
  if (!rest.empty() && rest.front() != ';') return fail(Status::kMalformed, "chunk size followed by other text");
  for (unsigned char c : rest)
    if (!isExtensionChar(c)) return fail(Status::kMalformed, "control character in a chunk extension");
  line_.clear();
  remaining_ = size;
  // A zero size marks the last chunk and leads straight to the trailer section.
  state_ = size == 0 ? State::kTrailer : State::kData;
  return Status::kMore;
}

ChunkedDecoder::Status ChunkedDecoder::decode(std::string_view in, std::string& out, std::size_t& used) {
  used = 0;
  while (used < in.size()) {
    switch (state_) {
      case State::kFailed: return failed_;
      case State::kDone: return Status::kDone;
      case State::kSizeLine:
      case State::kTrailer: {
        std::size_t lf = in.find('\n', used);
        std::size_t end = lf == std::string_view::npos ? in.size() : lf;
        // All trailer lines share one budget, so the limit for a trailer line is whatever remains
        // of kMaxChunkTrailerBytes.
        std::size_t limit = state_ == State::kSizeLine ? kMaxChunkLineBytes : kMaxChunkTrailerBytes - trailerBytes_;
        // The check adds the held partial line, the new bytes and the LF, before anything is
        // appended.
        if (line_.size() + (end - used) + (lf == std::string_view::npos ? 0 : 1) > limit) {
          return state_ == State::kSizeLine
                     ? fail(Status::kTooLarge, "chunk-size line longer than " + std::to_string(kMaxChunkLineBytes))
                     : fail(Status::kTooLarge, "trailers longer than " + std::to_string(kMaxChunkTrailerBytes));
        }
        line_.append(in.substr(used, end - used));
        used = end;
        // Without an LF the partial line stays in line_ until the next call.
        if (lf == std::string_view::npos) return Status::kMore;
        ++used;  // the LF
        if (state_ == State::kSizeLine) {
          if (Status s = endSizeLine(); s != Status::kMore) return s;
          continue;
        }
        // Each trailer line counts its bytes plus the LF against the shared budget.
        trailerBytes_ += line_.size() + 1;
        bool blank = line_.empty() || line_ == "\r";
        // A non-blank trailer line needs a colon and must not start with a blank, so folded lines
        // are refused.
        if (!blank && (line_[0] == ' ' || line_[0] == '\t' || line_.find(':') == std::string::npos))
          return fail(Status::kMalformed, "malformed trailer line");
        line_.clear();
        if (blank) {
          state_ = State::kDone;
          return Status::kDone;
        }
        continue;
      }
      case State::kData: {
        std::size_t take = in.size() - used;
        // Takes what this slice holds, up to the rest of the current chunk.
        if (take > remaining_) take = static_cast<std::size_t>(remaining_);
        out.append(in.substr(used, take));
        used += take;
        remaining_ -= take;
        if (remaining_ == 0) state_ = State::kDataEnd;
        continue;
      }
      case State::kDataEnd: {
        char c = in[used++];
        // Accepts one optional CR, remembered across calls in sawCR_, followed by a required LF.
        if (c == '\r' && !sawCR_) {
          sawCR_ = true;
          continue;
        }
        if (c != '\n') return fail(Status::kMalformed, "chunk data not followed by a line end");
        sawCR_ = false;
        state_ = State::kSizeLine;
        continue;
      }
    }
  }
  // The input ran out, so the state decides whether the body has ended.
  if (state_ == State::kFailed) return failed_;
  return state_ == State::kDone ? Status::kDone : Status::kMore;
}

void appendChunk(std::string& out, std::string_view data) {
  // An empty slice is skipped, because a zero-size chunk would mark the end of the body.
  if (data.empty()) return;
  char head[24];
  // Writes the size in lowercase hex followed by CR LF; for example, 300 bytes gives "12c\r\n".
  int n = std::snprintf(head, sizeof head, "%zx\r\n", data.size());
  out.append(head, static_cast<std::size_t>(n));
  out.append(data);
  out.append("\r\n");
}

}  // namespace orvane::http
