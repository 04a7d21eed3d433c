// The buffered output channel over sinks that fail: a failed write ends the run with its
// failure, and the way out after it hands on nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "channel/channel.h"
#include "diagnostics/error_log.h"
#include "output/qif_writer.h"
#include "platform/files.h"
#include "tests/support/harness.h"

namespace ledgrix {
namespace {

using testing::Escape;

const RunFailure kFull{kWriteFault, Channel::kOutFile, Operation::kWrite};

/// A sink that fails its `fail_on`-th write (1-based; 0 never), and its close when asked to.
/// A failed write keeps nothing; every other write is kept.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(int fail_on, bool fail_close = false)
      : fail_on_(fail_on), fail_close_(fail_close) {}
  void Write(const unsigned char* bytes, size_t size) override {
    ++writes;
    if (writes == fail_on_) throw kFull;
    kept.append(reinterpret_cast<const char*>(bytes), size);
  }
  void Close() override {
    ++closes;
    if (fail_close_) throw RunFailure{kWriteFault, Channel::kOutFile, Operation::kClose};
  }

  int writes = 0;
  int closes = 0;
  std::string kept;

 private:
  int fail_on_;
  bool fail_close_;
};

void ExpectFailure(const std::function<void()>& step, const RunFailure& expected,
                   const char* shows) {
  try {
    step();
    ADD_FAILURE() << shows << ": no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.code, expected.code) << shows;
    EXPECT_EQ(failure.channel, expected.channel) << shows;
    EXPECT_EQ(failure.operation, expected.operation) << shows;
  }
}

TEST(OutputChannel, AWriteFailurePropagates) {
  struct Case {
    const char* shows;
    size_t buffer_size;
    std::function<void(OutputChannel&)> step;
  };
  const std::vector<Case> cases = {
      {"a put that fills the buffer", 4, [](OutputChannel& c) { c.Put("abcdef"); }},
      {"a line end that overflows the buffer", 2,
       [](OutputChannel& c) {
         c.Put("ab");
         c.EndLine();
       }},
      {"a flush", 64,
       [](OutputChannel& c) {
         c.Put("ab");
         c.Flush();
       }},
      {"a close", 64,
       [](OutputChannel& c) {
         c.Put("ab");
         c.Close();
       }},
  };
  for (const Case& c : cases) {
    FailingSink sink(1);
    OutputChannel channel(&sink, c.buffer_size);
    ExpectFailure([&] { c.step(channel); }, kFull, c.shows);
    EXPECT_EQ(sink.writes, 1) << c.shows;
  }
}

TEST(OutputChannel, NothingIsRetriedAfterAFailedFlush) {
  // The sink would take a second write: a retry would show in what it kept.
  FailingSink sink(1);
  OutputChannel channel(&sink, 64);
  channel.Put("D12/31/93\r\n");
  ExpectFailure([&] { channel.Flush(); }, kFull, "the flush");
  channel.CloseQuietly();
  EXPECT_EQ(sink.writes, 1);
  EXPECT_EQ(Escape(sink.kept), "");
  EXPECT_EQ(sink.closes, 1);
}

TEST(OutputChannel, BytesBeforeTheFailureAreKeptAndNoneAfterIt) {
  FailingSink sink(2);
  OutputChannel channel(&sink, 4);
  channel.Put("abcdefgh");  // "abcd" handed on, "efgh" in the buffer
  EXPECT_EQ(sink.kept, "abcd");
  ExpectFailure([&] { channel.Put("ij"); }, kFull, "the second block");
  channel.CloseQuietly();
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(Escape(sink.kept), "abcd");
  EXPECT_EQ(sink.closes, 1);
}

TEST(OutputChannel, CloseQuietlyHandsOnWhatItCanAndReportsNothing) {
  struct Case {
    const char* shows;
    bool fail_close;
  };
  const std::vector<Case> cases = {
      {"a sink that closes", false},
      {"a sink whose close fails", true},
  };
  for (const Case& c : cases) {
    FailingSink sink(0, c.fail_close);
    OutputChannel channel(&sink, 64);
    channel.Put("abc");
    channel.CloseQuietly();
    EXPECT_EQ(sink.kept, "abc") << c.shows;
    EXPECT_EQ(sink.closes, 1) << c.shows;
    channel.CloseQuietly();
    EXPECT_EQ(sink.closes, 1) << c.shows << ": closed once";
  }
}

TEST(OutputChannel, AFailedCloseOfTheSinkPropagates) {
  FailingSink sink(0, true);
  OutputChannel channel(&sink, 64);
  channel.Put("abc");
  ExpectFailure([&] { channel.Close(); },
                RunFailure{kWriteFault, Channel::kOutFile, Operation::kClose}, "the close");
  EXPECT_EQ(sink.kept, "abc");
}

TEST(OutputChannel, TheBufferSizeChangesNoByte) {
  const std::vector<std::string> pieces = {"D12/31/93", "\r\n", "", std::string(300, 'x'),
                                           "\x1a\r\n"};
  std::string all;
  for (const std::string& p : pieces) all += p;
  for (size_t size : {1, 2, 3, 7, 1 << 16}) {
    FailingSink sink(0);
    OutputChannel channel(&sink, size);
    for (const std::string& p : pieces) channel.Put(p);
    channel.Close();
    EXPECT_EQ(Escape(sink.kept), Escape(all)) << "buffer " << size;
    EXPECT_EQ(sink.closes, 1) << "buffer " << size;
  }
}

TEST(OutputChannel, WritersPassTheFailureOn) {
  struct Case {
    const char* shows;
    std::function<void(Conversion&)> step;
  };
  const std::vector<Case> cases = {
      {"a QIF line", [](Conversion& run) { WriteTextLine(run.out, "D", "12/31/93"); }},
      {"a log line",
       [](Conversion& run) { LogLine(run.error_log(), Text("unexpected end of transaction")); }},
  };
  for (const Case& c : cases) {
    MemorySource input("");
    FailingSink out(1), log(1);
    MemorySink screen;
    // A one-byte buffer hands the first byte on as soon as the second arrives.
    const ConversionOptions options;
    Conversion run(options, &input, &out, &log, &screen, 1);
    ExpectFailure([&] { c.step(run); }, kFull, c.shows);
  }
}

TEST(OutputChannel, AFullDiskEndsWithWriteFault) {
  // The output as a run opens it: a device may be the output, the log stays a file.
  testing::TempDir dir;
  dir.Write("in.txt", "x");
  InputFile input = OpenInputFile(dir.File("in.txt"));
  OutputFiles files = CreateOutputFiles(input.id, "/dev/full", dir.File("errfile.txt"));
  OutputChannel channel(files.output.get(), 64);
  channel.Put("D12/31/93\r\n");
  ExpectFailure([&] { channel.Flush(); }, kFull, "writing to /dev/full");
  channel.CloseQuietly();
}

}  // namespace
}  // namespace ledgrix
