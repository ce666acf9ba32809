// The exit statuses of orvelt's own ends. The other ends bring their own: a fatal numbered I/O
// report ends with its I/O code (files/io_report.h), a failed I/O-checked operation with
// kRunTimeFailureStatus (os/process.h), a run ended by a signal with kSignalStatusBase plus the
// signal's number (os/interrupts.h).
#pragma once

enum ExitStatus : int {
  ExitSuccess = 0,            ///< Normal end, also the usage screen.
  ExitUnknownOption = 1,      ///< An option letter that is not one of D F L Q R U.
  ExitTooManyParameters = 2,  ///< More than one file specification.
};
