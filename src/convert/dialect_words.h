// The words of the dialects beyond the built-in table, as constexpr data:
// - Turbo Pascal 7 (`tp7`): the standard identifiers of the System, Crt, Dos, Strings, WinDos,
//   Printer, Overlay and Graph units of versions 6.0 and 7.0 that the built-in table lacks, in
//   their documented spelling, and the reserved words those versions added;
// - Free Pascal (`fpc`): the reserved words of its Turbo Pascal set, which every mode has, and
//   those its Object Pascal modes add;
// - Delphi (`delphi`): its reserved words;
// - the names of the Turbo Pascal 7 System unit, which Free Pascal and Delphi know as their
//   standard names in place of the built-in table (their other units' names come from sources).
// The checks below prove each table's order, that no word is listed twice, and how the tables
// relate to each other and to the built-in table.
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

/// Free Pascal's reserved words in every mode (its Turbo Pascal set), ascending.
inline constexpr std::array<std::string_view, 53> kFpcReservedWords = {
    "absolute", "and", "array", "asm", "begin", "case", "const", "constructor", "destructor",
    "div", "do", "downto", "else", "end", "file", "for", "function", "goto", "if",
    "implementation", "in", "inherited", "inline", "interface", "label", "mod", "nil", "not",
    "object", "of", "operator", "or", "packed", "procedure", "program", "record", "reintroduce",
    "repeat", "self", "set", "shl", "shr", "string", "then", "to", "type", "unit", "until", "uses",
    "var", "while", "with", "xor",
};

/// The reserved words Free Pascal's Object Pascal modes (objfpc, delphi) add, ascending.
inline constexpr std::array<std::string_view, 17> kObjectPascalReservedWords = {
    "as", "class", "dispinterface", "except", "exports", "finalization", "finally",
    "initialization", "is", "library", "on", "out", "property", "raise", "resourcestring",
    "threadvar", "try",
};

/// Delphi's reserved words, ascending.
inline constexpr std::array<std::string_view, 64> kDelphiReservedWords = {
    "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor",
    "dispinterface", "div", "do", "downto", "else", "end", "except", "exports", "file",
    "finalization", "finally", "for", "function", "goto", "if", "implementation", "in",
    "inherited", "initialization", "inline", "interface", "is", "label", "library", "mod", "nil",
    "not", "object", "of", "or", "packed", "procedure", "program", "property", "raise", "record",
    "repeat", "resourcestring", "set", "shl", "shr", "string", "then", "threadvar", "to", "try",
    "type", "unit", "until", "uses", "var", "while", "with", "xor",
};

/// The names the Turbo Pascal 7 System unit declares, which every program sees without a `uses`:
/// its procedures and functions (Writeln, SizeOf, High, Include...), its predefined types
/// (Integer, Real, Text, PChar, OpenString...), its constants (True, MaxInt, Pi) and variables
/// (Input, ExitProc, HeapOrg, Mem, Port, the overlay manager's and the saved interrupt vectors),
/// and Self. It leaves out the names that version 6.0 dropped (FreeMin, FreePtr) and those of
/// every other unit (Crt, Dos, Graph...).
inline constexpr std::array<std::string_view, 174> kSystemNames = {
    "Abs", "Addr", "Append", "ArcTan", "Assign", "Assigned", "BlockRead", "BlockWrite", "Boolean",
    "Break", "Byte", "ByteBool", "Char", "ChDir", "Chr", "Close", "Comp", "Concat", "Continue",
    "Copy", "Cos", "CSeg", "Dec", "Delete", "Dispose", "Double", "DSeg", "Eof", "Eoln", "Erase",
    "ErrorAddr", "Exclude", "Exit", "ExitCode", "ExitProc", "Exp", "Extended", "Fail", "False",
    "FileMode", "FilePos", "FileSize", "FillChar", "Flush", "Frac", "FreeList", "FreeMem",
    "FreeZero", "GetDir", "GetMem", "Halt", "HeapEnd", "HeapError", "HeapOrg", "HeapPtr", "Hi",
    "High", "Inc", "Include", "InOutRes", "Input", "Insert", "Int", "Integer", "IOResult",
    "Length", "Ln", "Lo", "LongBool", "Longint", "Low", "Mark", "MaxAvail", "MaxInt", "MaxLongInt",
    "Mem", "MemAvail", "MemL", "MemW", "MkDir", "Move", "New", "Odd", "Ofs", "OpenString", "Ord",
    "Output", "OvrCodeList", "OvrDebugPtr", "OvrDosHandle", "OvrEmsHandle", "OvrHeapEnd",
    "OvrHeapOrg", "OvrHeapPtr", "OvrHeapSize", "OvrLoadList", "ParamCount", "ParamStr", "PChar",
    "Pi", "Pointer", "Port", "PortW", "Pos", "Pred", "PrefixSeg", "Ptr", "Random", "Randomize",
    "RandSeed", "Read", "Readln", "Real", "Release", "Rename", "Reset", "Rewrite", "RmDir",
    "Round", "RunError", "SaveInt00", "SaveInt02", "SaveInt1B", "SaveInt23", "SaveInt24",
    "SaveInt34", "SaveInt35", "SaveInt36", "SaveInt37", "SaveInt38", "SaveInt39", "SaveInt3A",
    "SaveInt3B", "SaveInt3C", "SaveInt3D", "SaveInt3E", "SaveInt3F", "SaveInt75", "Seek",
    "SeekEof", "SeekEoln", "Seg", "Seg0040", "SegA000", "SegB000", "SegB800", "SelectorInc",
    "Self", "SetTextBuf", "Shortint", "Sin", "Single", "SizeOf", "SPtr", "Sqr", "Sqrt", "SSeg",
    "StackLimit", "Str", "Succ", "Swap", "Test8086", "Test8087", "Text", "True", "Trunc",
    "Truncate", "TypeOf", "UpCase", "Val", "Word", "WordBool", "Write", "Writeln",
};

/// The System names that the built-in table spells in lower case, as the other reserved-looking
/// type names; the System list spells them as the later manuals do.
inline constexpr std::array<std::string_view, 6> kSystemTypesRespelled = {
    "Comp", "Double", "Extended", "Pointer", "Real", "Single",
};
// clang-format on

namespace dialect_checks {

// Strictly ascending: sorted, and no word twice in any letter case.
constexpr bool StrictlyAscending(const auto& words) {
  return std::ranges::adjacent_find(words, [](std::string_view a, std::string_view b) {
           return !UpperLess(a, b);
         }) == words.end();
}

constexpr bool Contains(const auto& words, std::string_view word) {
  return std::ranges::binary_search(words, word, UpperLess);
}

// The entry of `words` equal to `word` in any letter case, or empty.
constexpr std::string_view Spelling(const auto& words, std::string_view word) {
  const auto found = std::ranges::lower_bound(words, word, UpperLess);
  return found != words.end() && !UpperLess(word, *found) ? *found : std::string_view();
}

constexpr bool InBuiltInTable(std::string_view word) {
  return Contains(IdentTable, word) || Contains(ReservedTable, word);
}

constexpr bool LowerCase(std::string_view word) {
  return std::ranges::none_of(word, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A System name is spelled as the tp7 tables spell it, but for the respelled type names.
constexpr bool SpelledAsTp7(std::string_view name) {
  if (Contains(kSystemTypesRespelled, name)) {
    return Spelling(IdentTable, name) != name && Spelling(IdentTable, name).size() == name.size();
  }
  return Spelling(IdentTable, name) == name || Spelling(kTp7Identifiers, name) == name;
}

}  // namespace dialect_checks

static_assert(dialect_checks::StrictlyAscending(kTp7Identifiers));
static_assert(dialect_checks::StrictlyAscending(kTp7ReservedWords));
static_assert(dialect_checks::StrictlyAscending(kFpcReservedWords));
static_assert(dialect_checks::StrictlyAscending(kObjectPascalReservedWords));
static_assert(dialect_checks::StrictlyAscending(kDelphiReservedWords));
static_assert(dialect_checks::StrictlyAscending(kSystemNames));
static_assert(dialect_checks::StrictlyAscending(kSystemTypesRespelled));
static_assert(std::ranges::none_of(kTp7Identifiers, dialect_checks::InBuiltInTable));
static_assert(std::ranges::none_of(kTp7ReservedWords, dialect_checks::InBuiltInTable));
static_assert(std::ranges::all_of(kTp7ReservedWords, dialect_checks::LowerCase));
static_assert(std::ranges::all_of(kFpcReservedWords, dialect_checks::LowerCase));
static_assert(std::ranges::all_of(kObjectPascalReservedWords, dialect_checks::LowerCase));
static_assert(std::ranges::all_of(kDelphiReservedWords, dialect_checks::LowerCase));
static_assert(std::ranges::none_of(kObjectPascalReservedWords,
                                   [](std::string_view word) {
                                     return dialect_checks::Contains(kFpcReservedWords, word);
                                   }),
              "the Object Pascal words are added to the Turbo Pascal set, not repeated");
static_assert(std::ranges::all_of(kSystemNames, dialect_checks::SpelledAsTp7),
              "a System name has the tp7 tables' spelling");
static_assert(std::ranges::all_of(kSystemTypesRespelled,
                                  [](std::string_view name) {
                                    return dialect_checks::Contains(kSystemNames, name);
                                  }),
              "each respelled type is a System name");
