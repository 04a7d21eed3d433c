// The screen channel: everything written appears at once; an interrupt is acted on here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "channel/channel.h"
#include "platform/terminal.h"

namespace ledgrix {

/// Writes straight to its sink, unbuffered. Every write first acts on a pending keyboard
/// interrupt (throws RunInterrupted). It keeps a pointer to the sink, which it does not own
/// and which must outlive it; it never closes the sink. The line end given to SetLineEnd is
/// kept as a view: give it a string literal or another text that outlives the console.
class Console {
 public:
  explicit Console(ByteSink* sink) : sink_(sink) {}

  void Write(std::string_view bytes) {
    ActOnInterrupt();
    sink_->Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  /// Writes the bytes and the line end in one write.
  void WriteLine(std::string_view bytes) {
    std::string line(bytes);
    line += line_end_;
    Write(line);
  }
  /// The line end of WriteLine: 13 10, the console's own; a run without questions, read by
  /// scripts, ends its lines with 10 alone.
  void SetLineEnd(std::string_view line_end) { line_end_ = line_end; }

 private:
  ByteSink* sink_;
  std::string_view line_end_ = "\r\n";
};

}  // namespace ledgrix
