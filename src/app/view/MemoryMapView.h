// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QRect>
#include <QString>
#include <cstddef>
#include <vector>

#include "analysis/MapPicture.h"
#include "analysis/MemoryMap.h"

class QLabel;
class QScrollArea;

namespace quillon {

class MapBlockControl;

// The memory map over the report view, as the outline lies over it (no control of the window
// moves): the picture of the report's loads in the watch's address space (see
// analysis/MapPicture.h), painted from the address space model, under a title and a line that
// tells the focused or hovered block's range, size and file offset. Each block is a control of its
// own, with that text as its accessible name: Tab, Shift+Tab and the arrows move between the
// blocks, Enter or a click chooses one (told by Chosen), Escape closes the map (told by Closed),
// and so does the keyboard going to another control of the window.
class MemoryMapView : public QFrame {
  Q_OBJECT

 public:
  explicit MemoryMapView(QWidget* parent);

  // Shows the map of `maps` with the keyboard on the first block.
  void Open(std::vector<LoadMap> maps);
  // The map lies over `area`, in its parent's coordinates, a little inside it.
  void Place(const QRect& area);

  const MapPicture& Picture() const { return picture_; }
  // The control of the picture's `index`th block (see MapPicture::blocks).
  QWidget* BlockControl(std::size_t index) const;
  // What the line under the title tells now.
  QString Told() const;

 signals:
  // A block was chosen: its load, and its index among the load's blocks in the model.
  void Chosen(std::size_t load, std::size_t block);
  void Closed();

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class MapBlockControl;
  // The block's text: what the line tells and a screen reader reads.
  QString Describe(std::size_t index) const;
  // The line tells of the block `index`, or of the focused one when the mouse leaves.
  void Tell(std::size_t index);
  void Untell();
  void Choose(std::size_t index);
  // Moves the keyboard by `step` blocks, wrapping around.
  void Step(int step);

  QLabel* title_;
  QLabel* told_;
  QScrollArea* scroll_;
  QWidget* canvas_ = nullptr;
  std::vector<LoadMap> maps_;
  MapPicture picture_;
  std::vector<MapBlockControl*> controls_;
};

}  // namespace quillon
