// The interrupts of a run, for both programs. SIGINT, SIGTERM and SIGHUP only note the signal;
// the run ends at the next point that asks (EndIfInterrupted), through the end that the program
// installed, with status 128 plus the signal: orvelt's end runs its exit hooks, orvelt-fmt's
// removes its temporary files. A signal that comes while the process is already ending ends it
// at once. The blocking calls of this layer ask when they are interrupted, so this module sits
// below them and knows nothing of how the program ends.
//
// A program with threads keeps the signals off its helpers, so that they interrupt the one
// thread that may block on a terminal or a pipe; every thread asks at its own points.
#pragma once

/// A run ended by a signal ends with this status plus the signal's number.
inline constexpr int kSignalStatusBase = 128;

/// How the program ends with a status; it does not return.
using ProgramEnd = void (*)(int status);

/// Installs the handlers of SIGINT, SIGTERM and SIGHUP, without restarting interrupted calls so
/// that a write to a stopped terminal gives way, and makes `end` the way an interrupted run
/// ends. SIGXFSZ is ignored, so that a file-size limit fails the write instead of killing the
/// process.
void CatchInterrupts(ProgramEnd end);

/// Keeps SIGINT, SIGTERM and SIGHUP off the calling thread: they go to the threads that take
/// them. For the helper threads of a run, first thing.
void KeepInterruptsOffThisThread();

/// The signal caught so far, 0 when none.
int CaughtSignal();

/// Ends the run through the installed end if a signal was caught; returns otherwise. Any thread
/// may ask.
void EndIfInterrupted();

/// From now on a signal ends the process at once: it is already on its way out.
void MarkProcessEnding();
