// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "report/Record.h"

namespace quillon {

// Where the analyses are in a build's structure: the section and block being read. It tells a
// listener, when there is one, each section and block as it starts and ends, and each record with
// its section, block and ordinal.
class Structure {
 public:
  void SetListener(RecordListener* listener) { listener_ = listener; }
  bool Listening() const { return listener_ != nullptr; }

  // A new load begins: a section or block that an error cut short is forgotten, not ended.
  void Restart();
  // `opened` is the path the file is opened by, when it is not `file` itself.
  void StartSection(SectionRole role, std::string_view file, bool missing = false,
                    std::string_view opened = {});
  void EndSection();
  void StartBlock(BlockKind kind, std::string_view name, std::int32_t number = -1,
                  std::int32_t load = -1);
  void EndBlock();
  // The open code block's size, once its size field is read.
  void SetBlockSize(std::int32_t size) { block_.size = size; }

  // Whether the listener needs the whole content of the open section's file, and tells it.
  bool WantsContent() const { return listener_ != nullptr && listener_->WantsContent(); }
  void TellContent(std::span<const std::uint8_t> bytes) { listener_->OnContent(section_, bytes); }

  // The section and the block being read, or null: after an error, where it ended the analysis.
  const Section* OpenSection() const { return inSection_ ? &section_ : nullptr; }
  const Block* OpenBlock() const { return inBlock_ ? &block_ : nullptr; }

  // Tells the listener `record` in the current section and block.
  void Tell(Record& record);

 private:
  RecordListener* listener_ = nullptr;
  std::string file_;
  std::string opened_;
  Section section_;
  bool inSection_ = false;
  std::string blockName_;
  Block block_;
  bool inBlock_ = false;
  // How often each name occurred in the section outside blocks, and in the block being read.
  std::unordered_map<std::string, std::uint32_t> ordinals_;
  std::unordered_map<std::string, std::uint32_t> blockOrdinals_;
  std::string key_;
};

// A section for the life of the scope; ended when the scope is left, unless by an error. A
// listener's error in ending it passes out as any other.
class SectionScope {
 public:
  SectionScope(Structure& structure, SectionRole role, std::string_view file, bool missing = false,
               std::string_view opened = {})
      : structure_(structure) {
    structure_.StartSection(role, file, missing, opened);
  }
  ~SectionScope() noexcept(false) {
    if (std::uncaught_exceptions() == exceptions_) structure_.EndSection();
  }
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;

 private:
  Structure& structure_;
  int exceptions_ = std::uncaught_exceptions();
};

// A block for the life of the scope; ended when the scope is left, unless by an error.
class BlockScope {
 public:
  BlockScope(Structure& structure, BlockKind kind, std::string_view name, std::int32_t number = -1,
             std::int32_t load = -1)
      : structure_(structure) {
    structure_.StartBlock(kind, name, number, load);
  }
  ~BlockScope() noexcept(false) {
    if (std::uncaught_exceptions() == exceptions_) structure_.EndBlock();
  }
  BlockScope(const BlockScope&) = delete;
  BlockScope& operator=(const BlockScope&) = delete;

 private:
  Structure& structure_;
  int exceptions_ = std::uncaught_exceptions();
};

}  // namespace quillon
