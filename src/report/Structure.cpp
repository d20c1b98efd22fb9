// SPDX-License-Identifier: MIT
#include "report/Structure.h"

namespace quillon {

// Tracks the open section and block, passes their starts and ends to the listener, and stamps each
// record with both and an ordinal. Starting a section drops any open block and all counts outside
// blocks.
void Structure::Restart() {
  inSection_ = false;
  inBlock_ = false;
  ordinals_.clear();
}

void Structure::StartSection(SectionRole role, std::string_view file, bool missing,
                             std::string_view opened) {
  // section_ is built from these copies, not from the caller's text.
  file_.assign(file);
  opened_.assign(opened.empty() ? file : opened);
  section_ = Section{role, file_, missing, opened_};
  inSection_ = true;
  inBlock_ = false;
  ordinals_.clear();
  if (listener_ != nullptr) listener_->OnSectionStart(section_);
}

void Structure::EndSection() {
  // Cleared before the call, so the section no longer counts as open if the listener throws.
  inSection_ = false;
  if (listener_ != nullptr) listener_->OnSectionEnd(section_);
}

void Structure::StartBlock(BlockKind kind, std::string_view name, std::int32_t number,
                           std::int32_t load) {
  blockName_.assign(name);
  block_ = Block{kind, blockName_, number, load};
  inBlock_ = true;
  // A block's name is unique in its section: its names are counted afresh.
  blockOrdinals_.clear();
  if (listener_ != nullptr) listener_->OnBlockStart(block_);
}

void Structure::EndBlock() {
  inBlock_ = false;
  if (listener_ != nullptr) listener_->OnBlockEnd(block_);
}

// Needs a listener: ReportWriter checks Listening() before it calls this.
void Structure::Tell(Record& record) {
  record.section = inSection_ ? &section_ : nullptr;
  record.block = inBlock_ ? &block_ : nullptr;
  switch (record.kind) {
    case RecordKind::Field:
    case RecordKind::Setting:
    case RecordKind::Summary:
      key_.assign(record.name);
      // A new name starts at 0, so its second occurrence gets 1; a block counts apart from its
      // section.
      record.ordinal = (inBlock_ ? blockOrdinals_ : ordinals_)[key_]++;
      break;
    default:
      break;
  }
  listener_->OnRecord(record);
}

}  // namespace quillon
