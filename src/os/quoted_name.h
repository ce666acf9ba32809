// File names as messages and listings show them, one rule for both programs: a name may hold any
// byte but "/" and NUL, and standard error is often a terminal, so a name that holds a control
// character (C0, DEL, or C1 in UTF-8), a '"', a '\' or bytes that are not UTF-8 is shown in
// double quotes with C escapes, as git quotes paths ("a\nb.pas", "e\033[31m.pas"): \a \b \t \n
// \v \f \r \" \\ and three octal digits for the other bytes. Every other name, readable UTF-8
// included, is shown as it is. Such a name reads as one line and never drives the terminal, and
// `git apply` and `patch` take it back.
#pragma once

#include <string>
#include <string_view>

/// Returns `name` as messages show it.
std::string QuoteName(std::string_view name);
