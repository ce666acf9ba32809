// The console: where the program's messages and the echo of converted text appear. It stands for
// the colour text console of the program's origin, on standard output when that is a terminal:
// colours become ANSI SGR sequences (written only when the colour changes), control bytes and
// bytes above 127 are painted as their code page 437 glyphs in UTF-8, so no byte of a source ever
// reaches the terminal as a control sequence. When standard output is not a terminal, everything
// written here is accepted and dropped, until SwitchToPlainOutput makes it a plain byte stream.
//
// Every write first collects a pending I/O code; one that was pending fails the write as an
// I/O-checked operation.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "os/terminal.h"

/// The colours the program uses; a colour sets the foreground (0 to 15) and the high bit (128).
enum Colour : int {
  ColourNormal = 7,     ///< Light grey.
  ColourKnownWord = 9,  ///< Light blue.
  ColourNotice = 14,    ///< Yellow.
  ColourHeading = 15,   ///< White.
  ColourWarning = 132,  ///< Red with the high bit (a bright background here).
};

/// Starts the console on the terminal `setup` describes, in colour 7 and not in plain mode.
void InitConsole(const TerminalSetup& setup);

/// Whether text written to the console is shown anywhere.
bool ConsoleShown();

/// The window width taken at start-up.
int ConsoleWidth();

/// Sets the colour of the text written after it; has no effect in plain mode.
void SetColour(int colour);

/// Writes `text` as the console shows it: carriage return, line feed, backspace and tab act as
/// such, the bell is dropped, every other byte shows as its glyph.
void ConsoleWrite(std::string_view text);

/// Writes converted source text: as ConsoleWrite, except that carriage returns are dropped and
/// each line feed starts with a carriage return of its own.
void ConsoleEcho(std::string_view text);

/// Writes converted source text as ConsoleEcho does, with its recognised words highlighted:
/// `recognised` holds pairs of ascending offsets into `text`, the begin and the end of each
/// stretch shown in colour 9; the rest is shown in colour 7.
void ConsoleEchoHighlighted(std::string_view text, std::span<const std::uint32_t> recognised);

/// Ends the line (carriage return and line feed) and flushes.
void ConsoleNewLine();

/// Writes `text` and ends the line.
void ConsoleWriteLine(std::string_view text);

/// Passes everything written so far to the terminal.
void ConsoleFlush();

/// From now on everything written here goes to standard output as plain bytes without colours,
/// whether it is a terminal or not.
void SwitchToPlainOutput();
