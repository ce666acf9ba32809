// The scanner the plain way: one character at a time, as the conversion is defined, with the
// same console echo. It is the measure of the block scanner: tests hold the two equal on
// generated text, byte for byte, output and echo.
#pragma once

#include <string>
#include <string_view>

#include "convert/case_rules.h"
#include "convert/project_lookup.h"

/// Converts `input` (read up to its end or its first byte 26) and, with `echo`, shows it on the
/// console; `projectWords`, when given, are known before the tables.
std::string ConvertByCharacters(std::string_view input, const CaseOptions& options, bool echo,
                                const ProjectLookup* projectWords = nullptr);
