// The one instance of everything a run owns: its state, its channels and its registries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/conversion_options.h"
#include "channel/channel.h"
#include "channel/console.h"
#include "convert/conversion_state.h"
#include "diagnostics/error_log.h"
#include "diagnostics/name_memo.h"
#include "diagnostics/sorted_text_set.h"
#include "input/input_cursor.h"
#include "platform/charset.h"

namespace ledgrix {

/// How the console follows a conversion: the progress and total lines of the dialogue; one
/// line rewritten in place on a terminal; or nothing, for a run whose output a script reads.
enum class ConsoleForm { kDialogue, kInPlace, kQuiet };

/// Handed by reference to every recogniser, converter and writer. The channels work over
/// any source and sinks, so a conversion runs over files or wholly in memory.
///
/// Ownership: the conversion owns its options (its own copy of the value the run settled,
/// read in place by every step), its state, its channels' buffers and its registries. It
/// does not own the source and the three sinks it is built over: the caller keeps them
/// alive, and does not move them, until the conversion is destroyed, and closes them
/// through the channels (in.Close, out.Close, log.Close) or itself.
struct Conversion {
  Conversion(const ConversionOptions& settled, ByteSource* input, ByteSink* output,
             ByteSink* error_log, ByteSink* screen, size_t buffer_size = 1 << 16)
      : options(settled),
        in(input, buffer_size),
        out(output, buffer_size),
        log(error_log, buffer_size),
        console(screen) {}

  /// What the answers and the options settled: the same for the whole run. The state holds
  /// only what changes while the export is read.
  const ConversionOptions options;
  ConversionState state;
  InputCursor in;     ///< InFile
  OutputChannel out;  ///< OutFile
  OutputChannel log;  ///< ErrLog
  Console console;    ///< Console
  SortedTextSet ColonSet;
  SortedTextSet SlashSet;
  SortedTextSet LongSet;
  /// Every category name adjusted so far beside its adjusted form: what the registries and
  /// the rules would give again.
  NameMemo AdjustedNames;

  ConsoleForm console_form = ConsoleForm::kDialogue;

  /// Usual lines are read in one pass (convert/usual_line.h); when false, every line takes
  /// the step-by-step converters. Both ways write the same bytes: the differential fuzz
  /// target and the tests switch it off to compare.
  bool usual_lines = true;

  /// The error log's channel with its bound and the input that raises it: what LogLine and
  /// LogEntry write through.
  ErrorLog error_log() { return {log, state.Log, in, LogEntries}; }

  /// The entries of each kind written to the log, for the summary.
  LogCounts LogEntries;
};

/// Makes a fresh conversion ready for ConvertExport, or for one converter at a time: the
/// first-line state, the counters of the progress lines, and the character set of the texts
/// (`charset` may be null and must outlive the conversion). The program, the tests, the
/// fuzz target and the benchmark all set a conversion up through it.
void SetUpConversion(Conversion& run, const CharsetTable* charset);

/// What a conversion counted, for the summary of a run without questions.
struct Totals {
  int64_t transactions = 0;       ///< the console's transaction total
  int64_t category_lines = 0;     ///< L lines written
  int64_t split_lines = 0;        ///< S lines written
  uint64_t unmapped_bytes = 0;    ///< bytes written as U+FFFD (with a character set)
  bool data_after_title = false;  ///< the export holds more than its title line
};

/// From the skip of the input's first line to the release of the registries: the main loop
/// of the chosen mode, the final flush, the log lines on entries left out and on data behind
/// an end mark, the two total lines (in the dialogue form of the console) and the report
/// sections. The conversion must be set up by SetUpConversion. Leaves the channels open.
Totals ConvertExport(Conversion& run);

}  // namespace ledgrix
