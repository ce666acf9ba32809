// This file implements the option letters of the run: the case rules' letters and the three
// that only the run reads, all in either letter case.
#include "run/run_options.h"

#include "convert/word_tables.h"

bool SetOption(char letter, RunOptions& options) {
  switch (const char capital = UpperAscii(letter)) {
    case 'D':
      return options.OptDelete = true;
    case 'L':
      return options.OptList = true;
    case 'Q':
      return options.OptQuiet = true;
    default:
      return SetCaseOption(capital, options);
  }
}
