// The one instance of everything a run owns: its state, its channels and its registries.
#pragma once

#include <cstddef>

#include "diagnostics/sorted_text_set.h"
#include "input/input_cursor.h"
#include "platform/channel.h"
#include "run/console.h"
#include "run/conversion_state.h"

namespace ledgrix {

/// Handed by reference to every recogniser, converter and writer. The channels work over
/// any source and sinks, so a conversion runs over files or wholly in memory.
struct Conversion {
  Conversion(ByteSource* input, ByteSink* output, ByteSink* error_log, ByteSink* screen,
             size_t buffer_size = 1 << 16)
      : in(input, buffer_size), out(output, buffer_size), log(error_log, buffer_size),
        console(screen) {}

  ConversionState state;
  InputCursor in;       ///< InFile
  OutputChannel out;    ///< OutFile
  OutputChannel log;    ///< ErrLog
  Console console;      ///< Console
  SortedTextSet ColonSet;
  SortedTextSet SlashSet;
  SortedTextSet LongSet;
};

/// From the skip of the input's first line to the release of the registries: the main loop
/// of the chosen mode, the final flush, the log lines on entries left out and on data behind
/// an end mark, the two total lines and the report sections. The options in `run.state` must
/// be set. Leaves the channels open.
void ConvertExport(Conversion& run);

}  // namespace ledgrix
