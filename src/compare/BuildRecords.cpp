// SPDX-License-Identifier: MIT
#include "compare/BuildRecords.h"

#include "analysis/Descriptor.h"
#include "report/Format.h"

namespace quillon {

namespace {

// Turns the callbacks of an analysis into sections holding items, byte groups and code blocks,
// which the comparison later pairs by key. Three cursors, `section_`, `block_` and `group_`, say
// where the next record goes, so callbacks must nest: section start, block start, records, block
// end, section end. While `section_` is null, records are dropped from the sections, though
// `space` still receives them. Sections and blocks start incomplete and are marked complete by
// their end callback, so one whose end never comes counts as cut short.
std::string FieldText(std::uint32_t value, int size) {
  // The width follows the field's size: 18 gives "18 (0x12)" for one byte and "18 (0x0012)" for
  // two.
  return std::to_string(value) + " (0x" + Hex(value, size == 1 ? 2 : 4) + ")";
}

}  // namespace

Options ComparedOptions(Options options) {
  options.displayCodeBlock = true;
  options.displayDisassembly = true;
  return options;
}

void BuildRecords::OnSectionStart(const Section& section) {
  space.OnSectionStart(section);
  // The cursors point into the previous section, and the push below may move the sections, so none
  // may outlive this point.
  block_ = nullptr;
  group_ = nullptr;
  section_ = nullptr;
  // A settings file that is not there reports only a line that says so.
  if (section.missing) return;
  sections.push_back({section.role,
                      std::string(section.file),
                      std::string(FileNameOf(section.file)),
                      false,
                      {},
                      {},
                      {}});
  section_ = &sections.back();
}

void BuildRecords::OnSectionEnd(const Section& section) {
  space.OnSectionEnd(section);
  if (section_ == nullptr) return;
  // A database whose structure is not read is compared as the bytes of the whole file; unknown
  // when they could not be read.
  if (section.role == SectionRole::Database && section_->groups.empty()) AddGroup("", "Content");
  // A group just added above stays incomplete, so the comparison pairs it with its namesake but
  // tells no difference in its bytes.
  section_->complete = true;
  section_ = nullptr;
}

void BuildRecords::OnContent(const Section& section, std::span<const std::uint8_t> bytes) {
  if (section_ == nullptr || section.role != SectionRole::Database) return;
  AddGroup("", "Content");
  group_->bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  group_->complete = true;
  // Clearing the cursor keeps a later dump from being appended to the whole file's bytes.
  group_ = nullptr;
}

void BuildRecords::OnBlockStart(const Block& block) {
  space.OnBlockStart(block);
  // Ends a group opened by a rule outside blocks, so the block's bytes don't run into it.
  group_ = nullptr;
  if (section_ == nullptr) return;
  if (block.kind == BlockKind::Code) {
    section_->blocks.push_back({std::string(block.name), 0, false, {}});
    block_ = &section_->blocks.back();
  } else {
    AddGroup(std::string(block.name), std::string(block.name));
    group_->title.clear();  // named by its rule when it has one
  }
}

void BuildRecords::OnBlockEnd(const Block& block) {
  space.OnBlockEnd(block);
  if (block_ != nullptr) block_->complete = true;
  // A group with an empty block name was opened by a rule or dump outside blocks and was marked
  // complete when made.
  if (group_ != nullptr && !group_->block.empty()) {
    if (group_->title.empty()) group_->title = block.name;
    group_->complete = true;
  }
  block_ = nullptr;
  group_ = nullptr;
}

void BuildRecords::AddItem(const Record& record, BuildItem::Category category, std::string text,
                           std::optional<std::uint32_t> number) {
  section_->items.push_back({category,
                             record.block != nullptr ? std::string(record.block->name) : "",
                             std::string(record.name), record.ordinal, std::move(text), number});
}

void BuildRecords::AddGroup(std::string block, std::string title) {
  // Counted before the push, so the first group of a block and title gets 0 and the third gets 2.
  // Repeated dumps under one rule thus keep separate keys and pair in order.
  std::size_t occurrence = 0;
  for (const BuildGroup& group : section_->groups)
    if (group.block == block && group.title == title) ++occurrence;
  section_->groups.push_back({std::move(block), std::move(title), occurrence, {}, false});
  group_ = &section_->groups.back();
}

void BuildRecords::OnRecord(const Record& record) {
  space.OnRecord(record);
  if (section_ == nullptr) return;
  // Size 0 means not yet taken: the first record whose block has a size sets it, and the room is
  // reserved once.
  if (block_ != nullptr && block_->size == 0 && record.block != nullptr && record.block->size > 0) {
    block_->size = static_cast<std::uint32_t>(record.block->size);
    // Room for the most the block can hold, so that it is never moved as it grows: pages not
    // used are never touched.
    block_->instructions.reserve(block_->size);
  }
  switch (record.kind) {
    case RecordKind::Summary:
      AddItem(record, BuildItem::Category::Summary, std::string(record.valueText), std::nullopt);
      break;
    case RecordKind::Setting:
      AddItem(record, BuildItem::Category::Setting, std::string(record.valueText), std::nullopt);
      break;
    case RecordKind::Size:
      AddItem(record, BuildItem::Category::FileSize, std::to_string(record.fileSize),
              static_cast<std::uint32_t>(record.fileSize));
      // The name is part of the key that pairs items, so both builds must use the same one.
      section_->items.back().name = "File size in bytes";
      break;
    case RecordKind::Field:
      AddItem(record, BuildItem::Category::Field, FieldText(record.value, record.size),
              record.value);
      break;
    case RecordKind::Rule:
      if (block_ != nullptr) break;
      // Inside a data block the first rule only names the open group, and later rules leave it
      // alone; outside blocks each rule opens a new group.
      if (group_ != nullptr && !group_->block.empty()) {
        if (group_->title.empty()) group_->title = record.name;
      } else {
        AddGroup("", std::string(record.name));
        group_->complete = true;
      }
      break;
    case RecordKind::Dump:
      // A code block's bytes are compared as its listing.
      if (block_ != nullptr) break;
      // Later dumps join this untitled group until a rule or a block starts another.
      if (group_ == nullptr) {
        AddGroup("", "");
        group_->complete = true;
      }
      group_->bytes.append(reinterpret_cast<const char*>(record.data.data()), record.data.size());
      break;
    case RecordKind::Listing:
      if (block_ != nullptr) {
        const Instruction& instruction = *record.instruction;
        std::uint32_t bytes = 0;
        // Packs the first byte lowest: 12 34 56 becomes 0x563412. The comparison masks out target
        // bytes and unpacks the code by the same order, and four bytes are the most that fit.
        for (std::size_t i = 0; i < instruction.code.size(); ++i)
          bytes |= std::uint32_t{instruction.code[i]} << (8 * i);
        block_->instructions.push_back({static_cast<std::uint32_t>(instruction.address), bytes,
                                        instruction.target,
                                        static_cast<std::uint8_t>(instruction.size),
                                        static_cast<std::uint8_t>(instruction.targetAt),
                                        static_cast<std::uint8_t>(instruction.targetSize)});
      }
      break;
    case RecordKind::FileName:
    case RecordKind::Address:
    case RecordKind::Title:
    case RecordKind::Blank:
    case RecordKind::Text:
      break;
  }
}

}  // namespace quillon
