// This file implements the file loop: the search, the two file slots and the backup. The scanner
// reads the input slot and writes the output slot through one block buffer of its own.
#include "files/process_files.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/console.h"
#include "convert/scanner.h"
#include "files/file_pattern.h"
#include "files/io_report.h"
#include "files/processed_names.h"
#include "os/dir_search.h"
#include "os/file_system.h"
#include "os/interrupts.h"
#include "os/io_codes.h"
#include "os/process.h"
#include "os/quoted_name.h"

namespace {

constexpr std::size_t kSlotBufferSize = 16384;

struct FileSlot {
  int Stream = -1;   // the open file's descriptor, -1 when closed
  std::string Path;  // the host path the file is bound to
  std::string Dir;   // parts of the specification, Dir ending in "\" or ":"
  std::string Name;
  std::string Ext;
  bool FirstSearch = true;
  // The output's transfer buffer: what is written waits here until it is full or the file is
  // closed, so a write that fails comes after the echo of everything converted before it.
  std::string Buffer;
};

enum class SlotMode { Input, Output };

FileSlot InputSlot;
FileSlot OutputSlot;
FileIdentity sourceIdentity;  // what the output inherits from the file it replaces
bool WritingOutputFlag = false;
bool DoneFlag = false;
std::string FoundName;
// The backups this run made. Files that share a name and differ in extension (prog.pas and
// prog.inc) share a backup name, and deleting one of these would lose the original it holds.
std::unordered_set<std::string> backupsMade;
// The one conversion of the run, made with the first file.
std::unique_ptr<Conversion> conversion;

bool EndsSearch(int code) {
  return code == IoFileNotFound || code == IoPathNotFound || code == IoNoFilenameMatch;
}

int AdvanceToNewName() {
  int code;
  do {
    code = AdvanceSearch(FoundName);
  } while (code == IoOk && !IsNewName(FoundName));
  return code;
}

void ShowSkipNotice() {
  SetColour(ColourNotice);
  ConsoleWrite("\rORVELT: Skipping over ");
  ConsoleWriteLine(FoundName);
  SetColour(ColourNormal);
}

// Input mode selects the next matching file and opens it; output mode creates the file under
// the name the input had when it was found.
void OpenSlot(FileSlot& slot, std::string_view spec, SlotMode mode) {
  const std::string_view withoutSpace = spec.substr(0, spec.size() - 1);
  FilePattern parts = SplitFilePattern(withoutSpace);
  slot.Dir = std::move(parts.Dir);
  slot.Name = std::move(parts.Name);
  slot.Ext = std::move(parts.Ext);
  std::string pattern(withoutSpace);
  if (slot.Ext.empty()) {
    slot.Ext = ".pas";
    pattern = slot.Dir + slot.Name + slot.Ext;
  }

  if (mode == SlotMode::Input) {
    EndIfInterrupted();
    int code;
    bool firstFailed = false;
    if (slot.FirstSearch) {
      code = StartSearch(HostPath(pattern), FoundName);
      slot.FirstSearch = false;
      firstFailed = EndsSearch(code);
    } else {
      code = AdvanceToNewName();
    }
    while (code == IoOk && FoundName.find(".old") != std::string::npos) {
      AddProcessed(FoundName);
      ShowSkipNotice();
      FoundName.clear();
      code = AdvanceToNewName();
    }
    if (EndsSearch(code)) {
      if (firstFailed) ReportIoError(code, IoReport::NotFatal);
      DoneFlag = true;
      return;
    }
    ReportIoError(code, IoReport::Fatal);
    AddProcessed(FoundName);
  }

  slot.Path = HostPath(slot.Dir, FoundName);
  int code;
  if (mode == SlotMode::Input) {
    code = OpenForReading(slot.Path, slot.Stream, sourceIdentity);
  } else {
    code = CreateExclusive(slot.Path, sourceIdentity, slot.Stream);
    WritingOutputFlag = true;
  }
  ReportIoError(code, IoReport::Fatal);
}

// Turns the open input into its backup: the found name with ".old" for its extension.
void MakeBackup(FileSlot& slot) {
  slot.Ext = ".old";
  const std::string backup = HostPath(slot.Dir, StemOfEntryName(FoundName)) + slot.Ext;
  // Ignored: a missing backup (2) and an undeletable one (5) alike; the latter stops the rename.
  // On a file system that ignores letter case, PROG.OLD's backup PROG.old is PROG.OLD itself,
  // and Linux would delete it although it is open: then it counts as undeletable. So does a
  // backup of this run, which holds the only copy of another file's original.
  if (!IsLastNameOf(backup, slot.Stream) && !backupsMade.contains(backup)) {
    static_cast<void>(DeleteFile(backup));
  }
  if (int code = CloseFile(slot.Stream)) FailIoChecked("close " + QuoteName(slot.Path), code);
  if (int code = RenameNoReplace(slot.Path, backup)) {
    FailIoChecked("rename " + QuoteName(slot.Path) + " to " + QuoteName(backup), code);
  }
  backupsMade.insert(backup);
  slot.Path = backup;
  if (int code = OpenForReading(slot.Path, slot.Stream, sourceIdentity)) {
    FailIoChecked("open " + QuoteName(slot.Path), code);
  }
}

// Writes out what waits in the slot's buffer; a part the disk does not take is dropped.
int FlushSlot(FileSlot& slot) {
  const int code = WriteBlock(slot.Stream, slot.Buffer);
  slot.Buffer.clear();
  return code;
}

void FlushOutputSlot() {
  if (int code = FlushSlot(OutputSlot))
    FailIoChecked("write to " + QuoteName(OutputSlot.Path), code);
}

// Shows converted[from, to) on the console with the words of `recognised` (pairs of offsets into
// all of `converted`) that fall in it highlighted.
void EchoSlice(std::string_view converted, std::span<const std::uint32_t> recognised,
               std::size_t from, std::size_t to) {
  if (from == to) return;
  std::vector<std::uint32_t> inSlice;
  for (std::size_t i = 0; i + 1 < recognised.size(); i += 2) {
    const std::size_t begin = std::max<std::size_t>(recognised[i], from);
    const std::size_t end = std::min<std::size_t>(recognised[i + 1], to);
    if (begin >= end) continue;
    inSlice.push_back(static_cast<std::uint32_t>(begin - from));
    inSlice.push_back(static_cast<std::uint32_t>(end - from));
  }
  ConsoleEchoHighlighted(converted.substr(from, to - from), inSlice);
  ConsoleFlush();
}

// Writes `converted` into the output's buffer as the program writes it, one character at a time,
// each shown on the console after it is written: the character that fills the buffer writes the
// buffer out, and if that fails, the run ends before that character is shown. `echo` tells whether
// the console shows it, `recognised` where its recognised words stand.
void WriteOutputSlot(std::string_view converted, bool echo,
                     std::span<const std::uint32_t> recognised) {
  std::size_t done = 0;
  while (done < converted.size()) {
    const std::size_t room = kSlotBufferSize - OutputSlot.Buffer.size();
    const std::size_t piece = std::min(room, converted.size() - done);
    const bool fills = piece == room;
    OutputSlot.Buffer.append(converted.substr(done, piece));
    if (echo) EchoSlice(converted, recognised, done, done + piece - fills);
    if (fills) FlushOutputSlot();
    if (echo) EchoSlice(converted, recognised, done + piece - fills, done + piece);
    done += piece;
  }
}

void CloseSlot(FileSlot& slot) {
  if (&slot == &InputSlot) WritingOutputFlag = false;
  if (&slot == &OutputSlot) FlushOutputSlot();
  if (int code = CloseFile(slot.Stream)) FailIoChecked("close " + QuoteName(slot.Path), code);
}

void ConvertInput(const FileOptions& options) {
  ConversionStreams streams = {
      .read =
          [](char* buffer, std::size_t capacity) {
            EndIfInterrupted();
            std::size_t got;
            if (int code = ReadBlock(InputSlot.Stream, buffer, capacity, got)) {
              FailIoChecked("read from " + QuoteName(InputSlot.Path), code);
            }
            return got;
          },
      .write = [](std::string_view,
                  std::string_view converted) { WriteOutputSlot(converted, false, {}); },
  };
  if (!options.OptQuiet && ConsoleShown()) {
    // The scanner shows a piece just before it writes it; the two are one step here.
    streams.show = [](std::string_view converted, std::span<const std::uint32_t> recognised) {
      WriteOutputSlot(converted, true, recognised);
    };
    streams.write = [](std::string_view, std::string_view) {};
  }
  ConvertStream(*conversion, streams, options);
}

}  // namespace

void ProcessFiles(std::string_view paramLine, const FileOptions& options) {
  DoneFlag = false;
  backupsMade.clear();
  if (!conversion) conversion = std::make_unique<Conversion>();
  InputSlot.FirstSearch = OutputSlot.FirstSearch = true;
  for (;;) {
    OpenSlot(InputSlot, paramLine, SlotMode::Input);
    if (DoneFlag) break;
    MakeBackup(InputSlot);
    OpenSlot(OutputSlot, paramLine, SlotMode::Output);
    ConvertInput(options);
    if (options.OptDelete) {
      // The backup goes only once the conversion is on the disk.
      FlushOutputSlot();
      if (int code = SyncToDisk(OutputSlot.Stream, OutputSlot.Path)) {
        FailIoChecked("sync " + QuoteName(OutputSlot.Path), code);
      }
    }
    CloseSlot(OutputSlot);
    CloseSlot(InputSlot);
    // A failed deletion stays pending: the next open or console write reports it.
    if (options.OptDelete) SetPendingIoCode(DeleteFile(InputSlot.Path));
  }
}

bool WritingOutput() {
  return WritingOutputFlag;
}

bool OutputSlotOpen() {
  return OutputSlot.Stream >= 0;
}

void CloseOutputSlotQuietly() {
  static_cast<void>(FlushSlot(OutputSlot));
  static_cast<void>(CloseFile(OutputSlot.Stream));
}
