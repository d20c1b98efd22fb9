// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Session.h"
#include "io/FileAccess.h"

namespace quillon {

// A descriptor read as an INI file. Lines are stripped of characters 0..32 at both ends; "[name]"
// starts a section; ";" starts a comment; "name=value" gives a key, both parts stripped and a value
// in double quotes unquoted. Lookups compare names without regard to the case of A..Z and take the
// first match: the first section of the name, and in it the first key.
class IniFile {
 public:
  // Reads the descriptor at `path` as it is given; a file that does not exist reads as empty.
  // Whatever else the user names is opened as it is: a pipe can hand over a descriptor.
  static IniFile Read(const FileSystem& files, const std::string& path);

  // The value of `key` in `section`, or the empty text.
  std::string Value(std::string_view section, std::string_view key) const;
  // The number of the file's line (from 1) that gives it, or 0.
  std::size_t LineOf(std::string_view section, std::string_view key) const;

 private:
  struct Entry {
    std::size_t section;  // index into sections_
    std::string name;
    std::string value;
    std::size_t line;
  };
  void AddLine(std::string_view line, std::size_t number);
  const Entry* Find(std::string_view section, std::string_view key) const;

  std::vector<std::string> sections_;
  std::vector<Entry> entries_;
};

// The descriptor at `path` read for the names of its files before its analysis: only a regular
// file, which a second reading finds as it was (a pipe would be emptied); none for anything else
// or where it cannot be read.
std::optional<IniFile> DescriptorForNames(const FileSystem& files, const std::string& path);

// A path's folder and file name, split after its last "\", "/" or ":": the folder with that
// separator (empty if it has none), and the rest.
std::string DirectoryOf(const std::string& path);
std::string_view FileNameOf(std::string_view path);
// The text from the last "." to the end, provided no "\", "/" or ":" follows it; else empty.
std::string ExtensionOf(const std::string& path);
// The path without its extension: where a settings file's extension goes instead.
std::string WithoutExtension(const std::string& path);

// A key of a descriptor's section, the label its summary line shows, and the member of `Info`
// that takes its value.
template <class Info>
struct DescriptorKey {
  std::string_view key;
  std::string_view label;
  std::string Info::*value;
};

// The step that opens both analyses: an empty line, the title, an empty line and the
// descriptor's name line; then the descriptor at `path` is read (see IniFile::Read) and each key
// of `section` is shown as label=value, in the order of `keys`, and an empty line. Returns the
// values.
template <class Info, std::size_t N>
Info ReportDescriptor(Session& session, const std::string& path, std::string_view title,
                      std::string_view section, const DescriptorKey<Info> (&keys)[N]) {
  const SectionScope scope(session.structure, SectionRole::Descriptor, path);
  ReportWriter writer = session.Writer();
  writer.AddBlankLine();
  writer.AddTitle(title);
  writer.AddBlankLine();
  writer.AddFileName(path);
  const IniFile ini = IniFile::Read(session.Files(), path);
  Info info;
  for (const DescriptorKey<Info>& key : keys) {
    info.*key.value = ini.Value(section, key.key);
    writer.AddSummaryLine(key.label, info.*key.value, ini.LineOf(section, key.key));
  }
  writer.AddBlankLine();
  return info;
}

}  // namespace quillon
