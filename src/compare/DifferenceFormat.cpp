// SPDX-License-Identifier: MIT
#include "compare/DifferenceFormat.h"

#include <algorithm>
#include <string_view>

#include "analysis/Descriptor.h"
#include "report/Format.h"

namespace quillon {

namespace {

using Json = nlohmann::ordered_json;

// A group of at most this many bytes is told by its bytes; a longer one by their count.
constexpr std::size_t kShortGroup = 16;

// A text of a build, decoded on its own.
std::string Shown(std::string_view text) {
  return TextToUtf8(text);
}

// Hex digits spaced as a dump shows them: "CED0" as "CE D0".
std::string Spaced(std::string_view digits) {
  std::string text;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) text += ' ';
    text += digits.substr(i, 2);
  }
  return text;
}

// The bytes of a text as spaced hex digits.
std::string BytesOf(std::string_view text) {
  std::string digits;
  for (const char c : text) digits += Hex(static_cast<unsigned char>(c), 2);
  return Spaced(digits);
}

std::string InstructionText(const InstructionSide& side) {
  std::string text;
  if (!side.label.empty()) text += Shown(side.label) + ":";
  text += Hex(side.address, 4) + " " + std::string(side.mnemonic);
  if (!side.operands.empty()) text += " " + Shown(side.operands);
  return text;
}

// How the address an instruction names is not where the code it named went.
std::string TargetNote(const Difference& d) {
  const auto hex = [](std::int64_t address) { return Hex(static_cast<std::uint64_t>(address), 4); };
  const std::string from = hex(d.oldInstruction->target);
  const std::string to = hex(d.newInstruction->target);
  std::string now;
  for (const Difference::Move& move : d.moves)
    now += (now.empty() ? "" : ", ") + hex(move.to) +
           (move.block.empty() ? "" : " in " + Shown(move.block));
  switch (d.target) {
    case Difference::Target::Bytes:
      break;
    case Difference::Target::Retargeted:
      return " (the target was " + from + ", now " + to + ")";
    case Difference::Target::Stale: {
      const std::string& label = d.oldInstruction->targetLabel;
      return " (it still names " + (label.empty() ? from : Shown(label) + " at " + from) +
             ", whose code is now at " + now + ")";
    }
    case Difference::Target::Elsewhere:
      return " (the code at " + from + " moved to " + now + ", the target is " + to + ")";
    case Difference::Target::Arrived:
      return " (the code at " + to + " came from " + now + ")";
  }
  return {};
}

struct Sentence {
  std::string what, old, now;
};

// Two values told alike whose bytes differ are told by their bytes too.
void TellBytes(Sentence& s, const std::optional<std::string>& old,
               const std::optional<std::string>& now) {
  if (old && now && s.old == s.now && *old != *now)
    s.now += " (bytes " + BytesOf(*old) + " \u2192 " + BytesOf(*now) + ")";
}

Sentence SentenceOf(const Difference& d) {
  const auto value = [](const std::optional<std::string>& v) {
    return v ? Shown(*v) : std::string("none");
  };
  Sentence s;
  switch (d.item) {
    case Difference::Item::Section: {
      const auto name = [](const std::optional<std::string>& path) {
        return path ? Shown(FileNameOf(*path)) : std::string("none");
      };
      s = {"file", name(d.oldValue), name(d.newValue)};
      if (d.oldValue && d.newValue && s.old == s.now) {
        const std::string a(FileNameOf(*d.oldValue)), b(FileNameOf(*d.newValue));
        if (a != b) s.now += " (bytes " + BytesOf(a) + " \u2192 " + BytesOf(b) + ")";
      }
      break;
    }
    case Difference::Item::Summary:
    case Difference::Item::Setting:
    case Difference::Item::Field:
    case Difference::Item::FileSize:
      s = {Shown(d.name), value(d.oldValue), value(d.newValue)};
      TellBytes(s, d.oldValue, d.newValue);
      break;
    case Difference::Item::Record: {
      const auto bytes = [](const std::optional<std::string>& digits, bool whole) {
        if (!digits) return std::string("none");
        if (whole && digits->size() / 2 > kShortGroup)
          return std::to_string(digits->size() / 2) + " bytes";
        return Spaced(*digits);
      };
      s = {Shown(d.name), bytes(d.oldValue, !d.byte), bytes(d.newValue, !d.byte)};
      if (d.byte) {
        const std::size_t count =
            std::max(d.oldValue ? d.oldValue->size() : 0, d.newValue ? d.newValue->size() : 0) / 2;
        s.what += (count == 1 ? " byte 0x" : " bytes 0x") + Hex(*d.byte, 2);
        if (count > 1) s.what += "-0x" + Hex(*d.byte + count - 1, 2);
      }
      break;
    }
    case Difference::Item::Block:
      if (d.change == Difference::Change::Changed) {
        s = {Shown(d.block) + " code block: " + std::to_string(d.inserted) + " inserted, " +
                 std::to_string(d.removed) + " removed, " + std::to_string(d.changed) +
                 " changed; size",
             std::to_string(d.oldNumber.value_or(0)), std::to_string(d.newNumber.value_or(0))};
      } else {
        const auto size = [](const std::optional<std::uint32_t>& n) {
          return n ? "size " + std::to_string(*n) : std::string("none");
        };
        s = {Shown(d.block) + " code block", size(d.oldNumber), size(d.newNumber)};
      }
      break;
    case Difference::Item::Instruction: {
      s.what = Shown(d.block) + ": " + std::string(ChangeName(d.change));
      s.old = d.oldInstruction ? InstructionText(*d.oldInstruction) : Hex(d.oldAddress, 4);
      s.now = d.newInstruction ? InstructionText(*d.newInstruction) : Hex(d.newAddress, 4);
      if (d.oldInstruction && d.newInstruction) {
        if (d.target != Difference::Target::Bytes) {
          s.now += TargetNote(d);
        } else if (s.old == s.now) {
          // Instructions listed alike (undefined opcodes all are BAD) are told by their bytes.
          s.old += " (" + Spaced(d.oldInstruction->bytes) + ")";
          s.now += " (" + Spaced(d.newInstruction->bytes) + ")";
        }
      }
      break;
    }
  }
  return s;
}

// An instruction as a listing shows it, or null when this side has none.
Json InstructionJson(const std::optional<InstructionSide>& side) {
  if (!side) return nullptr;
  Json o;
  o["address"] = side->address;
  if (!side->label.empty()) o["label"] = TextToUtf8(side->label);
  o["mnemonic"] = side->mnemonic;
  o["operands"] = TextToUtf8(side->operands);
  o["bytes"] = side->bytes;
  return o;
}

// One side of a difference: null when it is not there, else an object whose members are named
// and typed as in the records of a report: a file's "path", a summary value's or a setting's
// "content", a field's "value", a file's or a block's "size", a record's "bytes", an instruction's
// listing members.
Json SideJson(const Difference& d, bool old) {
  if (d.item == Difference::Item::Instruction)
    return InstructionJson(old ? d.oldInstruction : d.newInstruction);
  const std::optional<std::uint32_t>& number = old ? d.oldNumber : d.newNumber;
  const std::optional<std::string>& value = old ? d.oldValue : d.newValue;
  switch (d.item) {
    case Difference::Item::Field:
      return number ? Json{{"value", *number}} : Json();
    case Difference::Item::FileSize:
    case Difference::Item::Block:
      return number ? Json{{"size", *number}} : Json();
    case Difference::Item::Section:
      return value ? Json{{"path", TextToUtf8(*value)}} : Json();
    case Difference::Item::Record:
      return value ? Json{{"bytes", *value}} : Json();
    case Difference::Item::Summary:
    case Difference::Item::Setting:
    case Difference::Item::Instruction:
      break;
  }
  return value ? Json{{"content", TextToUtf8(*value)}} : Json();
}

}  // namespace

std::string DifferenceText(const Difference& d) {
  const Sentence s = SentenceOf(d);
  return Shown(d.section) + ": " + s.what + ": " + s.old + " \u2192 " + s.now;
}

Json DifferenceJson(const Difference& d) {
  Json o;
  o["kind"] = "difference";
  o["change"] = ChangeName(d.change);
  o["item"] = ItemName(d.item);
  o["section"] = RoleName(d.role);
  if (!d.block.empty()) o["block"] = TextToUtf8(d.block);
  if (!d.name.empty()) o["name"] = TextToUtf8(d.name);
  if (d.ordinal) o["ordinal"] = *d.ordinal;
  if (d.byte) o["byte"] = *d.byte;
  o["old"] = SideJson(d, true);
  o["new"] = SideJson(d, false);
  if (d.item == Difference::Item::Instruction) {
    o["oldAddress"] = d.oldAddress;
    o["newAddress"] = d.newAddress;
  }
  if (d.item == Difference::Item::Block && d.change == Difference::Change::Changed) {
    o["inserted"] = d.inserted;
    o["removed"] = d.removed;
    o["changed"] = d.changed;
  }
  o["text"] = DifferenceText(d);
  return o;
}

}  // namespace quillon
