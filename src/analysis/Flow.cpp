// SPDX-License-Identifier: MIT
#include "analysis/Flow.h"

#include <fmt/format.h>

namespace quillon {

namespace {

// What an instruction does to the path through it, from its operation and operand kinds.
struct Step {
  bool follows = false;   // the next instruction runs after it
  bool branches = false;  // its operand is the address it may go to
};

// Relies on the conditions standing together in TCPUOperand from cotZ to cotNF3; a condition added
// outside that range would not count as one.
bool IsCondition(TCPUOperand kind) {
  return kind >= cotZ && kind <= cotNF3;
}

Step StepOf(const SpaceInstruction& instruction) {
  // With a condition the jump may not be taken, so the path also goes on after it: a relative
  // coJRS gives {true, true} with one and {false, true} without.
  const bool conditional = IsCondition(instruction.condition);
  // A relative branch names the address it reaches; JP HL and CALL [nnnn] go where a register or
  // a memory word says.
  const bool direct = instruction.targetRelative && instruction.target >= 0;
  switch (instruction.operation) {
    case coRET:
    case coRETE:
    case coRETS:
    case coBAD:
      return {false, false};
    case coJRS:
    case coJRL:
    case coJP:
    case coDJR:
      return {conditional, direct};
    case coCARS:
    case coCARL:
      // The next instruction runs in either case: after the call comes back, or because its
      // condition did not hold.
      return {true, direct};
    default:
      return {true, false};
  }
}

std::string HexAddress(std::uint32_t address) {
  // Four digits are the least, not the most: 10002H keeps all five.
  return fmt::format("{:04X}H", address);
}

std::string_view AreaName(AreaKind kind) {
  switch (kind) {
    case AreaKind::Common:
      return "COMMON";
    case AreaKind::State:
      return "STATE area";
    case AreaKind::Task:
      break;
  }
  return "task area";
}

}  // namespace

std::string_view FindingName(FlowFinding finding) {
  switch (finding) {
    case FlowFinding::None:
      return "";
    case FlowFinding::InsideInstruction:
      return "inside-instruction";
    case FlowFinding::BeyondBlock:
      return "beyond-block";
    case FlowFinding::Outside:
      return "outside";
    case FlowFinding::Bad:
      break;
  }
  return "bad";
}

// Marks the starting points, then empties a list of instructions still to visit. A finding depends
// only on the instruction, the model and the labels, so the order of visits does not change the
// result.
LoadFlow TraceFlow(const AddressSpace& space, std::size_t load, const LabelTable& labels) {
  const SpaceLoad& blocks = space.Loads()[load];
  LoadFlow flow;
  flow.blocks.resize(blocks.blocks.size());
  for (std::size_t b = 0; b < blocks.blocks.size(); ++b) {
    const std::size_t count = blocks.blocks[b].instructions.size();
    // Both vectors get the listing's length, so an instruction's index in its block serves for
    // them as well.
    flow.blocks[b].reached.assign(count, false);
    flow.blocks[b].findings.assign(count, FlowFinding::None);
  }
  std::vector<Located> pending;
  Resolution answer;
  const auto reach = [&](std::size_t block, std::size_t instruction) {
    std::vector<bool>& reached = flow.blocks[block].reached;
    if (reached[instruction]) return;
    // Marked when queued, not when visited: each instruction enters the list at most once, which
    // ends the trace on loops and recursive calls.
    reached[instruction] = true;
    pending.push_back(Located{BlockPlace{load, block}, instruction, false});
  };
  for (std::size_t b = 0; b < blocks.blocks.size(); ++b) {
    const std::vector<SpaceInstruction>& listing = blocks.blocks[b].instructions;
    // Only addresses where an instruction starts are looked up, so a label inside one starts no
    // path. A block without a listing adds nothing.
    for (std::size_t i = 0; i < listing.size(); ++i)
      if (i == 0 || !labels.Lookup(static_cast<std::uint16_t>(listing[i].address)).empty())
        reach(b, i);
  }

  while (!pending.empty()) {
    // A copy, because the entry is popped at once and reach may make the vector move its contents.
    const Located at = pending.back();
    pending.pop_back();
    const std::size_t b = at.place.block;
    const SpaceInstruction& instruction = space.InstructionAt(at);
    FlowFinding& finding = flow.blocks[b].findings[at.instruction];
    if (instruction.operation == coBAD) finding = FlowFinding::Bad;
    const Step step = StepOf(instruction);
    if (step.branches) {
      // StepOf sets branches only for a target of 0 or more, so the -1 for no address never gets
      // here.
      const auto target = static_cast<std::uint32_t>(instruction.target);
      space.Resolve(at.place, target, answer);
      // Stays true only if every instruction found covers the target without starting there. From
      // COMMON, if STATE 00 starts one at the target and STATE 01 has it inside another, STATE
      // 00's is reached and there is no finding.
      bool inside = !answer.found.empty();
      for (const Located& there : answer.found) {
        if (there.inside) continue;
        inside = false;
        reach(there.place.block, there.instruction);
      }
      if (inside) {
        finding = FlowFinding::InsideInstruction;
      } else if (answer.kind == Resolution::Kind::Beyond) {
        // A target in a block that can be seen but lists no instruction there gets no finding, as
        // nothing shows it to be wrong.
        finding = FlowFinding::BeyondBlock;
      } else if (answer.kind == Resolution::Kind::Outside &&
                 labels.Lookup(static_cast<std::uint16_t>(target)).empty()) {
        finding = FlowFinding::Outside;
      }
    }
    // The last listed instruction has no next one: the path ends there and does not run on into
    // another block.
    if (step.follows && at.instruction + 1 < flow.blocks[b].reached.size())
      reach(b, at.instruction + 1);
  }
  return flow;
}

std::string FindingReason(const AddressSpace& space, const Located& at, FlowFinding finding) {
  const SpaceBlock& block = space.BlockAt(at.place);
  const SpaceInstruction& instruction = space.InstructionAt(at);
  // A BAD opcode may have the target -1; raised to 0 it does not become a huge address, and that
  // case does not use it.
  const auto target = static_cast<std::uint32_t>(std::max(instruction.target, 0));
  switch (finding) {
    case FlowFinding::None:
      return {};
    case FlowFinding::BeyondBlock:
      // End() is one past the last byte: a block of 0AH bytes from 1400H has its end at 140AH and
      // is said to end at 1409H.
      return fmt::format("{} ends at {}; {} lies beyond it in the {}", block.name,
                         HexAddress(block.End() - 1), HexAddress(target), AreaName(block.area));
    case FlowFinding::InsideInstruction: {
      // Asked again because the trace keeps only the kind of finding, not the instructions it
      // found.
      const Resolution answer = space.Resolve(at.place, target);
      if (answer.kind != Resolution::Kind::Candidates && !answer.found.empty()) {
        const Located& there = answer.found.front();
        const std::string whose =
            there.place == at.place ? std::string("the") : space.BlockAt(there.place).name + "'s";
        return fmt::format("{} lies inside {} instruction at {}", HexAddress(target), whose,
                           HexAddress(space.InstructionAt(there).address));
      }
      // The finding means that no state starts an instruction at the target, so each one listed
      // here covers it: "STATE 00 at 1402H, STATE 01 at 1403H".
      std::string states;
      for (const Located& there : answer.found)
        states +=
            fmt::format("{}{} at {}", states.empty() ? "" : ", ", space.BlockAt(there.place).name,
                        HexAddress(space.InstructionAt(there).address));
      return fmt::format("{} lies inside an instruction of every state with code there: {}",
                         HexAddress(target), states);
    }
    case FlowFinding::Outside:
      return fmt::format("{} lies outside every block, and no label names it", HexAddress(target));
    case FlowFinding::Bad:
      break;
  }
  return "a BAD opcode lies on a path: its bytes are no instruction";
}

}  // namespace quillon
