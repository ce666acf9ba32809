// Real Pascal code that Debian packages install (the compiler's sources, a class library), as
// test data for the tests that run over all of it.
#pragma once

#include <string>
#include <vector>

/// The Pascal files (by the walk's extensions, in any letter case) of the installed packages whose
/// names match the dpkg patterns `patterns`, in byte order; none where dpkg is missing.
std::vector<std::string> PackagedPascalFiles(const std::vector<std::string>& patterns);
