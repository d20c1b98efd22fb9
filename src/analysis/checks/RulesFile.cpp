// SPDX-License-Identifier: MIT
#include "analysis/checks/RulesFile.h"

#include <charconv>

#include "io/Error.h"
#include "io/Files.h"

namespace quillon {

namespace {

// Reads the text of a rules file into severities and budgets, and answers which severity a rule
// has under them. ReadRulesFile gathers the file's lines into one text, ParseRules splits that
// text and feeds it line by line to a Reader, and the Reader remembers the current section between
// lines, so they must come in file order. A bad line is recorded as a mistake with its number and
// reading goes on. Keys are lowered before they are compared or stored.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

std::string_view Trim(std::string_view text) {
  // Without the cast, bytes of 128 and up would be negative where char is signed, and would be
  // trimmed as blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole number in `base` up to `limit`, nothing else.
std::optional<std::uint32_t> Number(std::string_view text, int base, std::uint32_t limit) {
  text = Trim(text);
  std::uint32_t value = 0;
  // from_chars stops at the first character that is no digit, so the end is checked as well: "12
  // KB" parses as 12 but is refused. It takes no "0x" prefix, and a value too large for 32 bits
  // comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit)
    return std::nullopt;
  return value;
}

// Unknown is kept apart from None so that keys under a bad section head are passed over, while
// keys before any head are mistakes.
enum class Part { None, Rules, Budgets, Unknown };

class Reader {
 public:
  void Line(std::int64_t number, std::string_view line) {
    number_ = number;
    // The comment is cut before trimming, so blanks in front of ";" go too, and a line with only a
    // comment counts as blank. Without a ";" find gives npos and the whole line is kept.
    line = Trim(line.substr(0, line.find(';')));
    if (line.empty()) return;
    if (line.front() == '[') {
      // A lone "[" fails here as well, so the name below is cut from at least two characters. The
      // section stays what it was before the bad head.
      if (line.back() != ']') return Mistake("a section head ends with \"]\"");
      const std::string name = Lower(Trim(line.substr(1, line.size() - 2)));
      part_ = name == "rules" ? Part::Rules : name == "budgets" ? Part::Budgets : Part::Unknown;
      if (part_ == Part::Unknown)
        Mistake("\"" + name + "\" is no section of a rules file: [rules] or [budgets]");
      return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      return Mistake("\"" + std::string(line) + "\" is not key = value");
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    switch (part_) {
      case Part::None:
        return Mistake("a key before the first section: [rules] or [budgets]");
      case Part::Unknown:
        return;  // its section head was told
      case Part::Rules:
        return RuleLine(key, value);
      case Part::Budgets:
        return BudgetLine(key, value);
    }
  }

  RulesFile file;

 private:
  void Mistake(std::string message) { file.mistakes.push_back({number_, std::move(message)}); }

  void RuleLine(const std::string& key, std::string_view value) {
    const RuleInfo* info = FindRule(key);
    if (info == nullptr || info->id == rule::kRulesFile)
      return Mistake("\"" + key + "\" is no rule");
    const std::optional<Severity> severity = SeverityNamed(value);
    if (!severity)
      return Mistake("\"" + std::string(value) + "\" is not error, warning, info or off");
    // A later line for the same rule replaces the earlier one.
    file.settings.severities[std::string(info->id)] = *severity;
  }

  void BudgetLine(const std::string& key, std::string_view value) {
    RuleSettings& s = file.settings;
    // Pairs each key with the optional it sets, so the three byte budgets share one path. A bad
    // value leaves its budget unset, even if an earlier line had set it.
    for (auto [name, budget] : {std::pair{"common", &s.common}, std::pair{"state", &s.state},
                                std::pair{"task", &s.task}}) {
      if (key != name) continue;
      *budget = Number(value, 10, 65536);
      if (!*budget) Mistake("\"" + std::string(value) + "\" is not a number of bytes up to 65536");
      return;
    }
    if (key == "state-area-end") {
      s.stateAreaEnd = Number(value, 16, 0xFFFF);
      if (!s.stateAreaEnd)
        Mistake("\"" + std::string(value) + "\" is not a hexadecimal address up to FFFF");
      return;
    }
    if (key == "reserved") {
      // A second reserved line replaces the ranges of the first instead of adding to them.
      s.reserved.clear();
      std::string_view rest = value;
      while (true) {
        const std::size_t comma = rest.find(',');
        // For "0100-01FF, 8000-80FF" the first pass stores 0x100 to 0x1FF and the second takes "
        // 8000-80FF", whose leading blank Number trims. The last range has no comma, and npos
        // takes all that is left.
        const std::string_view range = rest.substr(0, comma);
        const std::size_t dash = range.find('-');
        const auto first = Number(range.substr(0, dash), 16, 0xFFFF);
        const auto last = dash == std::string_view::npos
                              ? std::nullopt
                              : Number(range.substr(dash + 1), 16, 0xFFFF);
        // One bad range drops the whole list, including the ranges already stored. A trailing
        // comma counts as a bad range, since the text after it is empty; a range of a single
        // address is fine.
        if (!first || !last || *last < *first) {
          s.reserved.clear();
          return Mistake("\"" + std::string(Trim(range)) +
                         "\" is not a range FIRST-LAST of hexadecimal addresses");
        }
        s.reserved.emplace_back(*first, *last);
        if (comma == std::string_view::npos) return;
        rest = rest.substr(comma + 1);
      }
    }
    Mistake("\"" + key + "\" is no budget: common, state, task, state-area-end or reserved");
  }

  Part part_ = Part::None;
  std::int64_t number_ = 0;
};

}  // namespace

Severity RuleSettings::SeverityOf(std::string_view id) const {
  // A severity set by name wins over the budgets: with "budget-common = off" the rule stays off
  // although common has a value.
  if (const auto set = severities.find(id); set != severities.end()) return set->second;
  const std::pair<std::string_view, bool> budgets[] = {
      {rule::kBudgetCommon, common.has_value()},
      {rule::kBudgetState, state.has_value()},
      {rule::kBudgetTask, task.has_value()},
      {rule::kBudgetStateAreaEnd, stateAreaEnd.has_value()},
      {rule::kBudgetReserved, !reserved.empty()},
  };
  for (const auto& [budget, set] : budgets)
    if (id == budget) return set ? Severity::Error : Severity::Off;
  const RuleInfo* info = FindRule(id);
  return info != nullptr ? info->severity : Severity::Off;
}

RulesFile ParseRules(std::string_view text) {
  Reader reader;
  std::int64_t number = 0;
  // A byte order mark, as an editor may write before UTF-8, is no text of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    // "\r\n" is one line break: `end` moves on to the "\n" so that no empty line is counted
    // between them, which would shift the numbers of later mistakes. A lone "\r" or "\n" also ends
    // a line.
    if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() &&
        text[end + 1] == '\n')
      ++end;
    reader.Line(++number, line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  // A member of a local is not moved implicitly on return, so without std::move the settings and
  // mistakes would be copied.
  return std::move(reader.file);
}

RulesFile ReadRulesFile(const FileSystem& files, const std::string& path, Opening how) {
  // Opening has its own try because its failure gets a new message, while a failure during reading
  // keeps its error and adds the path.
  std::unique_ptr<InputFile> file;
  try {
    file = files.Open(path, how);
  } catch (const Error&) {
    throw Error("Unable to open file \"" + path + "\"");
  }
  std::string text;
  try {
    TextFile lines(std::move(file), kNamedFileLimit);
    while (!lines.AtEnd()) {
      text += lines.ReadLine();
      text += '\n';
    }
  } catch (const Error& e) {
    throw e.InCompanion(path);
  }
  return ParseRules(text);
}

}  // namespace quillon
