// This file implements the gathering of the word lists and the dialect.
#include "fmt/project_words_pass.h"

#include "fmt/whole_inputs.h"
#include "os/quoted_name.h"

// Reads each word list named on the command line, then each from the project file, and hands every
// text to `words` tagged with its source, then the project file's own words, then the dialect's.
// The first read failure or refusal ends the gathering and is returned, so the dialect is added
// only when everything before it succeeded.
std::string GatherProjectWords(const FmtSettings& settings, ProjectWords& words) {
  std::string list;
  for (const auto& [files, source] :
       {std::pair{&settings.wordFiles, ListSource::CommandLine},
        std::pair{&settings.projectWordFiles, ListSource::ProjectFile}}) {
    for (const std::string& listPath : *files) {
      const std::string listName = QuoteName(listPath);
      if (std::string failure = ReadWholeInput(listPath, list, kLargestSettingsFile);
          !failure.empty()) {
        return listName + ": " + failure;
      }
      if (auto refusal = words.AddWordList(listName, list, source)) return *refusal;
    }
  }
  if (!settings.words.empty()) {
    if (auto refusal = words.AddWords(QuoteName(settings.projectFile), settings.words,
                                      ListSource::ProjectFile)) {
      return *refusal;
    }
  }
  words.AddDialect(settings.dialect);
  return {};
}
