// This file implements the signal handlers, the point where a run asks for them and the thread
// that a handler wakes through a pipe (writing to one is async-signal-safe; a condition is not).
#include "os/interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <thread>

namespace {

ProgramEnd programEnd = nullptr;
volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t ending = 0;
int wakeWatcher = -1;  // the writing end of the watcher's pipe, -1 without a watcher

void OnInterrupt(int signal) {
  // Only async-signal-safe work here. Once the process is ending, its output file has been
  // closed first of all, so ending at once loses nothing.
  if (ending) ::_exit(kSignalStatusBase + signal);
  caughtSignal = signal;
  if (wakeWatcher >= 0) {
    const char wake = 0;
    static_cast<void>(::write(wakeWatcher, &wake, 1));
  }
}

}  // namespace

void CatchInterrupts(ProgramEnd end) {
  programEnd = end;
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR and ask EndIfInterrupted
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    ::sigaction(signal, &action, nullptr);
  ::signal(SIGXFSZ, SIG_IGN);
}

void EndAtOnceWhenInterrupted() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;  // the points that ask still end the run
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);      // a handler never waits
  std::thread([watched = ends[0]] {
    char wake;
    ssize_t got;
    while ((got = ::read(watched, &wake, 1)) < 0 && errno == EINTR) {
    }
    if (got == 1) EndIfInterrupted();
  }).detach();
  wakeWatcher = ends[1];
  EndIfInterrupted();  // a signal caught before the watcher listened
}

int CaughtSignal() {
  return caughtSignal;
}

void EndIfInterrupted() {
  if (caughtSignal == 0 || programEnd == nullptr) return;
  programEnd(kSignalStatusBase + caughtSignal);
  std::abort();  // an end that returned
}

void MarkProcessEnding() {
  ending = 1;
}
