// Standard input read twice: a pass that must see all of it before the conversion copies it into
// an anonymous file that then stands in for standard input, rewound to its start.
#pragma once

#include <optional>
#include <string>

/// Reads standard input to its end and puts an anonymous file with the same bytes, at offset 0,
/// in its place. Returns the bytes; nothing when standard input cannot be read or replaced (it is
/// then left as it is, for the conversion to report).
std::optional<std::string> MakeStandardInputRewindable();
