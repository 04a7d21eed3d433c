// The libFuzzer target: the whole conversion in memory over arbitrary bytes, with checks on
// the shape of what it writes.
//
// The first byte chooses the options: bit 0 line mode, bit 1 MYM 10.0 dates, bit 2 bypassed
// splits. When bit 3 is set the same export is converted once more with buffers of 1 to 8
// bytes (bits 4 to 6, plus one) and every channel must come out the same, since the buffer
// size changes no result. When bit 7 is set and every 13 of the export stands right before a
// 10 and every 10 right after a 13, its LF-only copy (each 13 10 written as 10) is converted
// too and must come out the same, but for the count of bytes after an end mark, which is of
// the copy's own bytes, and for a log that reached its limit. The rest of the bytes is the
// export.
//
// What must hold for every input:
// - the run ends (libFuzzer's -timeout catches a loop);
// - the output is a sequence of lines, each ended by 13 10, with no other 13 or 10: no line
//   holds a line end of its own;
// - no output line holds more than 256 bytes before its 13 10, and in line mode only a T
//   line may hold 256;
// - in both layouts the number of ^ lines is the console's transaction total;
// - line mode: the output is a sequence of whole records, each D, T, an optional N, C*, L,
//   further L, S and $ lines (an E line only right after an S line), then P, the A lines, the
//   M lines and ^; the number of records is the console's transaction total. The same holds
//   for the import-ready form of the same export, after its !Type: line, where split memos
//   come as E lines;
// - stream mode: a non-empty output ends with the line ^;
// - the reconciliation of the output against the export, and of the import-ready form's output,
//   never says Reconciled while the number of ^ lines or the total of the T amounts, both
//   counted here, differs from the export's count and total that it gives, nor while a T line
//   holds no amount.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "channel/channel.h"
#include "convert/conversion.h"
#include "reconcile/reconcile.h"

namespace {

struct Written {
  std::string out;
  std::string log;
  std::string console;
};

// The options the low bits of `options` answer: the line layout, MYM 10.0, splits bypassed.
ledgrix::ConversionOptions Settled(unsigned char options, bool import_ready) {
  return {.LineMode = (options & 1) != 0,
          .Version10 = (options & 2) != 0,
          .BypassSplits = (options & 4) != 0,
          .ImportReady = import_ready};
}

Written Convert(std::string_view input, unsigned char options, size_t buffer_size,
                bool import_ready = false) {
  ledgrix::MemorySource source(input);
  ledgrix::MemorySink out, log, console;
  const ledgrix::ConversionOptions settled = Settled(options, import_ready);
  ledgrix::Conversion run(settled, &source, &out, &log, &console, buffer_size);
  ledgrix::SetUpConversion(run, nullptr);
  ledgrix::ConvertExport(run);
  run.out.Close();
  run.log.Close();
  return {out.bytes(), log.bytes(), console.bytes()};
}

[[noreturn]] void Violation(const char* what, std::string_view line) {
  std::fprintf(stderr, "violation: %s\n  line (%zu bytes): \"", what, line.size());
  for (unsigned char c : line.substr(0, 300)) {
    if (c >= 32 && c < 127 && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", c);
    }
  }
  std::fprintf(stderr, "\"\n");
  __builtin_trap();
}

// The bytes split at every 13 10; the bytes after the last 13 10 are `rest`.
std::vector<std::string_view> SplitLines(std::string_view bytes, std::string_view& rest) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  rest = bytes.substr(start);
  return lines;
}

// Where a line-mode record stands after each of its lines.
enum class Stage {
  kOutside,
  kDate,
  kAmount,
  kNumber,
  kCleared,
  kCategories,
  kPayee,
  kAddress,
  kMemo
};

bool Starts(std::string_view line, std::string_view code) {
  return line.substr(0, code.size()) == code;
}

// Walks the records of a line-mode output; gives their number.
int64_t CheckLineModeRecords(const std::vector<std::string_view>& lines) {
  int64_t records = 0;
  Stage stage = Stage::kOutside;
  bool after_split_category = false;  // the line before was an S line
  for (std::string_view line : lines) {
    bool split_category = false;
    if (line.size() > 255 && !Starts(line, "T")) Violation("line longer than 255 bytes", line);
    switch (stage) {
      case Stage::kOutside:
        if (!Starts(line, "D")) Violation("record does not begin with a D line", line);
        stage = Stage::kDate;
        break;
      case Stage::kDate:
        if (!Starts(line, "T")) Violation("D line not followed by a T line", line);
        stage = Stage::kAmount;
        break;
      case Stage::kAmount:
        if (line == "C*") {
          stage = Stage::kCleared;
        } else if (Starts(line, "N")) {
          stage = Stage::kNumber;
        } else {
          Violation("T line not followed by N or C*", line);
        }
        break;
      case Stage::kNumber:
        if (line != "C*") Violation("N line not followed by C*", line);
        stage = Stage::kCleared;
        break;
      case Stage::kCleared:
        if (!Starts(line, "L")) Violation("C* not followed by an L line", line);
        stage = Stage::kCategories;
        break;
      case Stage::kCategories:
        if (Starts(line, "E")) {
          if (!after_split_category) Violation("an E line not right after an S line", line);
          break;
        }
        split_category = Starts(line, "S");
        if (Starts(line, "L") || Starts(line, "S") || Starts(line, "$")) break;
        if (!Starts(line, "P")) Violation("category lines not followed by the P line", line);
        stage = Stage::kPayee;
        break;
      case Stage::kPayee:
      case Stage::kAddress:
      case Stage::kMemo:
        if (line == "^") {
          ++records;
          stage = Stage::kOutside;
        } else if (Starts(line, "A") && stage != Stage::kMemo) {
          stage = Stage::kAddress;
        } else if (Starts(line, "M")) {
          stage = Stage::kMemo;
        } else {
          Violation("held lines not ended by ^", line);
        }
        break;
    }
    after_split_category = split_category;
  }
  if (stage != Stage::kOutside) Violation("output ends inside a record", "");
  return records;
}

// The number in the console line "*** N *** txns processed in all".
int64_t TransactionTotal(const std::string& console) {
  size_t at = console.rfind(" *** txns processed in all\r\n");
  if (at == std::string::npos) Violation("no transaction total on the console", console);
  size_t start = console.rfind("*** ", at);
  if (start == std::string::npos) Violation("no transaction total on the console", console);
  return std::stoll(console.substr(start + 4, at - start - 4));
}

// Whether the export's line ends are all 13 10: then an LF-only copy reads the same.
bool AllLineEndsAreCrLf(std::string_view input) {
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n')) return false;
    if (input[i] == '\n' && (i == 0 || input[i - 1] != '\r')) return false;
  }
  return true;
}

std::string LfOnlyCopy(std::string_view input) {
  std::string copy;
  for (char c : input) {
    if (c != '\r') copy += c;
  }
  return copy;
}

constexpr std::string_view kEndMarkHead = "Conversion stopped at an end-of-file mark (byte 26): ";
constexpr std::string_view kEndMarkTail = " bytes after it were not read";

// The log with the number of its last end-mark line taken out (a line of that form which
// only quotes the input may stand before it, never after); `bytes` gets the number, or -1
// when the log has no such line.
std::string WithoutEndMarkCount(const std::string& log, int64_t& bytes) {
  bytes = -1;
  std::string_view rest;
  std::vector<std::string_view> lines = SplitLines(log, rest);
  for (size_t i = lines.size(); i-- > 0;) {
    std::string_view line = lines[i];
    if (line.substr(0, kEndMarkHead.size()) != kEndMarkHead) continue;
    std::string_view number = line.substr(kEndMarkHead.size());
    size_t digits = 0;
    while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9') ++digits;
    if (digits == 0 || digits > 18 || number.substr(digits) != kEndMarkTail) continue;
    bytes = std::stoll(std::string(number.substr(0, digits)));
    size_t from = static_cast<size_t>(number.data() - log.data());
    return log.substr(0, from) + log.substr(from + digits);
  }
  return log;
}

// An LF-only copy must give the same files; only the count of bytes after an end mark is of
// the copy's own bytes, fewer by the 13s left out behind the mark.
void CheckLfOnlyCopy(std::string_view input, unsigned char options, const Written& written) {
  // A full log's limit grows with the input's own bytes, which the copy has fewer of.
  constexpr std::string_view kFull = " log lines were left out: ";
  if (written.log.find(kFull) != std::string::npos) return;
  Written copy = Convert(LfOnlyCopy(input), options, 1 << 16);
  if (copy.log.find(kFull) != std::string::npos) return;
  if (copy.out != written.out) Violation("an LF-only copy gives another output", "");
  if (copy.console != written.console) Violation("an LF-only copy gives another console", "");
  if (copy.log == written.log) return;
  int64_t original_bytes, copy_bytes;
  std::string original_log = WithoutEndMarkCount(written.log, original_bytes);
  std::string copy_log = WithoutEndMarkCount(copy.log, copy_bytes);
  if (copy_log != original_log || original_bytes < 0 ||
      original_bytes > static_cast<int64_t>(input.size())) {
    Violation("an LF-only copy gives another error log", copy.log);
  }
  std::string_view behind = input.substr(input.size() - static_cast<size_t>(original_bytes));
  int64_t line_ends = 0;
  for (char c : behind) line_ends += c == '\r';
  if (copy_bytes != original_bytes - line_ends) {
    Violation("an LF-only copy counts other bytes after its end mark", copy.log);
  }
}

// The amount of a T line's text as a QIF reader takes it: an optional "-", at most 15 digits,
// a point with one or two decimals or none, at least one digit. False when it is none.
bool AmountOf(std::string_view text, int64_t& cents) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.size() > 15 || decimals.size() > 2 || whole.size() + decimals.size() == 0) {
    return false;
  }
  int64_t value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  int64_t fraction = 0;
  for (char c : decimals) {
    if (c < '0' || c > '9') return false;
    fraction = fraction * 10 + (c - '0');
  }
  if (decimals.size() == 1) fraction *= 10;
  cents = (value * 100 + fraction) * (negative ? -1 : 1);
  return true;
}

// Reconciles `written` against the export and, when the check says Reconciled, holds its
// claims against the ^ lines and T amounts counted here.
void CheckReconciliation(std::string_view input, unsigned char options, const std::string& qif,
                         bool import_ready) {
  ledgrix::MemorySource exported(input);
  ledgrix::MemorySource written(qif);
  ledgrix::ReconcileResult result =
      ledgrix::Reconcile(&exported, &written, Settled(options, import_ready));
  if (!result.Reconciled()) return;
  std::string_view rest;
  int64_t record_ends = 0;
  // The sum in unsigned cents, which wraps alike on both sides.
  uint64_t total = 0;
  for (std::string_view line : SplitLines(qif, rest)) {
    record_ends += line == "^";
    if (line.empty() || line[0] != 'T') continue;
    std::string_view text = line.substr(1);
    if (!import_ready && !text.empty() && text.back() == ' ') text.remove_suffix(1);
    int64_t cents;
    if (!AmountOf(text, cents)) Violation("reconciled with a T line that holds no amount", line);
    total += static_cast<uint64_t>(cents);
  }
  if (record_ends != result.export_transactions) {
    Violation("reconciled while the ^ lines differ from the export's transactions", qif);
  }
  if (total != static_cast<uint64_t>(result.export_total)) {
    Violation("reconciled while the T amounts differ from the export's total", qif);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  unsigned char options = data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  bool line_mode = options & 1;

  Written written = Convert(input, options, 1 << 16);

  std::string_view rest;
  std::vector<std::string_view> lines = SplitLines(written.out, rest);
  if (!rest.empty()) Violation("output does not end with 13 10", rest);
  int64_t record_ends = 0;
  for (std::string_view line : lines) {
    if (line.size() > 256) Violation("line longer than 256 bytes", line);
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      Violation("a line holds a 13 or a 10 of its own", line);
    }
    record_ends += line == "^";
  }
  if (record_ends != TransactionTotal(written.console)) {
    Violation("the number of ^ lines differs from the transaction total", written.console);
  }
  if (line_mode) {
    int64_t records = CheckLineModeRecords(lines);
    if (records != TransactionTotal(written.console)) {
      Violation("record count differs from the transaction total", written.console);
    }
  } else if (!lines.empty() && lines.back() != "^") {
    Violation("stream-mode output does not end with the line ^", lines.back());
  }

  Written ready = Convert(input, options, 1 << 16, /*import_ready=*/true);
  if (line_mode) {
    std::string_view ready_rest;
    std::vector<std::string_view> ready_lines = SplitLines(ready.out, ready_rest);
    if (!ready_rest.empty()) Violation("import-ready output does not end with 13 10", ready_rest);
    if (ready_lines.empty() || ready_lines[0] != "!Type:Bank") {
      Violation("import-ready output does not begin with !Type:Bank", ready.out);
    }
    ready_lines.erase(ready_lines.begin());
    for (std::string_view line : ready_lines) {
      if (line.find_first_of("\r\n") != std::string_view::npos) {
        Violation("an import-ready line holds a 13 or a 10 of its own", line);
      }
    }
    if (CheckLineModeRecords(ready_lines) != TransactionTotal(ready.console)) {
      Violation("import-ready record count differs from the transaction total", ready.console);
    }
  }

  if (options & 8) {
    size_t small_buffer = 1 + ((options >> 4) & 7);
    Written again = Convert(input, options, small_buffer);
    if (again.out != written.out) Violation("output depends on the buffer size", "");
    if (again.log != written.log) Violation("error log depends on the buffer size", "");
    if (again.console != written.console) Violation("console depends on the buffer size", "");
  }
  if ((options & 128) && AllLineEndsAreCrLf(input)) CheckLfOnlyCopy(input, options, written);

  CheckReconciliation(input, options, written.out, false);
  CheckReconciliation(input, options, ready.out, true);
  return 0;
}
