// The keyboard and the keyboard interrupt: single keys without echo, Ctrl-C noted at once.
#pragma once

namespace ledgrix {

/// Installs the handlers for the interrupt (noted, acted on later) and for the signals that
/// end the process at once (terminal restored first). Ignores SIGPIPE, so that a closed
/// standard output is a failed write.
void InstallSignalHandlers();

/// True once a keyboard interrupt has arrived.
bool InterruptPending();

/// Throws RunInterrupted when an interrupt has arrived.
void ActOnInterrupt();

/// Reads one key press from standard input: one byte, without echo and without Enter when it
/// is a terminal. Throws RunInterrupted on an interrupt and KeyboardEnded at end of input.
unsigned char ReadKey();

/// Puts the terminal back as it was before the first key read; harmless when unchanged.
void RestoreTerminal();

}  // namespace ledgrix
