// SPDX-License-Identifier: MIT
#pragma once

namespace quillon {

class LineBytes;
class ReportView;

// Each line's bytes: the caret on a listing line tints its instruction's bytes in its block's
// dump lines, the status at the view's foot tells the file and offset of the caret's line, and
// Ctrl+B goes from a dump byte to the listing line of the instruction covering it and from a
// listing line to its first dump byte, as a jump.
class ByteControl {
 public:
  explicit ByteControl(ReportView& view) : view_(view) {}

  // Where the bytes are; they must outlive the view. The status takes its room at the view's foot.
  void SetBytes(LineBytes* bytes);
  LineBytes* Lines() const { return bytes_; }
  // The caret moved: the tint and the status follow it.
  void CaretMoved();
  // Whether Ctrl+B has somewhere to go from the caret.
  bool CanJump() const;
  void Jump();
  // The report was emptied.
  void Cleared();

 private:
  ReportView& view_;
  LineBytes* bytes_ = nullptr;
};

}  // namespace quillon
