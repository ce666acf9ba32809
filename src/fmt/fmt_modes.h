// What orvelt-fmt does with its files: without a mode it streams each conversion to standard
// output in constant memory; with --check, --diff or --write it runs the per-file pipeline on
// the walked files in parallel and reports every outcome in the walk's order. Each returns the
// exit status: 2 when any file failed, otherwise 1 when --check or --diff found a file the
// conversion would change, and 0.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fmt/file_pipeline.h"
#include "fmt/walk.h"

/// Writes the conversion of each of the settings' paths, one after the other, to standard output.
int PrintConversions(const FmtRun& run);

/// Runs the settings' mode over the walked `items` on the settings' jobs threads.
int RunMode(std::span<const WalkItem> items, const FmtRun& run);
