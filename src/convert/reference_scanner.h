// The scanner the plain way: one character at a time, as the conversion is defined. It is the
// measure of the block scanner: tests hold the two equal on generated text, byte for byte, and
// in the words they recognise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/case_rules.h"
#include "convert/project_lookup.h"
#include "convert/scope_resolver.h"

/// Converts `input` (read up to its end or its first byte 26); `projectWords`, when given, are
/// known before the tables. With `recognised`, appends to it the begin and end offsets of each
/// recognised word, in pairs.
std::string ConvertByCharacters(std::string_view input, const CaseOptions& options,
                                const ProjectLookup* projectWords = nullptr,
                                std::vector<std::uint32_t>* recognised = nullptr);

/// Converts `input` with the scopes `scopes` known before the tables: each word is asked with its
/// offset in the input and whether it follows a "." (not a "..").
std::string ConvertByCharacters(std::string_view input, const CaseOptions& options,
                                const ScopeResolver& scopes);
