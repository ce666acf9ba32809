// The interrupts of a run, for both programs. SIGINT, SIGTERM and SIGHUP only note the signal;
// the run ends at the next point that asks (EndIfInterrupted), through the end that the program
// installed, with status 128 plus the signal: orvelt's end runs its exit hooks, orvelt-fmt's
// removes its temporary files. A signal that comes while the process is already ending ends it
// at once. The blocking calls of this layer ask when they are interrupted, so this module sits
// below them and knows nothing of how the program ends.
//
// A program whose threads may all be waiting at once (for a pipe, for a lock, for one another)
// also has a thread of this module watch for the signal and end the run at once.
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

/// Starts a thread that ends the run through the installed end as soon as a signal is caught,
/// whatever the program's own threads are doing. Call once, after CatchInterrupts.
void EndAtOnceWhenInterrupted();

/// The signal caught so far, 0 when none.
int CaughtSignal();

/// Ends the run through the installed end if a signal was caught; returns otherwise. Any thread
/// may ask.
void EndIfInterrupted();

/// From now on a signal ends the process at once: it is already on its way out.
void MarkProcessEnding();
