// This file implements the scope pass: reading the files a block at a time over read(2), finding
// include files and units in any letter case, and linking each file to what it sees.
#include "fmt/scope_pass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "convert/declarations.h"
#include "fmt/input_conversion.h"
#include "fmt/parallel_run.h"
#include "fmt/source_file.h"
#include "os/caseless_paths.h"
#include "os/descriptor_io.h"
#include "os/rewindable_input.h"

namespace {

constexpr std::array<std::string_view, 2> kUnitExtensions = {".pas", ".pp"};
constexpr std::array<std::string_view, 4> kIncludeExtensions = {"", ".inc", ".pas", ".pp"};

constexpr std::string_view kNotALibraryDirectory = ": not a directory of library sources";

// How many files that include one another are followed for what an include file sees.
constexpr std::size_t kDeepestIncluders = 8;

// Reads of an open file a block at a time; a failed read ends them. A regular file whose status
// gives its size (0: unknown) ends once it has given that many bytes, without the read that
// would find its end: its declarations are those of the file as it was opened.
class SizedReads {
 public:
  SizedReads(int fd, const struct stat& status)
      : fd_(fd),
        left_(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0))),
        sized_(left_ > 0) {}

  std::size_t operator()(char* buffer, std::size_t capacity) {
    if (sized_ && left_ == 0) return 0;
    const ssize_t got = ReadSome(fd_, buffer, capacity);
    const std::size_t read = got > 0 ? static_cast<std::size_t>(got) : 0;
    left_ -= std::min(left_, read);
    return read;
  }

 private:
  int fd_;
  std::size_t left_;
  bool sized_;
};

// A file open for the reader, closed when the last copy of its reader goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int fd_;
};

struct OpenedSource {
  SourceReader read;
  std::string key;  // the device and inode: two paths to one file give one key
};

std::string KeyOf(const struct stat& status) {
  return std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
}

// A regular file open for reading (a fifo or a device is passed over: the conversion reports
// what it cannot read).
std::optional<OpenedSource> OpenSource(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  auto owned = std::make_shared<const Descriptor>(fd);
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return OpenedSource{
      [owned, reads = SizedReads(fd, status)](char* buffer, std::size_t capacity) mutable {
        return reads(buffer, capacity);
      },
      KeyOf(status)};
}

std::string KeyOfPath(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return KeyOf(status);
}

std::string Capitals(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    c = UpperAscii(c);
  return upper;
}

// DOS paths separate with "\".
std::string SlashPath(std::string_view name) {
  std::string path(name);
  std::ranges::replace(path, '\\', '/');
  return path;
}

// Finds include files and units on the disk, for any number of threads at once.
class SourceFinder {
 public:
  explicit SourceFinder(const std::vector<std::string>& libraries) : libraries_(libraries) {}

  std::optional<IncludedFile> Include(std::string_view name, std::string_view includerPath) {
    const std::string wanted = SlashPath(name);
    const std::string_view last = std::string_view(wanted).substr(wanted.rfind('/') + 1);
    const bool hasExtension = last.find('.') != std::string_view::npos;
    const auto inDirectory = [&](std::string_view dir) -> std::optional<IncludedFile> {
      for (const std::string_view extension : kIncludeExtensions) {
        if (hasExtension && !extension.empty()) break;
        const std::string found = paths_.Find(dir, wanted + std::string(extension));
        if (found.empty()) continue;
        if (std::optional<OpenedSource> opened = OpenSource(found)) {
          return IncludedFile{found, std::move(opened->key), std::move(opened->read)};
        }
      }
      return std::nullopt;
    };
    if (auto found = inDirectory(DirectoryOf(includerPath))) return found;
    for (const std::string& library : libraries_) {
      if (auto found = inDirectory(library)) return found;
    }
    return std::nullopt;
  }

  // The source of unit `name` in `dir` (NAME.pas or NAME.pp), or at `path` relative to it; empty
  // when there is none.
  std::string Unit(std::string_view dir, std::string_view name, std::string_view path = {}) {
    if (!path.empty()) return paths_.Find(dir, SlashPath(path));
    for (const std::string_view extension : kUnitExtensions) {
      std::string found = paths_.Find(dir, std::string(name) + std::string(extension));
      if (!found.empty()) return found;
    }
    return {};
  }

  const std::vector<std::string>& Libraries() const { return libraries_; }

 private:
  const std::vector<std::string>& libraries_;
  CaselessPaths paths_;
};

FileScopes ReadSource(SourceReader read, std::string path, Dialect dialect, bool interfaceOnly,
                      const IncludeFinder& includes, bool inInterface = false) {
  ReadingOptions options;
  options.dialect = dialect;
  options.path = std::move(path);
  options.interfaceOnly = interfaceOnly;
  options.includes = &includes;
  options.inInterface = inInterface;
  return ReadScopes(std::move(read), options);
}

}  // namespace

std::string CompleteLibrarySettings(FmtSettings& settings) {
  for (const std::string& library : settings.declaredIn) {
    if (!IsDirectory(library)) return library + std::string(kNotALibraryDirectory);
  }
  if (!settings.declaredIn.empty()) settings.declared = true;
  return {};
}

void LeaveOutLibrarySources(const FmtSettings& settings, std::vector<WalkItem>& items) {
  if (settings.declaredIn.empty()) return;
  // Compared by their real paths, each ending in "/", so that "lib" holds "lib/x" and not "lib2".
  const auto realPath = [](const std::string& path) -> std::string {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string resolved(real);
    std::free(real);
    return resolved.ends_with('/') ? resolved : resolved + '/';
  };
  std::vector<std::string> libraries;
  for (const std::string& library : settings.declaredIn) {
    if (std::string real = realPath(library); !real.empty()) libraries.push_back(std::move(real));
  }
  std::unordered_map<std::string, bool> inLibrary;  // by the directory as the walk names it
  std::erase_if(items, [&](const WalkItem& item) {
    if (!item.IsFile() || item.path == kStandardInputName) return false;
    const auto [known, added] = inLibrary.try_emplace(DirectoryOf(item.path), false);
    if (added) {
      const std::string real = realPath(known->first);
      known->second = std::ranges::any_of(
          libraries, [&real](const std::string& library) { return real.starts_with(library); });
    }
    return known->second;
  });
}

RunScopes::RunScopes(const ProjectWords& words) : generation_(NextGeneration()) {
  if (std::vector<ProjectWord> listed = words.ListedWords(); !listed.empty()) {
    lists_ = std::make_unique<ProjectLookup>(listed);
  }
  if (std::vector<ProjectWord> dialect = words.DialectWords(); !dialect.empty()) {
    dialect_ = std::make_unique<ProjectLookup>(dialect);
  }
}

RunScopes::~RunScopes() = default;

std::uintptr_t RunScopes::NextGeneration() {
  static std::atomic<std::uintptr_t> generations{0};
  return ++generations;
}

void RunScopes::Read(const FmtSettings& settings, std::span<const WalkItem> items,
                     std::optional<std::string_view> standardInput) {
  const Dialect dialect = settings.dialect;
  SourceFinder finder(settings.declaredIn);
  const IncludeFinder includes = [&finder](std::string_view name, std::string_view includer) {
    return finder.Include(name, includer);
  };
  // Standard input is read once here, whole, and again by the conversion.
  std::string readInput;
  if (!standardInput && std::ranges::any_of(items, [](const WalkItem& item) {
        return item.path == kStandardInputName;
      })) {
    if (std::optional<std::string> bytes = MakeStandardInputRewindable()) {
      readInput = std::move(*bytes);
    }
  }
  const std::string_view inputText = standardInput ? *standardInput : readInput;
  // Standard input stands where --stdin-filename says, else in the current directory.
  const auto placeOf = [&settings](const WalkItem& item) {
    return item.path == kStandardInputName && settings.stdinFilename.empty()
               ? std::string(InputSubject(item.path))
               : std::string(ShownPath(item.path, settings));
  };

  // The run's files, on the run's threads, each with the key of its identity.
  files_.clear();
  files_.resize(items.size());
  links_.assign(items.size(), {});
  std::vector<std::string> keys(items.size());
  RunEach<DirectoryCache>(
      items.size(), settings.jobs, [&](std::size_t index, DirectoryCache& directories) {
        const WalkItem& item = items[index];
        if (!item.IsFile()) return;
        if (item.path == kStandardInputName) {
          files_[index] =
              std::make_unique<FileScopes>(ReadScopes(inputText, {.dialect = dialect,
                                                                  .path = placeOf(item),
                                                                  .interfaceOnly = false,
                                                                  .includes = &includes}));
          return;
        }
        // A file that cannot be opened or read declares nothing: the conversion reports it.
        const SourceFile source(item, SourceKinds::RegularOnly, directories);
        if (!source.failure().empty()) return;
        keys[index] = KeyOf(source.status());
        files_[index] = std::make_unique<FileScopes>(ReadSource(
            SizedReads(source.fd(), source.status()), item.path, dialect, false, includes));
        files_[index]->sourceKeys[0] = keys[index];
      });

  // Which run file each key and each unit name stands for: the first in the run's order.
  std::unordered_map<std::string, std::size_t> runFileOfKey;
  std::unordered_map<std::string, std::size_t> unitOfName;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!keys[index].empty()) runFileOfKey.try_emplace(keys[index], index);
    const FileScopes* scopes = files_[index].get();
    if (scopes != nullptr && scopes->isUnit && scopes->unitName.size > 0) {
      unitOfName.try_emplace(Capitals(scopes->Letters(scopes->unitName)), index);
    }
  }

  // The units each file uses; those outside the run are gathered (each once) to be read next.
  struct Outside {
    std::string path;
    bool library;
  };
  std::vector<Outside> outside;
  std::unordered_map<std::string, std::size_t> outsideOfKey;
  // What a unit's name finds beside the files of a directory: by directory, by NAME.
  std::unordered_map<std::string, std::unordered_map<std::string, std::optional<UnitRef>>> found;
  const auto unitAt = [&](const std::string& path, bool library) -> std::optional<UnitRef> {
    const std::string key = KeyOfPath(path);
    if (key.empty()) return std::nullopt;
    if (const auto run = runFileOfKey.find(key); run != runFileOfKey.end()) {
      return UnitRef{false, run->second};
    }
    const auto [known, added] = outsideOfKey.try_emplace(key, outside.size());
    if (added) outside.push_back({path, library});
    return UnitRef{true, known->second};
  };
  for (std::size_t index = 0; index < items.size(); ++index) {
    const FileScopes* scopes = files_[index].get();
    if (scopes == nullptr) continue;
    const bool unnamedInput =
        items[index].path == kStandardInputName && settings.stdinFilename.empty();
    const std::string dir = unnamedInput ? "." : DirectoryOf(placeOf(items[index]));
    std::unordered_map<std::string, std::optional<UnitRef>>* foundInDir = nullptr;
    for (const UsedUnit& used : scopes->uses) {
      const std::string name(scopes->Letters(used.name));
      const std::string capitals = Capitals(name);
      std::optional<UnitRef> unit;
      if (used.path.size > 0) {
        const std::string path = finder.Unit(dir, name, scopes->Letters(used.path));
        if (!path.empty()) unit = unitAt(path, false);
      }
      if (!unit) {
        if (const auto run = unitOfName.find(capitals);
            run != unitOfName.end() && run->second != index) {
          unit = UnitRef{false, run->second};
        }
      }
      if (!unit) {
        if (foundInDir == nullptr) foundInDir = &found[dir];
        const auto [cached, added] = foundInDir->try_emplace(capitals);
        if (added) {
          if (const std::string beside = finder.Unit(dir, name); !beside.empty()) {
            cached->second = unitAt(beside, false);
          }
          for (const std::string& library : settings.declaredIn) {
            if (cached->second) break;
            if (const std::string path = finder.Unit(library, name); !path.empty()) {
              cached->second = unitAt(path, true);
            }
          }
        }
        unit = cached->second;
      }
      if (unit && !(!unit->outside && unit->index == index)) {
        links_[index].units.emplace_back(*unit, used.from);
      }
    }
  }

  // The units outside the run: their interface parts alone.
  outside_.clear();
  outside_.resize(outside.size());
  RunEach<int>(outside.size(), settings.jobs, [&](std::size_t index, int&) {
    std::optional<OpenedSource> opened = OpenSource(outside[index].path);
    if (!opened) return;
    outside_[index] = std::make_unique<FileScopes>(
        ReadSource(std::move(opened->read), outside[index].path, dialect, true, includes));
    outside_[index]->library = outside[index].library;
  });

  // The first run file that includes each run file, and where. A file whose includer reads it in
  // an interface part is read again so, as if its text stood there: its routine headings have no
  // bodies. Its own directives may then stand in the interface part too, so this goes on until
  // no file is read again (as deep as include files are followed).
  std::vector<bool> readInInterface(items.size(), false);
  for (std::size_t round = 0; round < kDeepestIncluders; ++round) {
    for (FileLinks& links : links_) {
      links.includer = kNone;
      links.inInterface = false;
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
      const FileScopes* scopes = files_[index].get();
      if (scopes == nullptr) continue;
      for (const IncludeDirective& include : scopes->includes) {
        const auto run = runFileOfKey.find(include.key);
        if (run == runFileOfKey.end() || run->second == index) continue;
        FileLinks& included = links_[run->second];
        if (included.includer == kNone) {
          included.includer = index;
          included.includedAt = include.at;
          included.inInterface = include.inInterface;
        }
      }
    }
    std::vector<std::size_t> again;
    for (std::size_t index = 0; index < items.size(); ++index) {
      if (links_[index].inInterface && !readInInterface[index] && files_[index] != nullptr) {
        again.push_back(index);
        readInInterface[index] = true;
      }
    }
    if (again.empty()) break;
    RunEach<DirectoryCache>(
        again.size(), settings.jobs, [&](std::size_t at, DirectoryCache& directories) {
          const WalkItem& item = items[again[at]];
          const SourceFile source(item, SourceKinds::RegularOnly, directories);
          if (!source.failure().empty()) return;
          auto scopes = std::make_unique<FileScopes>(ReadSource(
              SizedReads(source.fd(), source.status()), item.path, dialect, false, includes, true));
          scopes->sourceKeys[0] = keys[again[at]];
          files_[again[at]] = std::move(scopes);
        });
  }
}

const FileScopes* RunScopes::ScopesOf(UnitRef unit) const {
  return unit.outside ? outside_[unit.index].get() : files_[unit.index].get();
}

std::unique_ptr<ScopeResolver> RunScopes::ResolverFor(std::size_t index) const {
  ScopeLayers layers;
  // The layers of the two filters that turn most words away before a look-up: the units of the
  // file's own clauses, and the files that include it with every unit of theirs, wherever its
  // clause stands. A filter over more names than the file sees turns fewer away but misses
  // none, and the files one file includes all share the second (Mac OS interface units include
  // thousands of files, each of which sees another part of the same units).
  ScopeLayers ownUnits, includerUnits;
  if (index < files_.size() && files_[index] != nullptr) {
    layers.own = files_[index].get();
    const auto addUnits = [&](std::size_t file, SourceOffset upTo, bool fromClause) {
      const auto& units = links_[file].units;
      for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        const FileScopes* scopes = ScopesOf(unit->first);
        if (scopes == nullptr) continue;
        (fromClause ? ownUnits : includerUnits).units.push_back({scopes, 0});
        if (unit->second <= upTo) layers.units.push_back({scopes, fromClause ? unit->second : 0});
      }
    };
    addUnits(index, kEndOfFile, true);
    std::set<std::size_t> seen = {index};
    for (std::size_t file = index; layers.includers.size() < kDeepestIncluders;) {
      const FileLinks& links = links_[file];
      if (links.includer == kNone || !seen.insert(links.includer).second) break;
      layers.includers.push_back({files_[links.includer].get(), links.includedAt});
      addUnits(links.includer, links.includedAt, false);
      file = links.includer;
    }
    includerUnits.includers = layers.includers;
  }
  // Files that see the same (most of a directory's) share these filters: each worker keeps the
  // last few it made, for this run.
  struct SharedFilter {
    std::vector<std::uintptr_t> key;
    std::shared_ptr<const NameFilter> filter;
  };
  thread_local std::vector<SharedFilter> recent;
  constexpr std::size_t kRecentFilters = 8;
  const auto shared = [&](const ScopeLayers& filtered, bool withWords) {
    std::vector<std::uintptr_t> key = {generation_, withWords};
    for (const IncluderPlace& includer : filtered.includers)
      key.push_back(reinterpret_cast<std::uintptr_t>(includer.scopes));
    for (const UnitLayer& unit : filtered.units)
      key.push_back(reinterpret_cast<std::uintptr_t>(unit.scopes));
    auto found = std::ranges::find(recent, key, &SharedFilter::key);
    if (found == recent.end()) {
      if (recent.size() == kRecentFilters) recent.erase(recent.begin());
      recent.push_back(
          {std::move(key), ScopeResolver::SharedNames(filtered, withWords ? lists_.get() : nullptr,
                                                      withWords ? dialect_.get() : nullptr)});
      found = recent.end() - 1;
    }
    return found->filter;
  };
  std::vector<std::shared_ptr<const NameFilter>> filters = {shared(ownUnits, true)};
  if (!includerUnits.includers.empty()) filters.push_back(shared(includerUnits, false));
  return std::make_unique<ScopeResolver>(std::move(layers), lists_.get(), dialect_.get(),
                                         std::move(filters));
}

RunScopes::Counts RunScopes::Collected() const {
  Counts counts;
  for (const auto* group : {&files_, &outside_}) {
    for (const std::unique_ptr<FileScopes>& scopes : *group) {
      if (scopes == nullptr) continue;
      ++(group == &files_ ? counts.files : counts.outsideUnits);
      for (const Declaration& declaration : scopes->declarations) {
        ++(declaration.kind == DeclarationKind::Member ? counts.members
           : declaration.kind == DeclarationKind::Unit ? counts.unitNames
                                                       : counts.names);
      }
      counts.types += scopes->types.size();
      for (const ScopeRegion& region : scopes->regions) {
        counts.routines += region.kind == RegionKind::Routine;
        counts.withBodies += region.kind == RegionKind::With;
        counts.blocks += region.kind == RegionKind::Block;
      }
      counts.includes += scopes->sources.size() - 1;
      if (group == &files_) counts.uses += scopes->uses.size();
    }
  }
  for (const FileLinks& links : links_)
    counts.usesFound += links.units.size();
  return counts;
}
