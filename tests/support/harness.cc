// Conversions in memory, byte comparison with escaped output, and files read and written
// whole: what the tests of both systems share.
#include "tests/support/harness.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "output/qif_writer.h"

namespace ledgrix::testing {

// The source and sinks are declared before the Conversion that holds pointers to them, so they are
// destroyed after it.
Converted ConvertInMemory(std::string_view input, const ConversionOptions& options,
                          size_t buffer_size, const CharsetTable* charset) {
  MemorySource source(input);
  MemorySink out, log, console;
  Conversion run(options, &source, &out, &log, &console, buffer_size);
  SetUpConversion(run, charset);
  ConvertExport(run);
  // Both channels are closed before the sinks are read, so that no buffered bytes are missing from
  // the result.
  run.out.Close();
  run.log.Close();
  return {out.bytes(), log.bytes(), console.bytes(), run.out.UnmappedCount(),
          run.log.UnmappedCount()};
}

// The source reads the member copy of the input, so a caller may pass a temporary; this needs
// input_ declared before source_.
MemoryConversion::MemoryConversion(std::string_view input, const ConversionOptions& options)
    : input_(input), source_(input_) {
  run_ = std::make_unique<Conversion>(options, &source_, &out_, &log_, &console_);
  SetUpConversion(*run_, nullptr);
}

void MemoryConversion::SetLine(std::string_view line, int line_pos) {
  line_ = Text(line);
  // The view is of the member, so RecordLine holds only until the next SetLine or the end of this
  // object.
  run_->state.RecordLine = line_.view();
  run_->state.LinePos = line_pos;
}

std::string MemoryConversion::FlushedOut() {
  run_->out.Flush();
  return out_.bytes();
}

std::string MemoryConversion::FlushedLog() {
  run_->log.Flush();
  return log_.bytes();
}

// Turns a code known at run time into the template argument the amount and category writers take;
// an unlisted code goes to the text writer unchanged.
void WriteLineOfCode(Conversion& run, std::string_view code, std::string_view text) {
  if (code == "T") {
    WriteAmountLine<'T'>(run.out, run.options, text);
  } else if (code == "$") {
    WriteAmountLine<'$'>(run.out, run.options, text);
  } else if (code == "L") {
    WriteCategoryLine<'L'>(run.out, run.options, text);
  } else if (code == "S") {
    WriteCategoryLine<'S'>(run.out, run.options, text);
  } else {
    WriteTextLine(run.out, code, text);
  }
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\r\n";
  return all;
}

std::string Escape(std::string_view bytes) {
  std::string shown;
  // Unsigned, so that a byte such as 0xE9 compares as 233 and prints as \xe9; a negative char
  // would fall under 32 and print sign-extended.
  for (unsigned char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\') {
      // Doubled, so that a backslash in the data cannot be mistaken for the start of an escape.
      shown += "\\\\";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  // Find the first line (ended by 10) in which they differ.
  size_t line_start = 0;
  int line_number = 1;
  size_t i = 0;
  // Stops at the first difference or at the end of the shorter text. For "a\r\nb" and "a\r\nc" it
  // ends with i = 3, line_start = 3 and line_number = 2.
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
    if (expected[i] == '\n') {
      line_start = i + 1;
      ++line_number;
    }
    ++i;
  }
  auto line_of = [line_start](std::string_view bytes) {
    // line_start never exceeds either size, so substr cannot throw; a text that ends there shows
    // as an empty line.
    size_t end = bytes.find('\n', line_start);
    return bytes.substr(line_start, end == std::string_view::npos ? end : end + 1 - line_start);
  };
  return ::testing::AssertionFailure()
         << "first difference in line " << line_number << " (byte " << i << ")\n"
         << "  expected: \"" << Escape(line_of(expected)) << "\"\n"
         << "  actual:   \"" << Escape(line_of(actual)) << "\"\n"
         << "  (expected " << expected.size() << " bytes, actual " << actual.size() << ")";
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A failed expectation does not stop the test: the caller then gets an empty string.
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(file.good()) << "cannot write " << path;
}

}  // namespace ledgrix::testing
