// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/Instruction.h"
#include "cpu/Listing.h"

// The structure of a build as the analyses read it: sections, blocks in them, and one typed record
// per report line, told to a listener as they go.
namespace quillon {

// What part of a build a section reports.
enum class SectionRole {
  Descriptor,      // the .app or .tsk itself: its title and summary
  BuildSettings,   // a wristapp's .scr
  ParameterBlock,  // a wristapp's PAR file
  CodeFile,        // a wristapp's CODE file
  Database,        // a wristapp's DB file
  TaskSettings,    // a periodic task's .psc
  TaskCodeFile,    // a periodic task's CODE file
};

// The lower-case name of a role, as machine-readable output spells it: "descriptor",
// "build settings", "parameter block", "code file", "database", "task settings", "task code file".
std::string_view RoleName(SectionRole role);

// A section: the lines that report one file of a build.
struct Section {
  SectionRole role = SectionRole::Descriptor;
  std::string_view file;    // the file's path as the report names it
  bool missing = false;     // a settings file that is not there: one line says so
  std::string_view opened;  // the path the analysis opens it by (see CompanionBeside)
};

// What a block is.
enum class BlockKind {
  Code,            // a code block: COMMON, STATE nn; SECOND, MINUTE, HOUR, DAY
  DatabaseHeader,  // a database's header fields and its specific header
  DatabaseRecord,  // one record of a database
};

// A block: a part of a code file or a database that has a name of its own.
struct Block {
  BlockKind kind = BlockKind::Code;
  // "COMMON", "STATE 00" .. "STATE 20" and on, "SECOND", "MINUTE", "HOUR", "DAY", "Header",
  // "Record #n"; unique in its section.
  std::string_view name;
  std::int32_t number = -1;  // a STATE's number, a record's number as its rule shows it; else -1
  std::int32_t load = -1;    // a code block: the address its code is loaded at; else -1
  // A code block: the size its size field gives (its code bytes and 3), once that is read; else
  // -1.
  std::int32_t size = -1;
};

// What a report line is, as the writer operation that appended it knows.
enum class RecordKind {
  Field,     // a byte or word field
  Dump,      // up to sixteen bytes of a block
  Listing,   // one instruction of a disassembly listing
  Address,   // the absolute address after an address field
  FileName,  // the name line that opens a section
  Size,      // the file size line under it
  Setting,   // a numbered line of a settings file
  Summary,   // a line of a descriptor's summary
  Title,     // "** ... **"
  Rule,      // "-- ... ----"
  Blank,     // an empty line
  Text,      // any other line
};

// The lower-case name of a kind, as machine-readable output spells it.
std::string_view KindName(RecordKind kind);

// One report line with its typed members, each as the analysis read or decoded it (never taken
// back out of the line's text). Only the members of its kind are set; the views and pointers stay
// valid only during the listener's call.
struct Record {
  RecordKind kind = RecordKind::Text;
  std::string_view text;  // the line exactly as appended

  const Section* section = nullptr;  // the section it belongs to, once an analysis has begun
  const Block* block = nullptr;      // the block it belongs to, or null outside blocks

  std::uint64_t offset = 0;  // Field, Dump: the position in the file of the first byte;
                             // Address: the file offset that the address field names
  std::string_view name;     // Field, Setting, Summary; Title, Rule: the title
  // Field, Setting, Summary: how many records of the same name came before it in its section
  // and block. Section role, block name, name and ordinal together name one field of a build.
  std::uint32_t ordinal = 0;
  std::uint32_t value = 0;             // Field
  int size = 0;                        // Field: 1 or 2 bytes
  std::span<const std::uint8_t> data;  // Dump, Listing: the bytes themselves
  std::string_view bytes;              // Dump, Listing: the same bytes as hex digits, "CED011"

  // Listing: the instruction as decoded, and where its parts lie in `text`.
  const Instruction* instruction = nullptr;
  ListingSpans spans;

  std::string_view path;       // FileName
  std::uint64_t fileSize = 0;  // Size
  std::int64_t number = 0;     // Setting; Summary: the line number in its file (0: none)
  std::string_view valueText;  // Setting, Summary

  // Every kind: the line's number in the report, from 0 (the report's lines since it was last
  // cleared, whether kept or streamed).
  std::size_t line = 0;

  // Listing: the parts of `text` that `spans` tells.
  std::string_view Label() const { return text.substr(0, spans.labelSize); }
  std::string_view Mnemonic() const { return Mnemonics[instruction->operation]; }
  std::string_view Operands() const { return text.substr(spans.operandsColumn); }
  // Where the operands name the target, or empty when the instruction names none.
  std::string_view TargetText() const {
    return instruction->target < 0 ? std::string_view()
                                   : text.substr(spans.targetColumn, spans.targetSize);
  }
};

// Told of a build's structure as the analyses read it, each line right after it is appended.
// The calls nest: a section starts, its records and blocks follow, and it ends; a block starts
// and ends within a section, and blocks do not nest. A section or block that an error cuts short
// is not ended: the next call after it, if any, is the start of the next load's first section.
class RecordListener {
 public:
  virtual ~RecordListener() = default;
  virtual void OnSectionStart(const Section& section) { static_cast<void>(section); }
  virtual void OnSectionEnd(const Section& section) { static_cast<void>(section); }
  virtual void OnBlockStart(const Block& block) { static_cast<void>(block); }
  virtual void OnBlockEnd(const Block& block) { static_cast<void>(block); }
  virtual void OnRecord(const Record& record) = 0;
  // Whether the listener needs the whole content of a file whose lines do not tell all its bytes
  // (a database whose structure the options do not read), told by OnContent.
  virtual bool WantsContent() const { return false; }
  // The whole content of `section`'s file, after the section's lines; not told when it could not
  // be read, which the report does not tell.
  virtual void OnContent(const Section& section, std::span<const std::uint8_t> bytes) {
    static_cast<void>(section);
    static_cast<void>(bytes);
  }
};

// Tells two listeners, in turn, each call it is told.
class RecordTee final : public RecordListener {
 public:
  RecordTee(RecordListener& first, RecordListener& second) : first_(first), second_(second) {}
  void OnSectionStart(const Section& section) override {
    first_.OnSectionStart(section);
    second_.OnSectionStart(section);
  }
  void OnSectionEnd(const Section& section) override {
    first_.OnSectionEnd(section);
    second_.OnSectionEnd(section);
  }
  void OnBlockStart(const Block& block) override {
    first_.OnBlockStart(block);
    second_.OnBlockStart(block);
  }
  void OnBlockEnd(const Block& block) override {
    first_.OnBlockEnd(block);
    second_.OnBlockEnd(block);
  }
  void OnRecord(const Record& record) override {
    first_.OnRecord(record);
    second_.OnRecord(record);
  }

 private:
  RecordListener& first_;
  RecordListener& second_;
};

}  // namespace quillon
