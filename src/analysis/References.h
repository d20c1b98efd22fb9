// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/AddressSpace.h"

// Who names what: each listing line whose operand names an address, resolved through the address
// space from the line's own block, so that counts and lists are per load and a state's jump is
// never counted for another state's code.
namespace quillon {

class SpaceReferences {
 public:
  // Resolves every instruction of `space` that names an address. The space must outlive it and
  // stay as it is.
  explicit SpaceReferences(const AddressSpace& space);

  // How many listing lines name the instruction on report line `line`; `maybe` when some of them
  // are COMMON's, naming its address in the STATE area where another state may be loaded.
  struct Mark {
    std::uint32_t count = 0;
    bool maybe = false;
  };
  std::optional<Mark> MarkOfLine(std::size_t line) const;

  // The lines, in report order, that name the instruction at `at`.
  std::vector<std::uint32_t> To(const Located& at) const;
  // The lines of load `load`, in report order, whose operand names `address` and that reach no
  // instruction's start there: a variable's, a place past the block's end, one outside the code.
  std::vector<std::uint32_t> ToAddress(std::size_t load, std::uint32_t address) const;

 private:
  // What a reference names: an instruction (load, block, index), or an address of a load.
  struct Key {
    std::uint32_t load;
    std::uint32_t block;  // kNoBlock for an address
    std::uint32_t item;   // the instruction's index, or the address
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  struct Reference {
    Key key;
    std::uint32_t line;  // the referring line
    friend bool operator<(const Reference& a, const Reference& b) {
      return a.key < b.key || (a.key == b.key && a.line < b.line);
    }
  };
  static constexpr std::uint32_t kNoBlock = 0xFFFFFFFF;

  std::vector<std::uint32_t> Lines(const Key& key) const;

  const AddressSpace& space_;
  // What each reference names, and its line: in that order once a list is first asked for.
  mutable std::vector<Reference> references_;
  mutable bool sorted_ = false;
  // Each instruction's mark: [load][block][instruction].
  std::vector<std::vector<std::vector<Mark>>> marks_;
};

}  // namespace quillon
