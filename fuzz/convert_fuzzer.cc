// The libFuzzer target: the whole conversion in memory over arbitrary bytes, with checks on
// the shape of what it writes.
//
// The first byte chooses the options: bit 0 line mode, bit 1 MYM 10.0 dates, bit 2 bypassed
// splits. When bit 3 is set the same export is converted once more with buffers of 1 to 8
// bytes (bits 4 to 6, plus one) and every channel must come out the same, since the buffer
// size changes no result. When bit 7 is set and every 13 of the export stands right before a
// 10 and every 10 right after a 13, its LF-only copy (each 13 10 written as 10) is converted
// too and must come out the same, but for the count of bytes after an end mark, which is of
// the copy's own bytes, and for a log that reached its limit.
//
// The second byte is the command line, read as the program reads it: bit 0 --import-ready
// (the form that the buffer sizes and the LF-only copy repeat; the other form is converted
// and checked too), bit 1 --full-categories, bits 2 and 3 --charset (none, CP850, CP1252,
// ISO-8859-15), bit 4 --bypass-splits (which answers the third question yes), bits 5 and 6
// --mym10 (none, --mym10, --no-mym10, none), which answers the second question in place of
// the first byte's bit 1. The rest of the bytes is the export.
//
// What must hold for every input:
// - the run ends (libFuzzer's -timeout catches a loop);
// - the output is a sequence of lines, each ended by 13 10, with no other 13 or 10: no line
//   holds a line end of its own;
// - the import-ready form begins with its line !Type:Bank;
// - no output line holds more than 256 characters before its 13 10 (bytes without a
//   charset), and in line mode only a T line may hold 256, or with --full-categories an L or
//   S line too;
// - with splits bypassed, no S, $ or E line;
// - with a charset, every channel is the one written without it, each byte turned into its
//   UTF-8 form by the set's table, but for a log that reached its limit;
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

// The choices of one conversion: the options it settles, and the set its texts are written
// from (none: as they are).
struct Setup {
  ledgrix::ConversionOptions options;
  const ledgrix::CharsetTable* charset = nullptr;
};

// The tables of the sets the second byte names, built once.
const ledgrix::CharsetTable* CharsetOf(unsigned choice) {
  static const char* const kNames[] = {"CP850", "CP1252", "ISO-8859-15"};
  static ledgrix::CharsetResult tables[3] = {ledgrix::BuildCharsetTable(kNames[0]),
                                             ledgrix::BuildCharsetTable(kNames[1]),
                                             ledgrix::BuildCharsetTable(kNames[2])};
  if (choice == 0) return nullptr;
  ledgrix::CharsetResult& built = tables[choice - 1];
  if (built.status != ledgrix::CharsetStatus::kReady) {
    std::fprintf(stderr, "no table for %s\n", kNames[choice - 1]);
    __builtin_trap();
  }
  return &built.table;
}

// The first byte's answers, then the second byte's options over them, as the dialogue
// takes an option in place of a question.
Setup SetupOf(unsigned char answers, unsigned char options) {
  unsigned mym10 = (options >> 5) & 3;
  Setup setup;
  setup.options = {
      .LineMode = (answers & 1) != 0,
      .Version10 = mym10 == 1 || mym10 == 2 ? mym10 == 1 : (answers & 2) != 0,
      .BypassSplits = (answers & 4) != 0 || (options & 16) != 0,
      .FullCategories = (options & 2) != 0,
      .ImportReady = (options & 1) != 0,
  };
  setup.charset = CharsetOf((options >> 2) & 3);
  return setup;
}

Written Convert(std::string_view input, const Setup& setup, size_t buffer_size) {
  ledgrix::MemorySource source(input);
  ledgrix::MemorySink out, log, console;
  ledgrix::Conversion run(setup.options, &source, &out, &log, &console, buffer_size);
  ledgrix::SetUpConversion(run, setup.charset);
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

// The characters of an output line: its bytes, or with a charset the UTF-8 characters that
// each stand for one byte of the export.
size_t Characters(std::string_view line, const Setup& setup) {
  if (!setup.charset) return line.size();
  size_t characters = 0;
  for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
  return characters;
}

// Whether a line-mode line may hold 256 characters: a T line carries its whole amount, and
// with whole names an L or S line its whole name.
bool MayHold256(std::string_view line, const Setup& setup) {
  return Starts(line, "T") ||
         (setup.options.FullCategories && (Starts(line, "L") || Starts(line, "S")));
}

// Walks the records of a line-mode output; gives their number.
int64_t CheckLineModeRecords(const std::vector<std::string_view>& lines, const Setup& setup) {
  int64_t records = 0;
  Stage stage = Stage::kOutside;
  bool after_split_category = false;  // the line before was an S line
  for (std::string_view line : lines) {
    bool split_category = false;
    if (Characters(line, setup) > 255 && !MayHold256(line, setup)) {
      Violation("line longer than 255 characters", line);
    }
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
void CheckLfOnlyCopy(std::string_view input, const Setup& setup, const Written& written) {
  // A full log's limit grows with the input's own bytes, which the copy has fewer of.
  constexpr std::string_view kFull = " log lines were left out: ";
  if (written.log.find(kFull) != std::string::npos) return;
  Written copy = Convert(LfOnlyCopy(input), setup, 1 << 16);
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

// The checks on the shape of one conversion's channels, whatever its options.
void CheckForm(const Written& written, const Setup& setup) {
  std::string_view rest;
  std::vector<std::string_view> lines = SplitLines(written.out, rest);
  if (!rest.empty()) Violation("output does not end with 13 10", rest);
  if (setup.options.ImportReady) {
    if (lines.empty() || lines[0] != "!Type:Bank") {
      Violation("import-ready output does not begin with !Type:Bank", written.out);
    }
    lines.erase(lines.begin());
  }
  int64_t record_ends = 0;
  for (std::string_view line : lines) {
    if (Characters(line, setup) > 256) Violation("line longer than 256 characters", line);
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      Violation("a line holds a 13 or a 10 of its own", line);
    }
    if (setup.options.BypassSplits &&
        (Starts(line, "S") || Starts(line, "$") || Starts(line, "E"))) {
      Violation("a split line although splits are bypassed", line);
    }
    record_ends += line == "^";
  }
  int64_t transactions = TransactionTotal(written.console);
  if (record_ends != transactions) {
    Violation("the number of ^ lines differs from the transaction total", written.console);
  }
  if (setup.options.LineMode) {
    if (CheckLineModeRecords(lines, setup) != transactions) {
      Violation("record count differs from the transaction total", written.console);
    }
  } else if (!lines.empty() && lines.back() != "^") {
    Violation("stream-mode output does not end with the line ^", lines.back());
  }
}

// The bytes with each turned into its UTF-8 form by the table.
std::string Translated(std::string_view bytes, const ledgrix::CharsetTable& table) {
  std::string translated;
  for (unsigned char c : bytes) translated += table[c].view();
  return translated;
}

// A charset changes only how each byte is written: the conversion without it, translated,
// gives the same channels. A full log's limit counts the bytes written, which grow.
void CheckCharset(std::string_view input, const Setup& setup, const Written& written) {
  Setup bytes_as_they_are = setup;
  bytes_as_they_are.charset = nullptr;
  Written plain = Convert(input, bytes_as_they_are, 1 << 16);
  const ledgrix::CharsetTable& table = *setup.charset;
  if (Translated(plain.out, table) != written.out) {
    Violation("a charset changes more than each byte's form in the output", written.out);
  }
  if (plain.console != written.console) Violation("a charset changes the console", written.console);
  constexpr std::string_view kFull = " log lines were left out: ";
  if (plain.log.find(kFull) != std::string::npos || written.log.find(kFull) != std::string::npos) {
    return;
  }
  if (Translated(plain.log, table) != written.log) {
    Violation("a charset changes more than each byte's form in the error log", written.log);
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
void CheckReconciliation(std::string_view input, const Setup& setup, const std::string& qif) {
  ledgrix::MemorySource exported(input);
  ledgrix::MemorySource written(qif);
  ledgrix::ReconcileResult result = ledgrix::Reconcile(&exported, &written, setup.options);
  bool import_ready = setup.options.ImportReady;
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
  if (size < 2) return 0;
  Setup setup = SetupOf(data[0], data[1]);
  std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  Written written = Convert(input, setup, 1 << 16);
  CheckForm(written, setup);
  Setup other_form = setup;
  other_form.options.ImportReady = !setup.options.ImportReady;
  Written other = Convert(input, other_form, 1 << 16);
  CheckForm(other, other_form);
  if (setup.charset) CheckCharset(input, setup, written);

  unsigned char answers = data[0];
  if (answers & 8) {
    size_t small_buffer = 1 + ((answers >> 4) & 7);
    Written again = Convert(input, setup, small_buffer);
    if (again.out != written.out) Violation("output depends on the buffer size", "");
    if (again.log != written.log) Violation("error log depends on the buffer size", "");
    if (again.console != written.console) Violation("console depends on the buffer size", "");
  }
  if ((answers & 128) && AllLineEndsAreCrLf(input)) CheckLfOnlyCopy(input, setup, written);

  CheckReconciliation(input, setup, written.out);
  CheckReconciliation(input, other_form, other.out);
  return 0;
}
