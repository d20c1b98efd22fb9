// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

namespace quillon {

class LabelTable;
class MemoryMapView;
class ReportMap;
class ReportView;

// The memory map: Ctrl+Shift+M shows over the report the map of its loads in the watch's address
// space, made from the address space model; a block chosen there goes to the line that shows it
// best, into the history: its first listing line, or, with listings off, the rule over its dump
// (or its size field, without a dump).
class MapControl {
 public:
  explicit MapControl(ReportView& view) : view_(view) {}

  // Where the map is made from; both must outlive the view.
  void SetMap(const ReportMap* map, const LabelTable* labels);
  void Open();
  // Hides the map, for a list to open.
  void Hide();
  // The report was emptied.
  void Cleared();
  // The viewport's area, in the view's coordinates, for the map to lie over.
  void Place(const QRect& area);
  // The map, once it was first opened.
  MemoryMapView* Shown() const { return shown_; }

 private:
  void Close();

  ReportView& view_;
  const ReportMap* map_ = nullptr;
  const LabelTable* labels_ = nullptr;
  // Made when first asked for.
  MemoryMapView* shown_ = nullptr;
};

}  // namespace quillon
