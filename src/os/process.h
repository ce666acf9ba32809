// How the process ends. Every end passes through EndProcess, which runs the exit-hook chain
// before the process exits: hooks are called newest first, each taken off the chain before it
// runs, so a hook runs at most once and decides itself whether the earlier ones follow. An
// interrupted run (os/interrupts.h) ends through EndProcess too.
#pragma once

#include <string_view>

/// The status of a run ended by a failed I/O-checked operation.
inline constexpr int kRunTimeFailureStatus = 217;

using ExitHook = void (*)();

/// Returns the hook that EndProcess will run first (nullptr when none).
ExitHook CurrentExitHook();

/// Makes `hook` the one that EndProcess runs first.
void SetExitHook(ExitHook hook);

/// Ends the process with `status` (128 plus the signal once one was caught): drops a pending
/// I/O code, runs the hook chain, flushes standard output and exits.
[[noreturn]] void EndProcess(int status);

/// Ends the run after a failed I/O-checked operation: one line on standard error naming the
/// operation and the failure ("ORVELT: run-time error: write to PROG.PAS failed: Disk write
/// error (101)"), then EndProcess with kRunTimeFailureStatus. The names in `operation` come
/// quoted (os/quoted_name.h).
[[noreturn]] void FailIoChecked(std::string_view operation, int code);
