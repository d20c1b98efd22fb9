// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/MemoryMap.h"

// The memory map as a picture, laid out once for every way of drawing it (an SVG document, the
// window's map view): one picture per load, stacked. On the left the whole 64 KiB to scale, each
// used area marked on it; beside it a zoomed band per area, its blocks side by side at their
// shared addresses, what collides in red; under the bands the overlaps in words and the free
// room. Lengths are in pixels at 96 dpi; text is set in a monospaced font, so its width is known
// here.
namespace quillon {

struct MapRect {
  double x = 0, y = 0, width = 0, height = 0;

  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
  bool Meets(const MapRect& other) const {
    return x < other.Right() && other.x < Right() && y < other.Bottom() && other.y < Bottom();
  }
  bool Holds(double px, double py) const {
    return px >= x && px < Right() && py >= y && py < Bottom();
  }
};

struct MapPicture {
  enum class Fill : unsigned char {
    Scale,      // the 64 KiB column
    Tick,       // a mark on it
    Area,       // an area: its mark on the scale, its band's ground
    Block,      // a block in its band
    Collision,  // what lies where it should not: red
    Limit,      // the line at FFFFH in a band that reaches past it
    Leader,     // from an area's mark on the scale to its band
  };
  struct Shape {
    Fill fill = Fill::Area;
    MapRect rect;           // all but Leader
    double leader[8] = {};  // Leader: four corners, x and y each
  };
  struct Text {
    double x = 0, y = 0;  // where its baseline starts, or ends when `end`
    double size = 11;     // the font's size in pixels
    bool bold = false;
    bool end = false;    // anchored at its end
    bool alert = false;  // drawn in red
    std::string text;    // UTF-8

    MapRect Box() const;  // the room it takes, its ascent and descent included
  };
  // A block of the map and where it is drawn: for the window's focus, clicks and hovering.
  struct BlockPlace {
    std::size_t load = 0;   // index into the maps laid out
    std::size_t area = 0;   // into the load's areas
    std::size_t block = 0;  // into the area's blocks
    MapRect rect;           // its column in its band
  };

  double width = 0, height = 0;
  std::vector<Shape> shapes;  // in the order they are drawn
  std::vector<Text> texts;
  std::vector<BlockPlace> blocks;  // in the order of the maps' lines
};

// The width of `text` (UTF-8) in the picture's monospaced font of `size` pixels.
double TextWidth(std::string_view text, double size);

MapPicture LayOutMap(const std::vector<LoadMap>& loads);

}  // namespace quillon
