// Memory sources and the buffered output channel.
#include "channel/channel.h"

#include <algorithm>
#include <cstring>

namespace ledgrix {

size_t MemorySource::Read(unsigned char* buffer, size_t capacity) {
  size_t n = std::min(capacity, bytes_.size() - pos_);
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

OutputChannel::OutputChannel(ByteSink* sink, size_t buffer_size)
    : sink_(sink), buffer_(new unsigned char[buffer_size]), capacity_(buffer_size) {}

void OutputChannel::PutAcrossFlush(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == capacity_) Flush();
    size_t n = std::min(bytes.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void OutputChannel::PutTranslated(std::string_view bytes) {
  const CharsetTable& table = *charset_;
  for (unsigned char byte : bytes) {
    const CharsetEntry& entry = table[byte];
    unmapped_ += entry.unmapped;
    if (entry.size <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, entry.bytes, entry.size);
      used_ += entry.size;
    } else {
      PutAcrossFlush(entry.view());
    }
  }
}

void OutputChannel::Flush() {
  // The buffer counts as handed on before the write, so that a failed write is never retried
  // on the way out and nothing after the failure reaches the sink.
  size_t n = used_;
  used_ = 0;
  handed_on_ += n;
  if (n > 0) sink_->Write(buffer_.get(), n);
}

void OutputChannel::Close() {
  if (closed_) return;
  Flush();
  closed_ = true;
  sink_->Close();
}

void OutputChannel::FlushQuietly() {
  if (closed_) return;
  try {
    Flush();
  } catch (const RunFailure&) {
  }
}

void OutputChannel::CloseQuietly() {
  if (closed_) return;
  FlushQuietly();
  closed_ = true;
  try {
    sink_->Close();
  } catch (const RunFailure&) {
  }
}

}  // namespace ledgrix
