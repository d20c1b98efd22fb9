// SPDX-License-Identifier: MIT
#include "app/control/MapControl.h"

#include "analysis/MemoryMap.h"
#include "app/control/ChangeControl.h"
#include "app/control/FindingControl.h"
#include "app/control/JumpControl.h"
#include "app/model/ReportMap.h"
#include "app/view/MemoryMapView.h"
#include "app/view/ReportView.h"

namespace quillon {

// Lays a memory map view over the report and turns a block chosen in it into a jump. The view is
// made at the first Open and then kept, and each Open fills it anew from the map and labels set
// here; until both are set, Open does nothing. The other lists are hidden before the map is shown.
void MapControl::SetMap(const ReportMap* map, const LabelTable* labels) {
  map_ = map;
  labels_ = labels;
}

void MapControl::Open() {
  if (map_ == nullptr || labels_ == nullptr) return;
  if (shown_ == nullptr) {
    shown_ = new MemoryMapView(&view_);
    QObject::connect(
        shown_, &MemoryMapView::Chosen, &view_, [this](std::size_t load, std::size_t block) {
          const SpaceBlock& chosen = map_->Space().Loads()[load].blocks[block];
          Close();
          // A block without listed instructions has no front() to take, so its head line is the
          // target.
          view_.Jumps().JumpTo(chosen.instructions.empty() ? chosen.headLine
                                                           : chosen.instructions.front().line);
        });
    QObject::connect(shown_, &MemoryMapView::Closed, &view_, [this] { Close(); });
  }
  view_.Jumps().HideLists();
  view_.Changes().HideList();
  view_.Findings().HideList();
  shown_->Place(view_.viewport()->geometry());
  shown_->Open(MakeMemoryMap(map_->Space(), *labels_));
}

// Unlike Close, this leaves the keyboard focus where it is.
void MapControl::Hide() {
  if (shown_ != nullptr) shown_->hide();
}

void MapControl::Cleared() {
  // Close moves the focus to the report, so a map that is not in sight is left alone.
  if (shown_ != nullptr && shown_->isVisible()) Close();
}

void MapControl::Place(const QRect& area) {
  if (shown_ != nullptr) shown_->Place(area);
}

void MapControl::Close() {
  // The keyboard first, so that it goes straight back to the report.
  view_.setFocus(Qt::OtherFocusReason);
  shown_->hide();
  view_.viewport()->update();
}

}  // namespace quillon
