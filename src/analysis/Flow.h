// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AddressSpace.h"
#include "cpu/LabelTable.h"

// The control flow of one load, from its instructions' kinds of operation and operand:
// which listed instructions some path reaches, and what is suspicious about a reached jump or call.
namespace quillon {

// What is wrong with a reached instruction, if anything.
enum class FlowFinding : std::uint8_t {
  None,
  InsideInstruction,  // its target lies inside an instruction (of every state that may be loaded)
  BeyondBlock,        // its target lies in its block's area past the block's end
  Outside,            // its target lies outside every block, and no label names it
  Bad,                // it is a BAD opcode
};

// The name of a finding as machine-readable output spells it: "inside-instruction",
// "beyond-block", "outside", "bad"; empty for None.
std::string_view FindingName(FlowFinding finding);

// The flow of one block: per listed instruction, in listing order.
struct BlockFlow {
  std::vector<bool> reached;
  std::vector<FlowFinding> findings;
};

// The flow of one load: per block, in the load's order.
struct LoadFlow {
  std::vector<BlockFlow> blocks;

  bool Reached(const Located& at) const { return blocks[at.place.block].reached[at.instruction]; }
};

// Follows every path of load `load` from each block's first address and from every labelled
// address at which that block's listing starts an instruction: jumps, branches and calls go where
// the model says from the referring block (calls come back); returns, unconditional jumps and
// indirect jumps end a path, and so does a BAD opcode. Only reached jumps and calls get findings;
// an operand that names data (an indirect call's memory word) is never a target.
LoadFlow TraceFlow(const AddressSpace& space, std::size_t load, const LabelTable& labels);

// Why a reached instruction has `finding`, in a sentence for the person reading the listing:
// "STATE 01 ends at 1409H; 1420H lies beyond it in the STATE area".
std::string FindingReason(const AddressSpace& space, const Located& at, FlowFinding finding);

}  // namespace quillon
