// The D line: month and day as they come, a one-digit day after a space, the year's last two
// digits (all four in an import-ready file).
#include "convert/advance.h"
#include "convert/converters.h"
#include "output/qif_writer.h"

namespace ledgrix {
namespace {

// The next character as a look-ahead. Line mode: the character at LinePos, with nothing
// moved; the caller moves LinePos past it. Stream mode: the character is read and passed,
// and CurChar and CurText stay as they are.
CharText TakeLookAhead(Conversion& run) {
  if (run.options.LineMode) return LineAt(run, 0);
  return CharText(run.in.ReadSourceChar());
}

}  // namespace

void ConvertDate(Conversion& run) {
  ConversionState& s = run.state;
  // Month: one digit only when a "/" follows it; otherwise two characters and a separator
  // that is passed over unseen.
  CharText look = TakeLookAhead(run);
  if (run.options.LineMode) s.LinePos += 1;
  s.FieldText.Clear();
  s.FieldText.Append(s.CurText);
  if (look.Is('/')) {
    s.FieldText.Append('/');
  } else {
    s.FieldText.Append(look);
    s.FieldText.Append('/');
    Advance(run, 0, 1);
  }

  // Day: in line mode a space as its first character becomes "0".
  if (run.options.LineMode) {
    s.CurText = LineAt(run, 0);
    if (s.CurText.Is(kSpace)) s.CurText.SetChar('0');
    look = LineAt(run, 1);
    s.LinePos += 2;
  } else {
    unsigned char day = run.in.ReadSourceChar();
    look = TakeLookAhead(run);
    s.CurChar = day;
    s.CurText.SetChar(day);
  }
  if (look.Is('/')) {
    s.FieldText.Append(' ');
    s.FieldText.Append(s.CurText);
    s.FieldText.Append('/');
  } else {
    s.FieldText.Append(s.CurText);
    s.FieldText.Append(look);
    s.FieldText.Append('/');
    Advance(run, 0, 1);
  }

  // Year: its third and fourth characters; an import-ready file keeps the first two as well,
  // read by the same steps, so that no reader has to guess the century.
  CharText century[2];
  if (run.options.LineMode) {
    century[0] = LineAt(run, 0);
    century[1] = LineAt(run, 1);
    s.CurText = LineAt(run, 2);
    look = LineAt(run, 3);
    s.LinePos += 4;
  } else {
    // Read into locals first: a store into the state could be any byte the cursor holds.
    unsigned char year[3];
    for (unsigned char& c : year) c = run.in.ReadSourceChar();
    look = TakeLookAhead(run);
    century[0].SetChar(year[0]);
    century[1].SetChar(year[1]);
    s.CurChar = year[2];
    s.CurText.SetChar(year[2]);
  }
  if (run.options.ImportReady) {
    s.FieldText.Append(century[0]);
    s.FieldText.Append(century[1]);
  }
  s.FieldText.Append(s.CurText);
  s.FieldText.Append(look);

  WriteTextLine(run.out, "D", s.FieldText.view());
}

}  // namespace ledgrix
