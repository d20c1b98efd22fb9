// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/AddressSpace.h"

// Who names what: each listing line whose operand names an address, resolved through the address
// space from the line's own block, so that counts and lists are per load and a state's jump is
// never counted for another state's code. Only what is asked for is resolved: a load's lines are
// first sorted by the address they name when that load is first asked about, and each question
// resolves the lines that name its address.

namespace quillon {

class SpaceReferences {
 public:
  // The space must outlive it; it may change in its last load only (see LastLoadChanged).
  explicit SpaceReferences(const AddressSpace& space) : space_(space) {}

  // The space's last load has changed, or a load has been added: what was sorted of it is sorted
  // again when next asked for.
  void LastLoadChanged();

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
  // An instruction of a load that names an address.
  struct Naming {
    std::uint32_t address;
    std::uint32_t block;
    std::uint32_t instruction;
  };

  // The instructions of load `load` that name `address`, in report order.
  std::span<const Naming> NamingsOf(std::size_t load, std::uint32_t address) const;
  // Calls `each` with every instruction of load `load` that names `address` and the answer of
  // resolving it from its block.
  template <class Each>
  void ForEachNaming(std::size_t load, std::uint32_t address, Each&& each) const;

  const AddressSpace& space_;
  // Per load, once asked about: its instructions that name an address, sorted by that address
  // and then in report order.
  mutable std::vector<std::optional<std::vector<Naming>>> byAddress_;
};

}  // namespace quillon
