// SPDX-License-Identifier: MIT
#include "analysis/Descriptor.h"

#include "io/Error.h"
#include "io/Files.h"

namespace quillon {

namespace {

// Turns INI text into two flat lists, section names and entries, answers lookups from them, and
// splits paths into folder, name and extension. Read hands each line with its number to AddLine,
// which files an entry under the section added last, so lines must come in file order. Value and
// LineOf both go through Find and so speak of the same entry. The path helpers keep no state and
// build on one another.
std::string_view Strip(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);

}  // namespace

IniFile IniFile::Read(const FileSystem& files, const std::string& path) {
  IniFile ini;
  if (files.Kind(path) == FileKind::Missing) return ini;
  TextFile text(files.Open(path, Opening::AsNamed), kNamedFileLimit);
  // Blank lines and comments are counted too, so an entry's number is its line in the file.
  for (std::size_t number = 1; !text.AtEnd(); ++number) ini.AddLine(text.ReadLine(), number);
  return ini;
}

std::optional<IniFile> DescriptorForNames(const FileSystem& files, const std::string& path) {
  if (files.Kind(path) != FileKind::Regular) return std::nullopt;
  try {
    return IniFile::Read(files, path);
  } catch (const Error&) {
    return std::nullopt;  // the analysis tells why
  }
}

void IniFile::AddLine(std::string_view raw, std::size_t number) {
  const std::string_view line = Strip(raw);
  if (line.empty() || line.front() == ';') return;
  if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
    sections_.emplace_back(line.substr(1, line.size() - 2));
    return;
  }
  // Only the first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
  const std::size_t equals = line.find('=');
  // A key before the first section is dropped, which also keeps sections_.size() - 1 below from
  // wrapping around.
  if (equals == std::string_view::npos || sections_.empty()) return;
  std::string_view value = Strip(line.substr(equals + 1));
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  // Blanks inside the quotes stay, as stripping came before.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  entries_.push_back({sections_.size() - 1, std::string(Strip(line.substr(0, equals))),
                      std::string(value), number});
}

const IniFile::Entry* IniFile::Find(std::string_view section, std::string_view key) const {
  std::size_t wanted = kNoSection;
  // A repeated section has an index of its own, so its keys are not found even when the first
  // section of that name lacks them.
  for (std::size_t i = 0; i < sections_.size() && wanted == kNoSection; ++i) {
    if (SameName(sections_[i], section)) wanted = i;
  }
  if (wanted == kNoSection) return nullptr;
  for (const Entry& entry : entries_) {
    if (entry.section == wanted && SameName(entry.name, key)) return &entry;
  }
  return nullptr;
}

std::string IniFile::Value(std::string_view section, std::string_view key) const {
  const Entry* entry = Find(section, key);
  return entry != nullptr ? entry->value : std::string();
}

// Tells a missing key from an empty value, which Value cannot: 0 against a line from 1 up.
std::size_t IniFile::LineOf(std::string_view section, std::string_view key) const {
  const Entry* entry = Find(section, key);
  return entry != nullptr ? entry->line : 0;
}

namespace {

constexpr std::string_view kSeparators = "\\/:";

}  // namespace

std::string DirectoryOf(const std::string& path) {
  return path.substr(0, path.size() - FileNameOf(path).size());
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return {};
  // A dot in a folder's name is no extension: in "a.b/c" a separator follows the last dot, so the
  // result is empty.
  if (path.find_first_of(kSeparators, dot) != std::string::npos) return {};
  return path.substr(dot);
}

std::string WithoutExtension(const std::string& path) {
  return path.substr(0, path.size() - ExtensionOf(path).size());
}

}  // namespace quillon
