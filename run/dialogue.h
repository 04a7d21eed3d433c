// The dialogue: the banner, the checks of the two names, the questions answered by single
// keys, and the screen's lines of its refusals and of its ends.
#pragma once

#include <memory>

#include "channel/channel.h"
#include "channel/console.h"
#include "run/run_voice.h"

namespace ledgrix {

/// One question answered by a single key, echoed in upper case; true for Y and y. With
/// `end_line` the prompt stands on a line of its own, else the key follows it.
bool AskYesNo(Console& console, const char* prompt, bool end_line);

/// The dialogue on `screen`, which must outlive it: refusals are a line and an empty line on
/// the screen and end the run with kExitNormal, a failure is the line "Runtime error NNN at
/// CCCC:OOOO.", Ctrl-C and the end of the keys end it with 255.
std::unique_ptr<RunVoice> MakeDialogue(ByteSink* screen);

}  // namespace ledgrix
