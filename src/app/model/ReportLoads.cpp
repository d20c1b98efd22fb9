// SPDX-License-Identifier: MIT
#include "app/model/ReportLoads.h"

#include <algorithm>

#include "cpu/Instruction.h"
#include "io/Error.h"
#include "report/Format.h"

namespace quillon {

namespace {

// The entry of `entries` (in line order) at `line`, if there is one.
template <class Entry, class LineOf>
const Entry* AtLine(const std::vector<Entry>& entries, std::size_t line, LineOf lineOf) {
  // Bisection needs the entries in ascending line order. The first entry not before `line` is the
  // only one that needs testing, and of several on one line it is the first.
  const auto found = std::partition_point(entries.begin(), entries.end(),
                                          [&](const Entry& entry) { return lineOf(entry) < line; });
  return found != entries.end() && lineOf(*found) == line ? &*found : nullptr;
}

}  // namespace

const LoadLines::CodeBlock* LoadLines::BlockOfLine(std::size_t line) const {
  const auto after = std::partition_point(blocks.begin(), blocks.end(),
                                          [&](const CodeBlock& b) { return b.firstLine <= line; });
  if (after == blocks.begin()) return nullptr;
  const CodeBlock& block = *(after - 1);
  return line < block.endLine ? &block : nullptr;
}

const LoadLines::CodeBlock* LoadLines::Block(SectionRole role, const std::string& name) const {
  // If a role and name occur twice in a load, the earlier block is returned.
  for (const CodeBlock& block : blocks)
    if (block.role == role && block.name == name) return &block;
  return nullptr;
}

const LoadLines::FileBytes* LoadLines::BytesOfLine(std::size_t line) const {
  return AtLine(bytes, line, [](const FileBytes& entry) { return entry.line; });
}

void ReportLoads::StartLoad() {
  loads_.push_back(ReportLoad{std::make_unique<BuildRecords>(session_), {}});
  // The line count at this moment is the load's first line. loads_ and loadLines_ grow together,
  // since LoadOfLine uses a position in one as an index into the other.
  loadLines_.push_back(static_cast<std::uint32_t>(session_.report.LineCount()));
  // These pointers refer to the caller's objects and must not carry over from a load that ended
  // early.
  section_ = nullptr;
  block_ = nullptr;
}

std::vector<ReportLoad> ReportLoads::Take() {
  std::vector<ReportLoad> taken = std::move(loads_);
  loads_.clear();
  loadLines_.clear();
  return taken;
}

void ReportLoads::OnSectionStart(const Section& section) {
  // What is told before the first StartLoad belongs to no load and is dropped, here and in the
  // other listener methods.
  if (loads_.empty()) return;
  ReportLoad& load = loads_.back();
  load.build->OnSectionStart(section);
  role_ = section.role;
  section_ = &section;
  // A rule title holds within its section only; kept longer, it would name the next section's
  // first dumps.
  rule_.clear();
  block_ = nullptr;
  load.lines.files.emplace_back(section.file);
  // emplace leaves an existing entry alone, so a role that comes again keeps its first line.
  load.lines.sections.emplace(section.role,
                              static_cast<std::uint32_t>(session_.report.LineCount()));
}

void ReportLoads::OnSectionEnd(const Section& section) {
  if (loads_.empty()) return;
  loads_.back().build->OnSectionEnd(section);
  section_ = nullptr;
}

void ReportLoads::OnBlockStart(const Block& block) {
  if (loads_.empty()) return;
  ReportLoad& load = loads_.back();
  load.build->OnBlockStart(block);
  block_ = &block;
  listed_ = false;
  sized_ = false;
  codeSize_ = 0;
  const auto line = static_cast<std::uint32_t>(session_.report.LineCount());
  load.lines.blockLines.emplace(std::pair(role_, std::string(block.name)), line);
  if (block.kind == BlockKind::Code) {
    LoadLines::CodeBlock code;
    code.role = role_;
    code.file = load.lines.files.empty() ? std::string() : load.lines.files.back();
    code.name = block.name;
    // A negative address is stored as 0 here; OnBlockEnd tests block.load itself before it reads
    // the image.
    code.load = static_cast<std::uint32_t>(std::max(0, block.load));
    code.firstLine = line;
    // The block starts out empty and holds no line until a record or its end moves endLine on.
    code.endLine = line;
    load.lines.blocks.push_back(std::move(code));
  }
}

void ReportLoads::OnBlockEnd(const Block& block) {
  if (loads_.empty()) return;
  ReportLoad& load = loads_.back();
  if (block.kind == BlockKind::Code && !load.lines.blocks.empty()) {
    LoadLines::CodeBlock& code = load.lines.blocks.back();
    code.endLine = static_cast<std::uint32_t>(session_.report.LineCount());
    if (block.load >= 0) {
      // The sum is made in 64 bits and capped at the image's size, so ByteAt is not asked for an
      // address beyond it. A block that starts past the image gets no bytes, because the negative
      // difference is raised to 0.
      const std::int64_t end =
          std::min<std::int64_t>(std::int64_t{block.load} + codeSize_, CodeImage::kSize);
      code.bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, end - block.load)));
      for (std::size_t i = 0; i < code.bytes.size(); ++i)
        code.bytes[i] =
            static_cast<char>(session_.image.ByteAt(block.load + static_cast<std::int32_t>(i)));
    }
    // A listing not shown is decoded as the listing would have been, from the bytes the block has
    // just put in the code image.
    if (!listed_ && block.load >= 0 && codeSize_ > 0) {
      Record listing;
      listing.kind = RecordKind::Listing;
      listing.section = section_;
      listing.block = &block;
      // This end is not capped at the image: a block that runs past it is decoded up to the error,
      // and the instructions told until then are kept.
      const std::int64_t end = std::int64_t{block.load} + codeSize_;
      try {
        for (std::int32_t address = block.load; address < end;) {
          const Instruction instruction = Decode(session_.image, session_.table, address);
          // The instruction lives for one turn of the loop, so the pointer holds only during the
          // OnRecord call below.
          listing.instruction = &instruction;
          load.build->OnRecord(listing);
          address = instruction.Next();
        }
      } catch (const Error&) {
        // The listing would have ended there with the image's error.
      }
    }
  }
  // The build hears of the end only after the decoded listing, so those instructions still fall
  // inside the block.
  load.build->OnBlockEnd(block);
  block_ = nullptr;
}

void ReportLoads::OnContent(const Section& section, std::span<const std::uint8_t> bytes) {
  if (!loads_.empty()) loads_.back().build->OnContent(section, bytes);
}

void ReportLoads::OnRecord(const Record& record) {
  if (loads_.empty()) return;
  ReportLoad& load = loads_.back();
  load.build->OnRecord(record);
  LoadLines& lines = load.lines;
  const auto line = static_cast<std::uint32_t>(record.line);
  // Most lines of a load are a code block's listing: they need no more.
  if (record.kind == RecordKind::Listing) {
    listed_ = true;
    // The end moves with each line, so BlockOfLine finds the block while it is still being read.
    if (block_ != nullptr && block_->kind == BlockKind::Code && !lines.blocks.empty())
      lines.blocks.back().endLine = line + 1;
    return;
  }
  // The current file is the last one added, so two files give index 1; without any, the index is
  // 0.
  const auto file = static_cast<std::uint32_t>(lines.files.size() - (lines.files.empty() ? 0 : 1));
  const std::string block = block_ != nullptr ? std::string(block_->name) : std::string();
  LoadLines::CodeBlock* code =
      block_ != nullptr && block_->kind == BlockKind::Code && !lines.blocks.empty()
          ? &lines.blocks.back()
          : nullptr;
  switch (record.kind) {
    case RecordKind::Field:
      lines.bytes.push_back({line, file, record.offset, static_cast<std::uint32_t>(record.size)});
      // A repeated role, block, name and ordinal keeps the line of its first occurrence.
      lines.items.emplace(std::tuple(role_, block, std::string(record.name), record.ordinal), line);
      if (code != nullptr) {
        // A code block's first field is its size, of its code and these three bytes; its code
        // follows its fields in the file.
        if (!sized_) codeSize_ = record.value >= 3 ? record.value - 3 : 0;
        // Later fields must not change the size. A first field of 259 gives 256 code bytes, and
        // one below 3 gives none instead of wrapping around.
        sized_ = true;
        // Each field pushes the start of the code past itself, so it is right once the last field
        // has come: a 2-byte field at 100 and a 1-byte field at 102 leave 103.
        code->fileOffset = record.offset + static_cast<std::uint64_t>(record.size);
      }
      break;
    case RecordKind::Dump: {
      lines.bytes.push_back(
          {line, file, record.offset, static_cast<std::uint32_t>(record.data.size())});
      const auto column = static_cast<std::uint8_t>(PositionPrefixSize(record.offset));
      if (code != nullptr) {
        // The distance from the first code byte in the file is added to the load address, so the
        // block's fields must come before its dumps. With load 512 and fileOffset 103, a dump at
        // offset 119 begins at address 528.
        code->dumps.push_back(
            {line, static_cast<std::uint32_t>(code->load + record.offset - code->fileOffset),
             static_cast<std::uint8_t>(record.data.size()), column});
      } else {
        // Dumps outside blocks are told apart by the rule they are under.
        LoadLines::Group& group =
            lines.groups[std::tuple(role_, block, block.empty() ? rule_ : std::string())];
        // The group's size before the append is the position of this line's first byte, so the
        // bytes must be added afterwards. Two dumps of 16 bytes begin at 0 and 16.
        group.dumps.push_back({line, static_cast<std::uint32_t>(group.bytes.size()),
                               static_cast<std::uint32_t>(record.data.size()), column});
        group.bytes.append(reinterpret_cast<const char*>(record.data.data()), record.data.size());
      }
      break;
    }
    case RecordKind::Rule:
      // Only the block's first rule line is kept.
      if (code != nullptr && !code->rule) code->rule = line;
      if (block_ == nullptr) rule_ = record.name;
      break;
    case RecordKind::Setting:
      lines.bytes.push_back({line, file, static_cast<std::uint64_t>(record.number), 0});
      lines.items.emplace(std::tuple(role_, block, std::string(record.name), record.ordinal), line);
      break;
    case RecordKind::Summary:
      // Without a positive number there is no settings line to point to, but the value's own line
      // is still recorded below.
      if (record.number > 0)
        lines.bytes.push_back({line, file, static_cast<std::uint64_t>(record.number), 0});
      lines.items.emplace(std::tuple(role_, block, std::string(record.name), record.ordinal), line);
      break;
    case RecordKind::Size:
      lines.items.emplace(std::tuple(role_, block, std::string("File size in bytes"), 0u), line);
      break;
    case RecordKind::Listing:
    case RecordKind::Address:
    case RecordKind::FileName:
    case RecordKind::Title:
    case RecordKind::Blank:
    case RecordKind::Text:
      break;
  }
  // Listing lines returned earlier with the same step; here the other kinds of record extend the
  // block, blank and text lines included.
  if (code != nullptr) code->endLine = line + 1;
}

const ReportLoad* ReportLoads::LoadOfLine(std::size_t line) const {
  const auto after = std::upper_bound(loadLines_.begin(), loadLines_.end(), line);
  if (after == loadLines_.begin()) return nullptr;
  return &loads_[static_cast<std::size_t>(after - loadLines_.begin()) - 1];
}

const LoadLines::CodeBlock* ReportLoads::BlockOfLine(std::size_t line) const {
  const ReportLoad* load = LoadOfLine(line);
  return load != nullptr ? load->lines.BlockOfLine(line) : nullptr;
}

const LoadLines::FileBytes* ReportLoads::BytesOfLine(std::size_t line,
                                                     const std::string** file) const {
  const ReportLoad* load = LoadOfLine(line);
  if (load == nullptr) return nullptr;
  const LoadLines::FileBytes* bytes = load->lines.BytesOfLine(line);
  // `file` is set only when bytes are found, and points into the load's own list, so it must not
  // be used after the loads are cleared or taken and destroyed.
  if (bytes != nullptr && file != nullptr) *file = &load->lines.files[bytes->file];
  return bytes;
}

}  // namespace quillon
