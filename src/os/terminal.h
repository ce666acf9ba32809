// What standard output is attached to: a terminal or not, whether it wants colours, and its width.
// Colours follow the conventions of today's terminals: none for NO_COLOR (set and not empty) or
// TERM=dumb.
#pragma once

/// What standard output is attached to.
struct TerminalSetup {
  bool shown = false;    ///< Standard output is a terminal.
  bool colours = false;  ///< SGR sequences are wanted.
  int width = 1;         ///< Window width in cells; 1 when unknown.
};

/// Reads the setup from standard output and the environment.
TerminalSetup DetectTerminal();
