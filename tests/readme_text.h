// The README as the tests read it: its recipes are run as they stand there.
#pragma once

#include <string>
#include <string_view>

/// The README's text.
std::string Readme();

/// The indented block that follows the README's paragraph ending in `lead`, without its indent;
/// fails the test when there is none.
std::string ReadmeBlockAfter(std::string_view lead);
