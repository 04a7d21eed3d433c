// The byte sources and sinks over memory, and the buffered output channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/byte_io.h"
#include "base/failure.h"
#include "platform/charset.h"

namespace ledgrix {

/// A source over bytes held in memory; for tests and the in-memory conversion. It keeps a
/// view of the bytes, which must outlive it.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t Read(unsigned char* buffer, size_t capacity) override;

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

/// A sink that collects what is written into a string.
class MemorySink : public ByteSink {
 public:
  void Write(const unsigned char* bytes, size_t size) override {
    bytes_.append(reinterpret_cast<const char*>(bytes), size);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// A text channel written through a buffer: the QIF output and the error log.
///
/// The channel owns its buffer; it keeps a pointer to `sink` and, after SetCharset, to the
/// table, neither of which it owns: both must outlive it. Bytes still in the buffer when the
/// channel is destroyed are lost: Flush or Close hands them on. Close closes the sink; the
/// destructor does not.
class OutputChannel {
 public:
  explicit OutputChannel(ByteSink* sink, size_t buffer_size = 1 << 16);

  /// From now on Put and PutLine write each byte as its UTF-8 form in `table`; nullptr, the
  /// start, copies the bytes as they are. The table must outlive the channel. Line ends and
  /// the Raw writes are never translated.
  void SetCharset(const CharsetTable* table) { charset_ = table; }
  /// The bytes written as U+FFFD because the set does not map them.
  size_t UnmappedCount() const { return unmapped_; }

  void Put(std::string_view bytes) {
    if (charset_) {
      PutTranslated(bytes);
    } else {
      PutRaw(bytes);
    }
  }
  /// Writes the bytes as they are, whatever the charset.
  void PutRaw(std::string_view bytes) {
    if (bytes.size() <= capacity_ - used_) {
      // An empty view may have no bytes behind it at all (a null pointer), which memcpy
      // must not be given.
      if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      PutAcrossFlush(bytes);
    }
  }
  /// Writes the line end 13 10.
  void EndLine() { PutRaw(std::string_view("\r\n", 2)); }
  /// Writes `head`, `body` and the line end.
  void PutLine(std::string_view head, std::string_view body) {
    if (charset_) {
      PutTranslated(head);
      PutTranslated(body);
      EndLine();
    } else {
      PutRawLine(head, body);
    }
  }
  /// PutLine with the bytes as they are, whatever the charset: for the lines that are not
  /// the export's text, such as the account and type lines as given on the command line.
  void PutRawLine(std::string_view head, std::string_view body) {
    size_t size = head.size() + body.size() + 2;
    if (size > capacity_ - used_) {
      PutRaw(head);
      PutRaw(body);
      EndLine();
      return;
    }
    unsigned char* to = buffer_.get() + used_;
    if (!head.empty()) std::memcpy(to, head.data(), head.size());
    if (!body.empty()) std::memcpy(to + head.size(), body.data(), body.size());
    to[size - 2] = '\r';
    to[size - 1] = '\n';
    used_ += size;
  }
  /// For writers that put a line's bytes straight into the buffer: the place for the next
  /// `size` bytes when the buffer has that much room left and bytes are written as they are
  /// (no charset); otherwise null, and the writer goes through Put. What is put there counts
  /// as written only with Commit(size); any other write first makes the place stale.
  unsigned char* Room(size_t size) {
    return charset_ == nullptr && size <= capacity_ - used_ ? buffer_.get() + used_ : nullptr;
  }
  void Commit(size_t size) { used_ += size; }
  /// Hands the buffered bytes to the sink.
  void Flush();
  /// The bytes handed to the sink so far.
  uint64_t BytesHandedOn() const { return handed_on_; }
  /// Flushes and closes the sink.
  void Close();
  /// On the way out after a failure: hands on what it can, closes, and reports nothing.
  void CloseQuietly();
  /// The same without closing.
  void FlushQuietly();

 private:
  void PutAcrossFlush(std::string_view bytes);
  void PutTranslated(std::string_view bytes);

  ByteSink* sink_;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  uint64_t handed_on_ = 0;
  bool closed_ = false;
  const CharsetTable* charset_ = nullptr;
  size_t unmapped_ = 0;
};

}  // namespace ledgrix
