// SPDX-License-Identifier: MIT
#include "app/control/FindingControl.h"

#include <optional>

#include "app/control/ChangeControl.h"
#include "app/control/JumpControl.h"
#include "app/control/MapControl.h"
#include "app/model/ReportFindings.h"
#include "app/view/ReportView.h"
#include "app/window/FindingsList.h"
#include "app/window/ReportLists.h"

namespace quillon {

// Shows the findings of a ReportFindings object as marks in the view, as rows of a filtered list
// and as places to step to. SetFindings must come first: without findings, opening the list and
// stepping do nothing. The list and its model are made at the first OpenList, and each change of
// filter goes through the model before the title counts its rows.
void FindingControl::SetFindings(const ReportFindings* findings) {
  findings_ = findings;
  view_.AddMarks(findings);
}

// A visible list keeps the user's severity and text while its rows are built anew; a hidden one
// goes back to no filter, as OpenList would set it anyway. The marks change in both cases.
void FindingControl::FindingsFound() {
  if (list_ != nullptr && list_->isVisible()) {
    Filter();
    list_->ResetCurrent();
  } else if (rows_ != nullptr) {
    rows_->SetFilter(0, QString());
  }
  view_.MarksChanged();
}

bool FindingControl::Any() const {
  return findings_ != nullptr && findings_->Next(0).has_value();
}

void FindingControl::OpenList() {
  if (findings_ == nullptr) return;
  if (list_ == nullptr) {
    rows_ = new FindingsModel(*findings_, &view_);
    MakeList(QStringLiteral("Findings"), rows_, true,
             [this](int row) -> std::optional<std::size_t> {
               // Read when a row is chosen, through the model, so it follows the rows as they are
               // filtered at that moment.
               const std::int64_t line = rows_->At(row).reportLine;
               // The label or rules file's: no line of the report.
               if (line < 0) return std::nullopt;
               return static_cast<std::size_t>(line);
             });
    list_->AddChoices(ReportView::tr("Severity"),
                      {ReportView::tr("All severities"), ReportView::tr("Errors"),
                       ReportView::tr("Warnings"), ReportView::tr("Notes")});
    list_->SetColumnCells({9, 20, 27});
    QObject::connect(list_, &ReportList::Filtered, &view_, [this] {
      Filter();
      list_->ResetCurrent();
    });
    QObject::connect(list_, &ReportList::ChoiceMade, &view_, [this] {
      Filter();
      list_->ResetCurrent();
    });
  }
  // The other lists are hidden first, so that only one is open over the report.
  view_.Jumps().HideLists();
  view_.Changes().HideList();
  view_.MemoryMap().Hide();
  rows_->SetFilter(0, QString());
  ShowList(QString());
  // Comes after SetFilter, since the title counts the rows that the filter left.
  UpdateTitle();
}

void FindingControl::Filter() {
  rows_->SetFilter(list_->Choice(), list_->FilterText());
  UpdateTitle();
}

void FindingControl::UpdateTitle() {
  const QString rules =
      findings_->RulesRead()
          ? ReportView::tr("rules from %1").arg(ReportFindings::kRulesFile)
          : ReportView::tr("default rules, no %1").arg(ReportFindings::kRulesFile);
  const int shown = rows_->rowCount();
  const auto total = static_cast<int>(rows_->Total());
  // With 12 findings and 3 rows left by the filter the title says "3 of 12"; with all 12 shown it
  // gives the one number.
  list_->SetTitle(shown == total
                      ? ReportView::tr("Findings: %1 (%2)").arg(total).arg(rules)
                      : ReportView::tr("Findings: %1 of %2 (%3)").arg(shown).arg(total).arg(rules));
}

void FindingControl::Step(bool backwards) {
  if (findings_ == nullptr) return;
  const std::optional<std::size_t> index =
      StepFromCaret(*findings_, backwards, ReportView::tr("No finding in the report"));
  if (!index) return;
  const Finding& finding = findings_->Findings()[*index];
  // Goes through JumpTo, so the place left is handed to the navigator as with other jumps.
  view_.Jumps().JumpTo(static_cast<std::size_t>(finding.reportLine));
  view_.ShowNote(QString::fromStdString(std::string(FindingSeverityName(finding.severity)) + " [" +
                                        std::string(finding.rule) + "]: " + finding.message));
}

void FindingControl::Cleared() {
  CloseShownList();
  // The model exists only once the list has been opened.
  if (rows_ != nullptr) rows_->SetFilter(0, QString());
}

}  // namespace quillon
