// SPDX-License-Identifier: MIT
#pragma once

#include "app/control/MarkListControl.h"

namespace quillon {

class FindingsModel;
class ReportFindings;

// What the checks found: Ctrl+Shift+E lists the findings, filtered by severity and text (Enter
// goes to the chosen one's line, into the history), F8 and Shift+F8 go to the next and previous
// one, and each line with a finding has its mark after the references' until the next reload or
// Clear.
class FindingControl : public MarkListControl {
 public:
  explicit FindingControl(ReportView& view) : MarkListControl(view) {}

  // The findings to show; they must outlive the view.
  void SetFindings(const ReportFindings* findings);
  // The findings were found anew, or forgotten.
  void FindingsFound();
  // Whether there are findings on lines to go to.
  bool Any() const;
  void OpenList();
  // The caret to the next finding after its line, or backwards to the previous one, wrapping
  // around, as a jump.
  void Step(bool backwards);
  // The report was emptied.
  void Cleared();

 private:
  void Filter();
  void UpdateTitle();

  const ReportFindings* findings_ = nullptr;
  // Made with the list.
  FindingsModel* rows_ = nullptr;
};

}  // namespace quillon
