// The libFuzzer target that holds the usual-line path to the step-by-step converters: every
// export is converted twice in memory, with the usual lines read in one pass and with every
// line taken step by step (Conversion::usual_lines), and the two runs must agree on every
// byte of the QIF file, of errfile.txt and of the console, on the totals and on the count of
// log entries of each kind.
//
// The first byte chooses how the export is read: bit 0 line mode, bit 1 MYM 10.0 dates
// (--mym10), bit 2 bypassed splits (--bypass-splits), bit 3 --import-ready, bit 4
// --full-categories, bit 5 --charset (CP1252), bits 6 and 7 the input buffer (64 KiB, or 7,
// 64 or 300 bytes, so that lines also fall across a buffer's end). The rest is the export.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "channel/channel.h"
#include "convert/conversion.h"
#include "platform/charset.h"

namespace {

struct Written {
  std::string out;
  std::string log;
  std::string console;
  ledgrix::Totals totals;
  ledgrix::LogCounts counts;
};

const ledgrix::CharsetTable* Cp1252() {
  static const ledgrix::CharsetResult result = ledgrix::BuildCharsetTable("CP1252");
  return result.status == ledgrix::CharsetStatus::kReady ? &result.table : nullptr;
}

Written Convert(std::string_view input, unsigned char options, bool usual_lines) {
  constexpr size_t kBufferSizes[4] = {1 << 16, 7, 64, 300};
  ledgrix::MemorySource source(input);
  ledgrix::MemorySink out, log, console;
  const ledgrix::ConversionOptions settled = {.LineMode = (options & 1) != 0,
                                              .Version10 = (options & 2) != 0,
                                              .BypassSplits = (options & 4) != 0,
                                              .FullCategories = (options & 16) != 0,
                                              .ImportReady = (options & 8) != 0};
  ledgrix::Conversion run(settled, &source, &out, &log, &console, kBufferSizes[options >> 6]);
  run.usual_lines = usual_lines;
  ledgrix::SetUpConversion(run, options & 32 ? Cp1252() : nullptr);
  Written written;
  written.totals = ledgrix::ConvertExport(run);
  run.out.Close();
  run.log.Close();
  written.out = out.bytes();
  written.log = log.bytes();
  written.console = console.bytes();
  written.counts = run.LogEntries;
  return written;
}

// Bytes as they can be read on a terminal: other than printable ASCII as \xNN.
void PrintEscaped(const char* label, std::string_view bytes) {
  std::fprintf(stderr, "  %s\"", label);
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", c);
    }
  }
  std::fprintf(stderr, "\"\n");
}

// The first byte where `a` and `b` differ, with the bytes around it in each, then a trap.
[[noreturn]] void Disagree(const char* what, std::string_view a, std::string_view b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::fprintf(stderr, "the two paths disagree on %s at byte %zu (of %zu and %zu)\n", what, at,
               a.size(), b.size());
  size_t from = at < 60 ? 0 : at - 60;
  PrintEscaped("usual-line path: ", a.substr(from, 120));
  PrintEscaped("step by step:    ", b.substr(from, 120));
  __builtin_trap();
}

void Require(const char* what, int64_t a, int64_t b) {
  if (a != b) Disagree(what, std::to_string(a), std::to_string(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  unsigned char options = data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  Written usual = Convert(input, options, true);
  Written stepwise = Convert(input, options, false);
  if (usual.out != stepwise.out) Disagree("the QIF file", usual.out, stepwise.out);
  if (usual.log != stepwise.log) Disagree("errfile.txt", usual.log, stepwise.log);
  if (usual.console != stepwise.console) Disagree("the console", usual.console, stepwise.console);
  Require("the transactions", usual.totals.transactions, stepwise.totals.transactions);
  Require("the L lines", usual.totals.category_lines, stepwise.totals.category_lines);
  Require("the S lines", usual.totals.split_lines, stepwise.totals.split_lines);
  Require("the unmapped bytes", static_cast<int64_t>(usual.totals.unmapped_bytes),
          static_cast<int64_t>(stepwise.totals.unmapped_bytes));
  Require("the data after the title", usual.totals.data_after_title,
          stepwise.totals.data_after_title);
  for (int kind = 0; kind < ledgrix::kLogKinds; ++kind)
    Require("a kind of log entry", usual.counts.of[kind], stepwise.counts.of[kind]);
  return 0;
}
