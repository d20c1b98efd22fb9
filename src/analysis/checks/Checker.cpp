// SPDX-License-Identifier: MIT
#include "analysis/checks/Checker.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "io/Error.h"
#include "report/ReportWriter.h"

namespace quillon {

namespace {

// A count with its thousands grouped: 3,302.
std::string Grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Commas go in from the right, so the positions still to be handled do not shift: 1234567
  // becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// "128 (0x0080)".
std::string Offset(std::uint64_t offset) {
  return fmt::format("{} (0x{:04X})", offset, offset);
}

std::string Plural(std::uint64_t n, std::string_view word) {
  // Just 1 takes the bare word, so 0 reads "0 bytes". The plural is made by adding an "s", so a
  // word with an irregular plural must not be passed.
  return Grouped(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

bool IsBlank(char c) {
  // The cast keeps bytes from 80H up from turning negative where char is signed; without it they
  // would count as blanks and be trimmed off label names.
  return static_cast<unsigned char>(c) <= 32;
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  // The form of std::equal with both ends also compares the lengths, so "yes" does not match
  // "yesterday". Letters outside A to Z must be equal byte for byte.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// A settings text read as yes or no; none for any other text.
std::optional<bool> YesOrNo(std::string_view text) {
  if (SameWithoutCase(text, "yes")) return true;
  if (SameWithoutCase(text, "no")) return false;
  return std::nullopt;
}

// The name of the block an address table entry or a size word belongs to: "STATE 1 code block
// address in eeprom" and "STATE 1 code block size" both give "STATE 1".
std::string_view BlockOfField(std::string_view name) {
  // When the text has no " code block ", find gives npos and the whole name comes back.
  return name.substr(0, name.find(" code block "));
}

// With `block` left empty, this finds a field that stands outside the blocks. Of several that
// match, the first in record order is taken. The pointer goes into the section's own vector and
// lasts until that vector changes.
const CheckedField* FindField(const CheckedSection& section, std::string_view name,
                              std::string_view block = {}) {
  for (const CheckedField& field : section.fields)
    if (field.name == name && field.block == block) return &field;
  return nullptr;
}

// A null section gives null, like a setting that is not there, so a caller has one case to test.
// If a name occurs twice, the first one counts.
const CheckedSetting* FindSetting(const CheckedSection* section, std::string_view name) {
  if (section == nullptr) return nullptr;
  for (const CheckedSetting& setting : section->settings)
    if (setting.name == name) return &setting;
  return nullptr;
}

}  // namespace

const CheckedSection* CheckedLoad::Find(SectionRole role) const {
  // The first section of the role wins. The pointer is into `sections`, so it must not be kept
  // across another OnSectionStart, which may move the vector's elements.
  for (const CheckedSection& section : sections)
    if (section.role == role) return &section;
  return nullptr;
}

Checker::Checker(RuleSettings settings) : settings_(std::move(settings)) {
  // Reads the member, since the parameter has been moved from by now. The severities stand in the
  // order of Rules(), which lets SeverityOf use one index for both.
  for (const RuleInfo& info : Rules()) severities_.push_back(settings_.SeverityOf(info.id));
}

Severity Checker::SeverityOf(std::string_view id) const {
  // The checks name their rules by the table's own ids.
  const std::span<const RuleInfo> rules = Rules();
  // Compares where the ids are stored, not their text, which is cheap enough to ask for every
  // finding. An id with the same text kept elsewhere misses here and is looked up in the settings
  // below.
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (rules[i].id.data() == id.data()) return severities_[i];
  return settings_.SeverityOf(id);
}

void Checker::Add(Finding finding) {
  // The rule alone decides the severity, so a severity already in the finding is overwritten. A
  // finding of a rule that is off is dropped here, whether or not its check asked On first.
  finding.severity = SeverityOf(finding.rule);
  if (finding.severity == Severity::Off) return;
  findings_.push_back(std::move(finding));
}

void Checker::AddInLoad(Finding finding) {
  // Findings about a load pass through here to get its number and descriptor. Those made while
  // label lines are read go straight to Add, as they belong to no load.
  finding.load = load_.number;
  finding.descriptor = load_.descriptor;
  Add(std::move(finding));
}

// ---- The label file ----------------------------------------------------------------------------

void Checker::StartLabels(const std::string& path) {
  labelFile_ = path;
  labelLine_ = 0;
  labelled_.clear();
  lastLabelLines_.clear();
}

void Checker::OnLabelLine(std::string_view line, const std::optional<LabelEntry>& entry) {
  // Counted before anything else, so blank lines, comments and lines that give no label keep the
  // numbers in step with the file.
  ++labelLine_;
  const auto add = [&](std::string_view id, std::string message) {
    Finding finding;
    finding.file = labelFile_;
    finding.textFile = true;
    finding.line = labelLine_;
    finding.rule = id;
    finding.message = std::move(message);
    Add(std::move(finding));
  };
  const std::size_t equals = line.find('=');
  // A ";" ahead of the "=" puts the "=" inside a comment, so such a line is not taken for a label
  // that went wrong.
  if (equals != std::string_view::npos && line.substr(0, equals).find(';') == std::string::npos) {
    // What the line means: the text after "=" up to the first blank or ";", as an address.
    std::size_t start = equals + 1;
    while (start < line.size() && IsBlank(line[start])) ++start;
    std::size_t stop = start;
    while (stop < line.size() && !IsBlank(line[stop]) && line[stop] != ';') ++stop;
    const std::string_view digits = line.substr(start, stop - start);
    std::uint32_t meant = 0;
    bool address = !digits.empty();
    for (const char c : digits) {
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
      // The bound is tested before the next digit is added, so `meant` stays at or below FFFFFH
      // and cannot overflow however long the text is. Leading zeros do no harm: 00080F0 still
      // gives 80F0H. The text 10000 passes this loop and is turned away by the range test below.
      if (digit < 0 || meant > 0xFFFF) {
        address = false;
        break;
      }
      meant = meant * 16 + static_cast<std::uint32_t>(digit);
    }
    std::string_view name = line.substr(0, equals);
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    if (address && meant <= 0xFFFF && !name.empty()) {
      const std::string write = fmt::format("write {}={:04X}", name, meant);
      // Two cases are told: the line reads as an address but gave no entry, or the entry has
      // another address. For NAME=00080F0 this loop finds 80F0H, while the first five digits alone
      // make 0080H, so the message shows both and how to write the line.
      if (!entry) {
        add(rule::kLabelSyntax,
            fmt::format("\"{}\" gives no label: the address is read from the five characters "
                        "right after \"=\", \"{}\"; {}",
                        line, line.substr(equals + 1, 5), write));
      } else if (entry->address != meant) {
        add(rule::kLabelSyntax,
            fmt::format("\"{}\" gives {} the address {:04X}H, not {:04X}H: at most five "
                        "hexadecimal digits are read; {}",
                        line, name, entry->address, meant, write));
      }
    }
  }
  if (!entry || entry->name.empty()) return;
  // Overwritten by each later line for the same address, so CheckMemory reports a misplaced label
  // at the last line that names it.
  lastLabelLines_[entry->address] = labelLine_;
  // Unlike the map above, emplace keeps the first name and its line. Later names are compared with
  // that first one, and repeating the same name is no finding.
  const auto [first, added] =
      labelled_.emplace(entry->address, std::pair{std::string(entry->name), labelLine_});
  if (!added && first->second.first != entry->name) {
    add(rule::kLabelTwice,
        fmt::format("{} and {} (line {}) both name {:04X}H; only the later one is shown",
                    entry->name, first->second.first, first->second.second, entry->address));
  }
}

// ---- Gathering ---------------------------------------------------------------------------------

void Checker::StartLoad(const std::string& path) {
  // Saved before load_ is replaced as a whole, because the numbers run on from load to load while
  // everything else gathered starts empty.
  const int number = load_.number + 1;
  load_ = CheckedLoad();
  load_.descriptor = path;
  load_.number = number;
  inBlock_ = false;
}

void Checker::OnSectionStart(const Section& section) {
  CheckedSection& checked = load_.sections.emplace_back();
  checked.role = section.role;
  checked.file = std::string(section.file);
  checked.missing = section.missing;
  // Records that come before the section's first block must not be credited to a block that was
  // left open in the section before.
  inBlock_ = false;
}

void Checker::OnSectionEnd(const Section&) {
  // CheckTrailing and CheckSettings look at this mark: a section whose end was never told may lack
  // blocks, and its `end` may fall short.
  if (CheckedSection* section = Current()) section->ended = true;
}

void Checker::OnBlockStart(const Block& block) {
  CheckedSection* section = Current();
  if (section == nullptr) return;
  CheckedBlock& checked = section->blocks.emplace_back();
  checked.name = std::string(block.name);
  checked.kind = block.kind;
  checked.number = block.number;
  inBlock_ = true;
}

void Checker::OnBlockEnd(const Block&) {
  // The block stays in the list and is merely no longer open, so fields that follow are stored
  // with an empty block name.
  inBlock_ = false;
}

void Checker::OnRecord(const Record& record) {
  const auto line = static_cast<std::int64_t>(record.line);
  CheckedSection* section = record.section != nullptr ? Current() : nullptr;
  if (section == nullptr) return;
  // Taken from the first record of whatever kind, even one the switch below ignores, so that
  // CheckTrailing has a report line to point to.
  if (section->line < 0) section->line = line;
  CheckedBlock* block = inBlock_ && !section->blocks.empty() ? &section->blocks.back() : nullptr;
  switch (record.kind) {
    case RecordKind::Field: {
      // `end` grows to the furthest byte accounted for and never shrinks, so records may come in
      // any order of offset. CheckTrailing compares it with the file's size.
      section->end =
          std::max(section->end, record.offset + static_cast<std::uint64_t>(record.size));
      section->fields.push_back({std::string(record.name), block ? block->name : std::string(),
                                 record.ordinal, record.offset, record.value, line});
      // The first field of a code block is its size word, and the negative offset marks that none
      // has been seen yet. The value counts the size word's own 3 bytes too, so offset plus value
      // is the end of the record: a word at 200 holding 103 ends it at 303, with 100 bytes of
      // code. That way the code is accounted for even if no dump of it is reported.
      if (block != nullptr && block->kind == BlockKind::Code && block->sizeOffset < 0) {
        block->sizeOffset = static_cast<std::int64_t>(record.offset);
        block->size = record.value;
        block->sizeName = std::string(record.name);
        section->end = std::max(section->end, record.offset + record.value);
      }
      return;
    }
    case RecordKind::Dump:
      section->end = std::max(section->end, record.offset + record.data.size());
      return;
    case RecordKind::Address:
      // An address record belongs to the field just before it. Setting `names` is what makes that
      // field an address table entry for CheckCodeFile.
      if (!section->fields.empty())
        section->fields.back().names = static_cast<std::int64_t>(record.offset);
      return;
    case RecordKind::Size:
      section->fileSize = record.fileSize;
      return;
    case RecordKind::Setting:
      section->settings.push_back(
          {std::string(record.name), record.number, std::string(record.valueText), line});
      return;
    case RecordKind::Summary:
      // A summary line has no line number of its own, hence the 0. It is kept among the settings
      // so that FindSetting finds either kind by name.
      section->settings.push_back(
          {std::string(record.name), 0, std::string(record.valueText), line});
      return;
    default:
      return;
  }
}

// ---- The rules of the files ---------------------------------------------------------------------

void Checker::FinishLoad(const AddressSpace& space, std::size_t load, const LabelTable& labels,
                         const LoadFlow* flow) {
  // A load that is not in the space skips the memory rules, while its files are still checked
  // below. A flow that the caller has already traced is used as it is; otherwise it is traced
  // here.
  if (load < space.Loads().size())
    CheckMemory(space, load, labels, flow != nullptr ? *flow : TraceFlow(space, load, labels));
  for (const CheckedSection& section : load_.sections) {
    // Carries word from CheckDatabase to CheckTrailing, so the two must run in this order for each
    // section.
    bool cut = false;
    switch (section.role) {
      case SectionRole::CodeFile:
      case SectionRole::TaskCodeFile:
        CheckCodeFile(section);
        break;
      case SectionRole::Database:
        CheckDatabase(section, cut);
        break;
      default:
        break;
    }
    CheckTrailing(section, cut);
  }
  // Last, because it compares sections with one another rather than looking at them one at a time.
  CheckSettings();
}

void Checker::CheckCodeFile(const CheckedSection& section) {
  // Each address table entry gives where its block's record starts.
  for (const CheckedField& field : section.fields) {
    // A field without an address record behind it, or one inside a block, is not an entry of the
    // address table.
    if (field.names < 0 || !field.block.empty()) continue;
    const std::string_view owner = BlockOfField(field.name);
    const auto block =
        std::find_if(section.blocks.begin(), section.blocks.end(), [&](const CheckedBlock& b) {
          // Entry and size word are matched by the text before " code block ". Blocks whose size
          // word was never read have no start to compare and are passed over.
          return b.sizeOffset >= 0 && BlockOfField(b.sizeName) == owner;
        });
    if (block == section.blocks.end()) continue;
    if (field.names == block->sizeOffset) continue;
    Finding finding;
    finding.file = section.file;
    finding.offset = static_cast<std::int64_t>(field.offset);
    finding.rule = rule::kTableRecord;
    finding.message = fmt::format("{} gives {}; the record (its size word) starts at {}",
                                  field.name, Offset(static_cast<std::uint64_t>(field.names)),
                                  Offset(static_cast<std::uint64_t>(block->sizeOffset)));
    finding.reportLine = field.line;
    AddInLoad(std::move(finding));
  }
}

void Checker::CheckMemory(const AddressSpace& space, std::size_t load, const LabelTable& labels,
                          const LoadFlow& flow) {
  const SpaceLoad& loaded = space.Loads()[load];
  // flow.blocks runs parallel to loaded.blocks, so a flow handed in must have been traced for this
  // same load.
  for (std::size_t block = 0; block < loaded.blocks.size(); ++block)
    CheckBlock(space, BlockPlace{load, block}, flow.blocks[block]);

  // COMMON and the STATE area share no address.
  for (const SpaceOverlap& overlap : loaded.Overlaps()) {
    const SpaceArea& first = loaded.areas[overlap.area1];
    const SpaceArea& second = loaded.areas[overlap.area2];
    const auto name = [](const SpaceArea& area) {
      return area.kind == AreaKind::Common  ? "COMMON"
             : area.kind == AreaKind::State ? "the STATE area"
                                            : "the task area";
    };
    // An overlap belongs to two areas, but a finding names one place: the first block of the first
    // area stands for it.
    const SpaceBlock& block = loaded.blocks[first.blocks.front()];
    Finding finding;
    finding.file = block.file;
    finding.block = block.name;
    finding.address = static_cast<std::int32_t>(overlap.first);
    finding.rule = rule::kCommonStateOverlap;
    finding.message =
        fmt::format("{} ({:04X}H to {:04X}H) and {} ({:04X}H to {:04X}H) share {:04X}H to {:04X}H",
                    name(first), first.first, first.last, name(second), second.first, second.last,
                    overlap.first, overlap.last);
    if (!block.instructions.empty()) finding.reportLine = block.instructions.front().line;
    AddInLoad(std::move(finding));
  }

  // The STATE area's end under its budget.
  if (const SpaceArea* states = loaded.Area(AreaKind::State);
      states != nullptr && settings_.stateAreaEnd && states->last > *settings_.stateAreaEnd) {
    // Finds the block that reaches furthest, not the one with the most bytes. On a tie the earlier
    // block stays, as the comparison is strict.
    const std::size_t* longest = &states->blocks.front();
    for (const std::size_t& block : states->blocks)
      if (loaded.blocks[block].End() > loaded.blocks[*longest].End()) longest = &block;
    const SpaceBlock& block = loaded.blocks[*longest];
    Finding finding;
    finding.file = block.file;
    finding.block = block.name;
    finding.address = static_cast<std::int32_t>(states->last);
    finding.rule = rule::kBudgetStateAreaEnd;
    finding.message =
        fmt::format("the STATE area ends at {:04X}H, with {}; the budget ends it at {:04X}H",
                    states->last, block.name, *settings_.stateAreaEnd);
    AddInLoad(std::move(finding));
  }

  // A label inside an instruction of every block that covers its address.
  for (const auto& [address, line] : lastLabelLines_) {
    // Blocks of different states may cover the same address, so a label is wrong only if it starts
    // an instruction in none of them. With a three-byte instruction at 8100H, a label at 8101H
    // lies inside it; if another block has an instruction starting at 8101H, the label is shown
    // there and nothing is reported.
    std::string inside;
    bool covered = false;
    bool starts = false;
    for (const SpaceBlock& block : loaded.blocks) {
      if (address < block.first || address >= block.End()) continue;
      const SpaceInstruction* at = block.Covering(address);
      // An address within the block may still have no listed instruction over it; such a block
      // says nothing for or against the label.
      if (at == nullptr) continue;
      covered = true;
      if (at->address == address) {
        starts = true;
        break;
      }
      inside += fmt::format("{}{}'s {:04X}H", inside.empty() ? "" : ", ", block.name, at->address);
    }
    if (!covered || starts) continue;
    Finding finding;
    finding.file = labelFile_;
    finding.textFile = true;
    finding.line = line;
    finding.rule = rule::kLabelInsideInstruction;
    finding.message = fmt::format(
        "{} names {:04X}H, which lies inside an instruction of every block there: {}; no listing "
        "shows the label",
        labels.Lookup(address), address, inside);
    AddInLoad(std::move(finding));
  }
}

void Checker::CheckBlock(const AddressSpace& space, const BlockPlace& place,
                         const BlockFlow& flow) {
  const SpaceBlock& block = space.BlockAt(place);
  // Without a size the block's end is unknown, and the rules below measure against that end.
  if (!block.sized) return;
  const std::uint32_t count = block.size;
  const std::int64_t end = block.End();  // past the block's last byte
  const auto add = [&](std::string_view id, std::string message, std::int64_t address,
                       std::int64_t line) {
    Finding finding;
    finding.file = block.file;
    finding.block = block.name;
    if (address >= 0) {
      finding.address = static_cast<std::int32_t>(address);
    } else {
      // A finding about the block as a whole passes -1 as its address and is placed in the file
      // instead, 3 bytes before the code, where the size word starts. The cast comes first so that
      // the subtraction is signed.
      finding.offset = static_cast<std::int64_t>(block.fileOffset) - 3;
    }
    finding.rule = id;
    finding.message = std::move(message);
    finding.reportLine = line;
    AddInLoad(std::move(finding));
  };
  const std::vector<SpaceInstruction>& listing = block.instructions;
  const std::int64_t firstLine = listing.empty() ? -1 : listing.front().line;
  const bool task = block.area == AreaKind::Task;
  // For example, 4,352 bytes from F000H on give an end of 10100H, and the message names 100FFH as
  // the last address; hence the format without a fixed width.
  if (end > CodeImage::kSize) {
    std::string message = fmt::format("{} holds {} from {:04X}H on, up to {:X}H, past FFFFH",
                                      block.name, Plural(count, "code byte"), block.first, end - 1);
    if (task)
      message += fmt::format(": a periodic task block holds at most {}, {:04X}H to FFFFH",
                             Plural(CodeImage::kSize - block.first, "code byte"), block.first);
    add(rule::kBlockPastFFFF, std::move(message), -1, firstLine);
  }
  // The order of these branches keeps one overrun to one finding: an instruction that passes both
  // the block's end and FFFFH is told as the latter, and not even that if the block itself was
  // already reported as passing FFFFH.
  if (!block.complete || listing.empty()) {
    // A listing that is off, or cut short by the analysis's end, tells nothing of the block.
  } else if (block.ListedEnd() > CodeImage::kSize) {
    // The last instruction needs bytes past FFFFH.
    if (end <= CodeImage::kSize)
      add(rule::kBlockPastFFFF,
          fmt::format("the instruction at {:04X}H runs past FFFFH, where the image ends",
                      listing.back().address),
          listing.back().address, listing.back().line);
  } else if (block.ListedEnd() > end) {
    // For example, code that ends at 80FFH with a three-byte instruction at 80FEH: that
    // instruction ends at 8100H, one byte past the block.
    const SpaceInstruction& last = listing.back();
    add(rule::kInstructionPastBlock,
        fmt::format("the last instruction, at {:04X}H, takes {} and ends at {:04X}H; the block's "
                    "code ends at {:04X}H",
                    last.address, Plural(last.length, "byte"), last.End() - 1, end - 1),
        last.address, last.line);
  }

  // Rules that may find something at many instructions are looked at only when they are on.
  const bool bad = On(rule::kBadOpcode);
  const bool unreached = On(rule::kUnreached);
  // The same index serves the listing, flow.findings and flow.reached, so the flow must come from
  // this very listing.
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const SpaceInstruction& instruction = listing[i];
    // One that needs bytes past FFFFH is no instruction but the block-past-ffff finding.
    if (instruction.End() > CodeImage::kSize) break;
    if (bad && instruction.operation == coBAD)
      add(rule::kBadOpcode,
          fmt::format("the listing holds a BAD opcode at {:04X}H: no instruction of the S1C88 "
                      "starts with these bytes",
                      instruction.address),
          instruction.address, instruction.line);
    // Pairs what the flow tracing found at an instruction with the rule that reports it. An
    // instruction holds a single flow finding, so at most one pair matches.
    static constexpr std::pair<FlowFinding, std::string_view> kFlowRules[] = {
        {FlowFinding::InsideInstruction, rule::kTargetInsideInstruction},
        {FlowFinding::BeyondBlock, rule::kTargetBeyondBlock},
        {FlowFinding::Outside, rule::kTargetUnnamed},
        {FlowFinding::Bad, rule::kBadOnPath},
    };
    for (const auto& [kind, id] : kFlowRules) {
      if (flow.findings[i] != kind || !On(id)) continue;
      add(id, FindingReason(space, Located{place, i, false}, kind), instruction.address,
          instruction.line);
    }
    // Each run of instructions no path reaches is one note.
    if (!unreached || flow.reached[i] || (i > 0 && !flow.reached[i - 1])) continue;
    // The test above lets through only the first instruction of a run. If numbers 2, 3 and 4 are
    // unreached, i = 2 extends `last` to 4 and reports three instructions, while 3 and 4 are
    // skipped because the one before them is unreached too.
    std::size_t last = i;
    while (last + 1 < listing.size() && !flow.reached[last + 1]) ++last;
    const std::size_t run = last - i + 1;
    add(rule::kUnreached,
        run == 1 ? fmt::format("the instruction at {:04X}H: no path from the block's start or a "
                               "label reaches it",
                               instruction.address)
                 : fmt::format("{} instructions from {:04X}H to {:04X}H: no path from the block's "
                               "start or a label reaches them",
                               run, instruction.address, listing[last].End() - 1),
        instruction.address, instruction.line);
  }

  // The budgets of code bytes.
  const bool common = block.area == AreaKind::Common;
  // The rule and the limit are picked by the same two tests; a change to one choice has to be made
  // to the other, or a block is measured against another area's budget.
  const std::string_view budgetId = task     ? rule::kBudgetTask
                                    : common ? rule::kBudgetCommon
                                             : rule::kBudgetState;
  const std::optional<std::uint32_t>& budget = task     ? settings_.task
                                               : common ? settings_.common
                                                        : settings_.state;
  if (budget && count > *budget)
    add(budgetId,
        fmt::format("{} holds {}; the budget is {}", block.name, Plural(count, "code byte"),
                    Grouped(*budget)),
        -1, firstLine);
  for (const auto& [first, last] : settings_.reserved) {
    // Both ranges include their last address. Code from 8000H to 80FFH meets a reserved
    // 80F0H-8200H, since 80FFH is not below 80F0H and 8000H is not above 8200H. An empty block has
    // no last byte, so it is skipped first.
    if (count == 0 || end - 1 < first || block.first > last) continue;
    add(rule::kBudgetReserved,
        fmt::format(
            "{}'s code, {:04X}H to {:04X}H, reaches into the reserved range {:04X}H-{:04X}H",
            block.name, block.first, std::min<std::int64_t>(end - 1, 0xFFFF), first, last),
        -1, firstLine);
  }
}

void Checker::CheckDatabase(const CheckedSection& section, bool& cut) {
  const CheckedField* header = FindField(section, "App specific Header Size", "Header");
  const CheckedField* records = FindField(section, "Number of records", "Header");
  const CheckedField* size = FindField(section, "Record Size", "Header");
  // Without these three header fields and the file's size there is nothing to compute, and a
  // header size below 3 is not used to place record 1.
  if (header == nullptr || records == nullptr || size == nullptr || !section.fileSize ||
      header->value < 3)
    return;
  const std::uint64_t first = header->offset + 1 + header->value;  // h + 5: record 1
  // Widened before multiplying, so a large count times a large size cannot wrap at 32 bits and
  // seem to fit. With the header size 5 at offset 4, record 1 starts at 10, and 100 records of 20
  // bytes need 2,010.
  const std::uint64_t need = first + std::uint64_t{records->value} * size->value;
  if (need <= *section.fileSize) return;
  // Reading stopped short of the file's end, so bytes may be left that belong to a cut record. In
  // a file of 1,000 bytes with 20-byte records from 10 on, 49 fit and end at 990; the 10 bytes
  // left must not be reported again as trailing.
  cut = true;
  // The two tests keep the division from a zero size and the unsigned subtraction from wrapping
  // when the file ends before record 1.
  const std::uint64_t fit =
      size->value == 0 || *section.fileSize < first ? 0 : (*section.fileSize - first) / size->value;
  Finding finding;
  finding.file = section.file;
  finding.offset = static_cast<std::int64_t>(records->offset);
  finding.block = "Header";
  finding.rule = rule::kDatabaseFit;
  finding.message = fmt::format(
      "Number of records gives {} of {} from {} on, to end at {}; the file holds {}: "
      "room for {}",
      Plural(records->value, "record"), Plural(size->value, "byte"), Offset(first), Offset(need),
      Plural(*section.fileSize, "byte"), Plural(fit, "record"));
  finding.reportLine = records->line;
  AddInLoad(std::move(finding));
}

void Checker::CheckTrailing(const CheckedSection& section, bool cut) {
  // The end is trustworthy only if the section was read through and its records were not cut
  // short.
  if (!section.ended || !section.fileSize || cut) return;
  std::string what;
  switch (section.role) {
    case SectionRole::ParameterBlock:
      what = "the parameter block's 28 bytes end";
      break;
    case SectionRole::CodeFile:
    case SectionRole::TaskCodeFile:
      if (section.blocks.empty()) return;
      what = "the last code record, " + section.blocks.back().name + ", ends";
      break;
    case SectionRole::Database:
      if (section.blocks.empty()) return;  // a structure whose layout is not read
      // The header is itself a block, so a single block means a database without records.
      what = section.blocks.size() == 1
                 ? "the header ends"
                 : "the last record, " + section.blocks.back().name + ", ends";
      break;
    default:
      return;
  }
  // An end past the file's size is no matter of trailing bytes, and returning here keeps the
  // subtraction below from wrapping.
  if (section.end >= *section.fileSize) return;
  Finding finding;
  finding.file = section.file;
  finding.offset = static_cast<std::int64_t>(section.end);
  finding.rule = rule::kTrailingBytes;
  const std::uint64_t after = *section.fileSize - section.end;
  finding.message = fmt::format("{} at {}; the file holds {}: {} {}, read by nothing", what,
                                Offset(section.end), Plural(*section.fileSize, "byte"),
                                Plural(after, "byte"), after == 1 ? "follows" : "follow");
  finding.reportLine = section.line;
  AddInLoad(std::move(finding));
}

// ---- The rules a rules file turns on ----------------------------------------------------------

void Checker::CheckSettings() {
  const CheckedSection* descriptor = load_.Find(SectionRole::Descriptor);
  const CheckedSection* build = load_.Find(SectionRole::BuildSettings);
  const CheckedSection* task = load_.Find(SectionRole::TaskSettings);
  // The build settings come first; the task settings are used only when the load has none. Later
  // tests of `build` and `task` tell which kind of descriptor is being compared.
  const CheckedSection* settings = build != nullptr ? build : task;
  if (descriptor == nullptr || settings == nullptr || settings->missing) return;
  const auto add = [&](std::string_view id, const CheckedSetting& at, std::string message) {
    Finding finding;
    finding.file = settings->file;
    finding.textFile = true;
    finding.line = at.number;
    finding.rule = id;
    finding.message = std::move(message);
    finding.reportLine = at.line;
    AddInLoad(std::move(finding));
  };

  if (On(rule::kSettingsTexts)) {
    // In each pair the first text is the descriptor's key and the second is the settings file's
    // label for the same thing.
    static constexpr std::pair<std::string_view, std::string_view> kWristApp[] = {
        {"Name", "Application name"},
        {"Description", "Description"},
        {"Banner line 1", "Banner Line 1"},
        {"Banner line 2", "Banner Line 2"},
        {"Version required", "Version required"},
        {"Password Support", "Password Support"},
    };
    static constexpr std::pair<std::string_view, std::string_view> kTask[] = {
        {"Name", "Application name"},
        {"Description", "Description"},
        {"Version required", "Version required"},
    };
    // The two tables differ in length and so in type; the spans give both one type that the
    // conditional can yield.
    const std::span<const std::pair<std::string_view, std::string_view>> pairs =
        build != nullptr ? std::span<const std::pair<std::string_view, std::string_view>>(kWristApp)
                         : std::span<const std::pair<std::string_view, std::string_view>>(kTask);
    for (const auto& [key, label] : pairs) {
      const CheckedSetting* given = FindSetting(descriptor, key);
      const CheckedSetting* setting = FindSetting(settings, label);
      // A text missing on either side is no contradiction. Where both are there they must match
      // exactly, letter case included.
      if (given == nullptr || setting == nullptr || given->text == setting->text) continue;
      add(rule::kSettingsTexts, *setting,
          fmt::format("{} is \"{}\"; the descriptor's {} is \"{}\"", label, setting->text, key,
                      given->text));
    }
  }

  if (build != nullptr && On(rule::kSettingsDatabase)) {
    const CheckedSetting* support = FindSetting(build, "Database Support");
    const CheckedSetting* db = FindSetting(descriptor, "Database file");
    if (support != nullptr && db != nullptr) {
      const std::optional<bool> yes = YesOrNo(support->text);
      // The two sides disagree when "yes" meets an empty database name or "no" meets a given one,
      // and in both cases the two booleans are equal. A text that is neither yes nor no is left
      // alone.
      if (yes && *yes == db->text.empty())
        add(rule::kSettingsDatabase, *support,
            *yes ? fmt::format("Database Support is \"{}\"; the descriptor names no database (DB)",
                               support->text)
                 : fmt::format("Database Support is \"{}\"; the descriptor names the database {}",
                               support->text, db->text));
    }
  }

  const CheckedSection* code =
      load_.Find(build != nullptr ? SectionRole::CodeFile : SectionRole::TaskCodeFile);
  // A block not seen in a code file that was not read to its end may still exist, so its absence
  // proves nothing.
  if (code == nullptr || !code->ended) return;
  if (build != nullptr && On(rule::kSettingsStates)) {
    for (int state = 0; state <= 20; ++state) {
      const CheckedSetting* count =
          FindSetting(build, fmt::format("Numbers of State {} file(s)", state));
      if (count == nullptr) continue;
      std::int32_t files = 0;
      try {
        // A count that is no number cannot be compared; the error ends here so that the remaining
        // states are still checked.
        files = ParseSettingInteger(count->text);
      } catch (const Error&) {
        continue;
      }
      const auto block = std::find_if(code->blocks.begin(), code->blocks.end(),
                                      [state](const CheckedBlock& b) { return b.number == state; });
      const bool hasBlock = block != code->blocks.end();
      // Agreement is files with a block, or no files without one. A count of 2 for State 3 with no
      // block numbered 3 is reported, as is a count of 0 with such a block.
      if ((files > 0) == hasBlock) continue;
      add(rule::kSettingsStates, *count,
          files > 0 ? fmt::format("State {} has {}; the code file has no STATE {:02} block", state,
                                  Plural(static_cast<std::uint64_t>(files), "file"), state)
                    : fmt::format("State {} has no file; the code file has a {} block", state,
                                  block->name));
    }
  }
  if (task != nullptr && On(rule::kSettingsTasks)) {
    static constexpr std::pair<std::string_view, std::string_view> kAllowed[] = {
        {"Allow minute task execution", "MINUTE"},
        {"Allow hour task execution", "HOUR"},
        {"Allow daily task execution", "DAY"},
    };
    for (const auto& [label, name] : kAllowed) {
      const CheckedSetting* allow = FindSetting(task, label);
      const auto block =
          std::find_if(code->blocks.begin(), code->blocks.end(),
                       [wanted = name](const CheckedBlock& b) { return b.name == wanted; });
      // Unlike the states above, a task block that is not there is no finding: the comparison is
      // about whether the block holds code.
      if (allow == nullptr || block == code->blocks.end()) continue;
      const std::optional<bool> yes = YesOrNo(allow->text);
      // The size includes its own 3-byte size word, so a block of size 3 is empty and one of size
      // 43 holds 40 code bytes.
      const bool hasCode = block->size > 3;
      if (!yes || *yes == hasCode) continue;
      add(rule::kSettingsTasks, *allow,
          *yes ? fmt::format("{} is \"{}\"; the {} block holds no code", label, allow->text, name)
               : fmt::format("{} is \"{}\"; the {} block holds {}", label, allow->text, name,
                             Plural(block->size - 3, "code byte")));
    }
  }
}

}  // namespace quillon
