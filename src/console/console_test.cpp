/*
 * Checks the console's output as a capture sees it. Colour changes become SGR sequences only when
 * the next painted text's colour differs from the colour shown. Control and high bytes become
 * glyphs, the echo rewrites line ends and highlights the stretches it is given, and colourless or
 * hidden setups write what they should. Each test builds a ConsoleCapture first and reads what was
 * written so far through Take.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console_capture.h"

namespace {

TEST(Console, WritesColoursAsSgrOnlyWhenTheyChange) {
  ConsoleCapture console;
  struct Case {
    int colour;
    std::string_view sgr;
  };
  // Colour 132 is 128 plus 4, so foreground 4 gives 31 and the high bit appends 100 as a bright
  // background; 135 likewise gives 37 with 100.
  const Case cases[] = {{9, "\x1b[0;94m"},       {15, "\x1b[0;97m"}, {14, "\x1b[0;93m"},
                        {132, "\x1b[0;31;100m"}, {0, "\x1b[0;30m"},  {4, "\x1b[0;31m"},
                        {1, "\x1b[0;34m"},       {12, "\x1b[0;91m"}, {135, "\x1b[0;37;100m"}};
  for (const Case& c : cases) {
    SetColour(c.colour);
    ConsoleWrite("x");
    EXPECT_EQ(console.Take(), std::string(c.sgr) + "x") << c.colour;
  }
  SetColour(9);
  ConsoleWrite("a");
  SetColour(7);
  ConsoleWrite("b");
  // Two colour changes with no write between them leave the attribute equal to the shown 7, so "c"
  // and "d" get no sequence at all.
  SetColour(9);
  SetColour(7);
  ConsoleWrite("c");
  SetColour(7);
  ConsoleWrite("d");
  EXPECT_EQ(console.Take(), "\x1b[0;94ma\x1b[0mbcd");
}

TEST(Console, PaintsControlAndHighBytesAsGlyphs) {
  ConsoleCapture console;
  ConsoleWrite(std::string_view("\r\n\b\t\a\x1b\x01\x7f\0\x80\xe1\xff", 12));
  EXPECT_EQ(console.Take(), "\r\n\b\t\u2190\u263a\u2302 \u00c7\u00df\u00a0");
  ConsoleEcho("a\r\nb\nc\r");
  EXPECT_EQ(console.Take(), "a\r\nb\r\nc");
  // A hundred thousand bytes that each paint as three UTF-8 bytes fill the 4096-byte room Paint
  // reserves many times over, so this exercises its refill loop.
  const std::string large(100000, '\xb0');
  ConsoleWrite(large);
  std::string expected;
  for (int i = 0; i < 100000; ++i)
    expected += "\u2591";
  EXPECT_EQ(console.Take(), expected);
}

// The echo highlights the stretches it is given; a word that one call ends and the next goes on
// with switches no colour between them.
TEST(Console, EchoesConvertedTextWithItsRecognisedWordsHighlighted) {
  ConsoleCapture console;
  const std::vector<std::uint32_t> words = {0, 5, 6, 7};
  ConsoleEchoHighlighted("begin X := 'BEGIN';\r\nmyVar\n\x1b[2J\a", words);
  EXPECT_EQ(console.Take(),
            "\x1b[0;94mbegin\x1b[0m \x1b[0;94mX\x1b[0m := 'BEGIN';\r\nmyVar\r\n\u2190[2J");
  const std::vector<std::uint32_t> cutAtTheEnd = {2, 6}, goesOn = {0, 2};
  ConsoleEchoHighlighted(";\nLong", cutAtTheEnd);
  ConsoleEchoHighlighted("er; end", goesOn);
  EXPECT_EQ(console.Take(), ";\r\n\x1b[0;94mLonger\x1b[0m; end");
}

TEST(Console, ShowsNoSgrWithoutColoursAndNothingWhenHidden) {
  {
    ConsoleCapture console(/*colours=*/false);
    SetColour(15);
    ConsoleWriteLine("plain");
    EXPECT_EQ(console.Take(), "plain\r\n");
  }
  ConsoleCapture console;
  InitConsole({.shown = false, .colours = false, .width = 1});
  SetColour(15);
  ConsoleWriteLine("hidden");
  EXPECT_EQ(console.Take(), "");
  SwitchToPlainOutput();
  SetColour(15);
  ConsoleWrite("\x1b\a plain ");
  ConsoleNewLine();
  EXPECT_EQ(console.Take(), "\x1b\a plain \r\n");
}

}  // namespace
