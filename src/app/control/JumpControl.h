// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "app/control/InputController.h"
#include "app/model/FlowMarks.h"
#include "app/model/Navigator.h"
#include "app/model/ReferenceMarks.h"

namespace quillon {

class OutlineModel;
class ReferencesModel;
class ReportList;
class ReportView;

// The jumps: Ctrl+click or F12 on a jump target in a listing line goes to its line (with Ctrl
// held, the target under the mouse is underlined), Ctrl+G goes to an address, a label or a line,
// Alt+Left goes back and Alt+Right forward again, Alt+Down and Alt+Up go to the next and previous
// section. Shift+F12 lists the lines that name an address and Ctrl+Shift+O the report's outline;
// a row chosen there is a jump too, and Escape or a click in the report closes them. Where F12 or
// Shift+F12 find nothing to act on, a note by the caret says so. The line a jump lands on is
// marked for a moment, and a listing line whose address other lines name shows how many.
class JumpControl : public InputController {
 public:
  using Position = ReportPosition;

  explicit JumpControl(ReportView& view);

  // Where lines and labels are looked up; both must outlive the view.
  void SetMap(const ReportMap* map, const LabelTable* labels);
  const Navigator& Places() const { return navigator_; }
  // The ways back and forward, as a reload finds them again in the report made anew.
  void SetPlaces(std::deque<Position> back, std::deque<Position> forward) {
    navigator_.SetPlaces(std::move(back), std::move(forward));
  }

  // Goes to what `text` names, as the Go to bar does; false, moving nothing, when it names no line.
  bool GoTo(const QString& text);
  // Follows the jump target under `place` in a listing line, resolved from the line's block: to
  // its line, or, from COMMON into the STATE area, to the list of the states' lines there; false
  // when it leads to no line.
  bool FollowAt(Position place);
  // F12: follows the jump target at the caret; a jump that leads where no code is loaded tells
  // why in a note; an operand naming an address where no instruction is listed lists its
  // references instead; a note says when there is none of these.
  void FollowOrList();
  // Lists the lines that name the address at `place` (see Navigator::AddressAt); false, showing
  // nothing, when there is none there.
  bool ShowReferences(Position place);
  // Shift+F12: the references of the address at the caret; a note says when there is none.
  void ReferencesAtCaret();
  void OpenOutline();
  // Back to where the caret was before the last jump; forward to where it was before Back.
  bool Back();
  bool Forward();
  // The caret to the start of the next or previous section.
  bool NextSection();
  bool PreviousSection();
  // The address whose references Shift+F12 at `place` lists, if one is there.
  std::optional<std::uint16_t> AddressAt(Position place) const;
  // Where following the jump target under `place` leads, if one is there.
  std::optional<Navigator::Follow> FollowOf(Position place) const;
  // Whether it leads to a line or to lines to choose from.
  bool Leads(Position place) const;

  // A jump to the start of `line`, or to `place`: Back returns to where the caret was.
  void JumpTo(std::size_t line) { JumpTo(Position{line, 0}); }
  void JumpTo(Position place);
  // Hides the references and the outline, for another list to open.
  void HideLists();

  // The view's lines changed: from `first` on they were appended; or they all went.
  void Appended(std::size_t first);
  void Cleared();
  // The viewport's area, in the view's coordinates, for the lists to lie over.
  void Place(const QRect& area);

  bool KeyPress(QKeyEvent* event) override;
  bool KeyRelease(QKeyEvent* event) override;
  bool MousePress(QMouseEvent* event) override;
  bool MouseMove(QMouseEvent* event) override;
  bool Leave() override;

 private:
  // The caret to `place` with the line in sight and marked, as a jump lands.
  void Land(Position place);
  // The followable word under the mouse (as its last move left it) while Ctrl is held, for the
  // underline and the pointer.
  void UpdateHover(bool control);
  // Opens the references list on `lines`, titled `title`.
  bool OpenReferences(const QString& title, const std::vector<std::uint32_t>& lines);
  // The list's row was chosen: its line, as a jump.
  void ListChosen(ReportList* list, std::size_t line);
  void CloseList(ReportList* list);
  // Closes the lists that are open; false when none was.
  bool CloseLists();

  ReportView& view_;
  Navigator navigator_;
  ReferenceMarks referenceMarks_;
  FlowMarks flowMarks_;
  // Made when first asked for, so that start-up does not pay for them.
  ReportList* references_ = nullptr;
  ReferencesModel* referenceRows_ = nullptr;
  ReportList* outline_ = nullptr;
  OutlineModel* outlineRows_ = nullptr;
  QPoint hoverPoint_{-1, -1};  // where the mouse is over the view, without a button held
};

}  // namespace quillon
