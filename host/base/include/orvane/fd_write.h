#pragma once
// The one loop that writes whole buffers to a descriptor: sockets (without
// SIGPIPE: a gone peer is an error return) and files alike.
#include <sys/uio.h>

#include <cstddef>

namespace orvane {

// Writes every byte of the `count` buffers, retrying short writes and
// interruptions. The buffers are advanced in place. False on an error (errno
// set), e.g. when the peer of a socket has gone.
bool writeAllTo(int fd, iovec* iov, int count);

// One buffer.
inline bool writeAllTo(int fd, const char* data, std::size_t size) {
  iovec iov{const_cast<char*>(data), size};
  return writeAllTo(fd, &iov, 1);
}

}  // namespace orvane
