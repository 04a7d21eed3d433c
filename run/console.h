// The screen channel: everything written appears at once; an interrupt is acted on here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/channel.h"
#include "platform/terminal.h"

namespace ledgrix {

/// Writes straight to its sink, unbuffered. Every write first acts on a pending keyboard
/// interrupt (throws RunInterrupted).
class Console {
 public:
  explicit Console(ByteSink* sink) : sink_(sink) {}

  void Write(std::string_view bytes) {
    ActOnInterrupt();
    sink_->Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  /// Writes the bytes and the line end 13 10 in one write.
  void WriteLine(std::string_view bytes) {
    std::string line(bytes);
    line += "\r\n";
    Write(line);
  }

 private:
  ByteSink* sink_;
};

}  // namespace ledgrix
