// What orvelt-fmt does with its files: without a mode it streams each conversion to standard
// output in constant memory; with --check, --diff or --write it runs the per-file pipeline on
// the walked files in parallel and reports every outcome in the walk's order. Each returns the
// exit status: 2 when any file failed, otherwise 1 when --check or --diff found a file the
// conversion would change, and 0.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fmt/settings.h"
#include "fmt/unified_diff.h"
#include "fmt/walk.h"

/// Writes the conversion of each of `paths`, one after the other, to standard output.
int PrintConversions(std::span<const std::string> paths, const FmtSettings& settings);

/// Runs the settings' mode over the walked `items` on `settings.jobs` threads.
int RunMode(std::span<const WalkItem> items, const FmtSettings& settings, DiffLook look);
