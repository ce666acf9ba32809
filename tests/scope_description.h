// The whole of what the declaration reader found in a source, as one text: two readings that
// found the same give the same text, and a difference shows where they part.
#pragma once

#include <string>

#include "convert/file_scopes.h"

/// Every region, declaration, type, used unit and include directive of `scopes`, a line each.
std::string DescribeScopes(const FileScopes& scopes);
