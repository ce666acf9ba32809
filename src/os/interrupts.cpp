// This file implements the signal handlers and the point where a run asks for them.
#include "os/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace {

ProgramEnd programEnd = nullptr;
volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t ending = 0;

void OnInterrupt(int signal) {
  // Only async-signal-safe work here. Once the process is ending, its output file has been
  // closed first of all, so ending at once loses nothing.
  if (ending) ::_exit(kSignalStatusBase + signal);
  caughtSignal = signal;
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

void KeepInterruptsOffThisThread() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&signals, signal);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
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
