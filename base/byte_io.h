// The byte source and sink interfaces: what a channel reads from and writes to, over files or
// over memory.
#pragma once

#include <cstddef>

namespace ledgrix {

/// Where the input cursor takes its bytes from, a block at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Fills up to `capacity` bytes; 0 means the end of the data. Throws RunFailure on failure.
  virtual size_t Read(unsigned char* buffer, size_t capacity) = 0;
  /// Releases the source. Throws RunFailure on failure.
  virtual void Close() {}
};

/// Where a channel's bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes all `size` bytes or throws RunFailure.
  virtual void Write(const unsigned char* bytes, size_t size) = 0;
  /// Releases the sink. Throws RunFailure on failure.
  virtual void Close() {}
};

}  // namespace ledgrix
