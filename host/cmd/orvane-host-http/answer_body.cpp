/*
 * Carries one answer body through its server framing and copies it to the page, re-chunked when
 * `chunkedToPage_`. start() is called once, then take() for each read and serverClosed() when the
 * server closes. end() appends the last chunk and sets kDone. After that, take() and
 * serverClosed() return early, so they add nothing more to `page`.
 */
#include "answer_body.h"

#include <algorithm>

namespace orvane::httpshell {

AnswerBody::AnswerBody(http::BodyFraming framing, long long length, bool chunkedToPage)
    : framing_(framing), left_(framing == http::BodyFraming::kLength ? length : 0), chunkedToPage_(chunkedToPage) {}

AnswerBody::Status AnswerBody::start(std::string& page) {
  if (framing_ == http::BodyFraming::kNone || (framing_ == http::BodyFraming::kLength && left_ == 0)) return end(page);
  return status_;
}

void AnswerBody::emit(std::string_view bytes, std::string& page) const {
  if (chunkedToPage_) {
    http::appendChunk(page, bytes);
  } else {
    page.append(bytes);
  }
}

AnswerBody::Status AnswerBody::end(std::string& page) {
  if (chunkedToPage_) page += http::kLastChunk;
  return status_ = Status::kDone;
}

AnswerBody::Status AnswerBody::take(std::string_view bytes, std::string& page) {
  if (bytes.empty() || status_ == Status::kBroken) return status_;
  if (status_ == Status::kDone || framing_ == http::BodyFraming::kNone) {
    reusable_ = false;  // more than the answer: the connection is not trusted again
    return status_;
  }
  switch (framing_) {
    case http::BodyFraming::kNone: break;
    case http::BodyFraming::kUntilClose: emit(bytes, page); break;
    case http::BodyFraming::kLength: {
      // With `left_` 10 and 25 bytes, 10 go to the page, 15 are extra (not reusable), and `left_`
      // 0 ends the body.
      std::size_t n = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(left_));
      emit(bytes.substr(0, n), page);
      left_ -= static_cast<long long>(n);
      if (n < bytes.size()) reusable_ = false;
      if (left_ == 0) return end(page);
      break;
    }
    case http::BodyFraming::kChunked: {
      std::string decoded;
      std::size_t used = 0;
      auto decoding = chunks_.decode(bytes, decoded, used);
      emit(decoded, page);
      if (decoding == http::ChunkedDecoder::Status::kDone) {
        // Bytes the decoder did not use lie beyond the final chunk.
        if (used < bytes.size()) reusable_ = false;
        return end(page);
      }
      if (decoding != http::ChunkedDecoder::Status::kMore) {
        reusable_ = false;
        return status_ = Status::kBroken;
      }
      break;
    }
  }
  return status_;
}

AnswerBody::Status AnswerBody::serverClosed(std::string& page) {
  reusable_ = false;
  // A finished or broken answer keeps its status, though the connection is still marked not
  // reusable.
  if (status_ != Status::kMore) return status_;
  if (framing_ == http::BodyFraming::kUntilClose) return end(page);
  return status_ = Status::kBroken;
}

}  // namespace orvane::httpshell
