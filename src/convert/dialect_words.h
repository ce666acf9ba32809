// The words of the Turbo Pascal 7 dialect (`--dialect tp7`): the standard identifiers of the
// System, Crt, Dos, Strings, WinDos, Printer, Overlay and Graph units of versions 6.0 and 7.0
// that the built-in table lacks, in their documented spelling, and the reserved words those
// versions added. They extend the built-in table for a run: a declared name or a word list
// still takes precedence over them. The checks below prove their order and that no word is
// listed twice or is already in the built-in table.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "convert/word_tables.h"

// clang-format off
/// Standard identifiers of the later units, ascending by upper-case bytes.
inline constexpr std::array<std::string_view, 105> kTp7Identifiers = {
    "Assigned", "Break", "ByteBool", "Color", "Continue", "CreateDir", "Exclude", "faAnyFile",
    "faArchive", "faDirectory", "faHidden", "Fail", "faReadOnly", "faSysFile", "faVolumeID",
    "fcDirectory", "fcExtension", "fcFileName", "fcWildcards", "FileExpand", "FileSearch",
    "FileSplit", "FillPatternType", "FreeList", "FreeZero", "fsDirectory", "fsExtension",
    "fsFileName", "fsPathName", "GetArgCount", "GetArgStr", "GetCurDir", "GetEnvVar", "HeapEnd",
    "HeapPtr", "High", "Include", "LongBool", "Low", "Lst", "MaxInt", "MaxLongInt", "Mem", "MemL",
    "MemW", "NormalPut", "OpenString", "OvrEmsHandle", "ovrError", "OvrFileMode", "OvrGetRetry",
    "ovrIOError", "OvrLoadCount", "ovrNoEMSDriver", "ovrNoEMSMemory", "ovrNoMemory", "ovrNotFound",
    "ovrOk", "OvrReadBuf", "OvrResult", "OvrSetRetry", "OvrTrapCount", "PChar", "Port", "PortW",
    "RemoveDir", "SansSerifFont", "Seg0040", "SegA000", "SegB000", "SegB800", "SelectorInc", "Self",
    "SetCurDir", "StrCat", "StrComp", "StrCopy", "StrDispose", "StrECopy", "StrEnd", "StrIComp",
    "StrLCat", "StrLComp", "StrLCopy", "StrLen", "StrLIComp", "StrLower", "StrMove", "StrNew",
    "StrPas", "StrPCopy", "StrPos", "StrRScan", "StrScan", "StrUpper", "TDateTime", "Test8086",
    "Text", "TFileRec", "TRegisters", "TSearchRec", "TTextBuf", "TTextRec", "TypeOf", "WordBool",
};

/// The reserved words the later versions added, in lower case, ascending.
inline constexpr std::array<std::string_view, 4> kTp7ReservedWords = {
    "asm", "exports", "inherited", "library",
};
// clang-format on

namespace dialect_checks {

// Strictly ascending: sorted, and no word twice in any letter case.
constexpr bool StrictlyAscending(const auto& words) {
  return std::ranges::adjacent_find(words, [](std::string_view a, std::string_view b) {
           return !UpperLess(a, b);
         }) == words.end();
}

constexpr bool InBuiltInTable(std::string_view word) {
  return std::ranges::binary_search(IdentTable, word, UpperLess) ||
         std::ranges::binary_search(ReservedTable, word, UpperLess);
}

}  // namespace dialect_checks

static_assert(dialect_checks::StrictlyAscending(kTp7Identifiers));
static_assert(dialect_checks::StrictlyAscending(kTp7ReservedWords));
static_assert(std::ranges::none_of(kTp7Identifiers, dialect_checks::InBuiltInTable));
static_assert(std::ranges::none_of(kTp7ReservedWords, dialect_checks::InBuiltInTable));
static_assert(std::ranges::all_of(kTp7ReservedWords, [](std::string_view word) {
  return std::ranges::none_of(word, [](char c) { return c >= 'A' && c <= 'Z'; });
}));
