// SPDX-License-Identifier: MIT
#include "analysis/MapPicture.h"

#include <algorithm>
#include <cstdint>

#include "report/Format.h"

namespace quillon {

namespace {

// Turns the loads of a memory map into flat lists of shapes, texts and block places with pixel
// positions, ready to be drawn. LayOutMap stacks the loads: each gets a LoadLayout, whose Lay
// places the title, the 64 KiB scale, a Band per area and the lines below, and whose returned
// bottom positions the next load. Addresses become pixels in two ways, by ScaleY on the fixed
// scale and by `at` on a band's own zoom. Shapes are drawn in the order they are pushed, so what
// must show on top has to be pushed later.
constexpr double kMargin = 12;
constexpr double kTitleSize = 14;
constexpr double kLabelSize = 12;
constexpr double kTextSize = 11;
constexpr double kLineHeight = 14;  // of the picture's 11-pixel lines
constexpr double kCharWidth = 0.6;  // of a monospaced font, in ems
constexpr double kTickRoom = 40;    // left of the scale, for its labels
constexpr double kScaleWidth = 36;
constexpr double kScaleHeight = 512;  // 128 bytes a pixel
constexpr double kBandGap = 60;       // between the scale and the bands, for the leaders
constexpr double kColumnWidth = 120;  // of a block in its band
constexpr double kColumnGap = 6;
constexpr double kBandMinHeight = 64;  // room for a block's three lines
constexpr double kBandMaxHeight = 240;
constexpr double kBandBytePixels = 2;  // a small area's zoom
constexpr double kBandSpacing = 16;    // between a band and the next band's label
constexpr double kLoadSpacing = 28;

// An address above 0x10000 is held at the scale's foot, so an area that runs past FFFFH does not
// leave the scale. 0x8000 lies 32768 * 512 / 65536 = 256 pixels below `top`.
double ScaleY(double top, std::uint32_t address) {
  return top + std::min<double>(address, kAddressSpaceEnd) * kScaleHeight / kAddressSpaceEnd;
}

// Four digits, or five from 0x10000 on: 0x1A gives "001A", while 0x10000 starts at shift 16 and
// gives "10000".
std::string Hex4(std::uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = value > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4)
    text += kDigits[(value >> shift) & 0xF];
  return text;
}

// One load's picture from `top` on.
class LoadLayout {
 public:
  LoadLayout(MapPicture& picture, const LoadMap& load, std::size_t index, double top)
      : picture_(picture), load_(load), index_(index), top_(top) {}

  // Lays the load out; returns the bottom of what it drew.
  double Lay() {
    // Names of the build are the report's bytes; the picture's texts are UTF-8.
    Text(kMargin, top_ + kTitleSize, kTitleSize,
         TextToUtf8(load_.descriptor) + ", load " + std::to_string(load_.number), true);
    // Band measures its marks from scaleTop_, so this has to be set before the first Band call.
    scaleTop_ = top_ + kTitleSize + 16;
    const double scaleX = kMargin + kTickRoom;
    Shape(MapPicture::Fill::Scale, {scaleX, scaleTop_, kScaleWidth, kScaleHeight});
    for (std::uint32_t tick : {0x0000u, 0x4000u, 0x8000u, 0xC000u, 0x10000u}) {
      const double y = ScaleY(scaleTop_, tick);
      Shape(MapPicture::Fill::Tick, {scaleX - 4, y - 0.5, 4, 1});
      // Pushed directly because Text cannot set `end`: the label ends 6 pixels left of the scale,
      // clear of the 4-pixel tick. The foot stands for 0x10000 but is labelled with the last
      // address that exists.
      picture_.texts.push_back({scaleX - 6, y + 4, kTextSize, false, true, false,
                                tick == 0x10000 ? "FFFF" : Hex4(tick)});
    }
    double y = scaleTop_;
    // Bands stack downwards whatever their addresses are; the leaders tie them back to the scale.
    for (std::size_t a = 0; a < load_.areas.size(); ++a) y = Band(a, scaleX, y) + kBandSpacing;
    for (const MapOverlap& overlap : load_.overlaps) {
      y += kLineHeight;
      picture_.texts.push_back({BandX(), y, kTextSize, false, false, true, OverlapWords(overlap)});
    }
    for (const MapFree& room : load_.free) {
      y += kLineHeight;
      Text(BandX(), y, kTextSize,
           "free " + MapRange(room.first, room.last) + ", " + MapSize(room.last - room.first + 1) +
               " bytes");
    }
    // With few areas the scale reaches lower, with many the bands and lines do; the next load must
    // clear both.
    return std::max(y + 4, scaleTop_ + kScaleHeight + 4);
  }

 private:
  double BandX() const { return kMargin + kTickRoom + kScaleWidth + kBandGap; }

  void Shape(MapPicture::Fill fill, MapRect rect) { picture_.shapes.push_back({fill, rect, {}}); }
  void Text(double x, double y, double size, const std::string& text, bool bold = false) {
    picture_.texts.push_back({x, y, size, bold, false, false, text});
  }

  // Draws area `a`'s band with its label from `y` on; returns the band's bottom.
  double Band(std::size_t a, double scaleX, double y) {
    const MapArea& area = load_.areas[a];
    const std::uint32_t span = area.last - area.first + 1;
    Text(BandX(), y + kLabelSize, kLabelSize,
         AreaName(area.kind) + " " + MapRange(area.first, area.last) + ", " + MapSize(span) +
             " bytes",
         true);
    const double top = y + kLabelSize + 6;
    // Two pixels a byte within limits: 42 bytes give 84 pixels, 10 bytes are raised to 64 and 1000
    // bytes cut to 240.
    const double height = std::clamp(span * kBandBytePixels, kBandMinHeight, kBandMaxHeight);
    // At least one column, or an area without blocks would get a width of -6. Three blocks give 3
    // * 126 - 6 = 372.
    const double columns = static_cast<double>(std::max<std::size_t>(area.blocks.size(), 1));
    const double width = columns * (kColumnWidth + kColumnGap) - kColumnGap;
    const double scale = height / span;
    // The subtraction is unsigned, so `address` must not be below area.first.
    const auto at = [&](std::uint32_t address) { return top + (address - area.first) * scale; };

    // The leader from the area's mark on the scale, and the mark itself.
    const double markTop = ScaleY(scaleTop_, area.first);
    // At 128 bytes a pixel an area under 256 bytes would be thinner than 2 pixels and hard to see.
    const double markBottom = std::max(ScaleY(scaleTop_, area.last + 1), markTop + 2);
    MapPicture::Shape leader{MapPicture::Fill::Leader, {}, {}};
    const double corners[8] = {scaleX + kScaleWidth, markTop,   BandX(), top, BandX(), top + height,
                               scaleX + kScaleWidth, markBottom};
    std::copy(std::begin(corners), std::end(corners), std::begin(leader.leader));
    // Pushed before the two Area shapes, so that these are drawn over the leader's edges.
    picture_.shapes.push_back(leader);
    Shape(MapPicture::Fill::Area, {scaleX, markTop, kScaleWidth, markBottom - markTop});
    Shape(MapPicture::Fill::Area, {BandX(), top, width, height});

    for (std::size_t b = 0; b < area.blocks.size(); ++b) {
      const MapBlock& block = area.blocks[b];
      const double x = BandX() + static_cast<double>(b) * (kColumnWidth + kColumnGap);
      const double blockTop = at(block.first);
      const double blockHeight = std::max(block.size * scale, 2.0);
      Shape(MapPicture::Fill::Block, {x, blockTop, kColumnWidth, blockHeight});
      // The rectangle is the column over the band's full height, not the block's own shape, so
      // even a block 2 pixels high is easy to hit.
      picture_.blocks.push_back({index_, a, b, {x, top, kColumnWidth, height}});
      Collisions(area, block, x, at);
      const std::string range =
          block.size == 0 ? Hex4(block.first) : MapRange(block.first, block.End() - 1);
      Text(x + 4, top + kLineHeight, kTextSize, block.name);
      Text(x + 4, top + 2 * kLineHeight, kTextSize, range);
      Text(x + 4, top + 3 * kLineHeight, kTextSize, MapSize(block.size));
    }
    if (area.last >= kAddressSpaceEnd)
      Shape(MapPicture::Fill::Limit, {BandX(), at(kAddressSpaceEnd) - 0.5, width, 1});
    // Areas that share addresses: red on the scale too.
    for (const MapOverlap& overlap : load_.overlaps) {
      // Only the area that reaches into the other matches here, so a shared range is marked once
      // on the scale, although both bands show it.
      if (overlap.kind == MapOverlap::Kind::Areas && overlap.name == AreaName(area.kind)) {
        const double from = ScaleY(scaleTop_, overlap.first);
        Shape(
            MapPicture::Fill::Collision,
            {scaleX, from, kScaleWidth, std::max(ScaleY(scaleTop_, overlap.last + 1) - from, 2.0)});
      }
    }
    return top + height;
  }

  // Red over the parts of `block` that an overlap names.
  template <typename At>
  void Collisions(const MapArea& area, const MapBlock& block, double x, const At& at) {
    // The names are the key between areas and overlaps, so AreaName must give the same text here
    // as when the overlap was made.
    const std::string areaName = AreaName(area.kind);
    for (const MapOverlap& overlap : load_.overlaps) {
      std::uint32_t first = 0, end = 0;
      switch (overlap.kind) {
        case MapOverlap::Kind::Areas:
          if (overlap.name != areaName && overlap.other != areaName) continue;
          first = std::max(block.first, overlap.first);
          // `last` is inclusive and `end` is not, hence the + 1. An overlap at 2030-2038 and a
          // block at 2000-2033 leave 2030 up to 2034.
          end = std::min(block.End(), overlap.last + 1);
          break;
        case MapOverlap::Kind::PastEnd:
        case MapOverlap::Kind::TaskRoom:
          if (overlap.name != block.name) continue;
          // A TaskRoom overlap holds the whole block's range, so the part past FFFFH is worked out
          // from the block for both kinds.
          first = std::max(block.first, kAddressSpaceEnd);
          end = block.End();
          break;
        case MapOverlap::Kind::LastInstruction:
          if (overlap.name != block.name) continue;
          first = overlap.first;
          end = overlap.last + 1;
          break;
      }
      // A shorter block of the area may end before the shared range starts, and then has nothing
      // to mark.
      if (first >= end) continue;
      Shape(MapPicture::Fill::Collision,
            {x, at(first), kColumnWidth, std::max(at(end) - at(first), 2.0)});
    }
  }

  MapPicture& picture_;
  const LoadMap& load_;
  std::size_t index_;
  double top_;
  double scaleTop_ = 0;
};

}  // namespace

// Counts characters, not bytes, by skipping the UTF-8 continuation bytes (10xxxxxx): a two-byte
// letter counts once. Five characters at size 11 are 5 * 0.6 * 11 = 33 pixels wide.
double TextWidth(std::string_view text, double size) {
  std::size_t characters = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return static_cast<double>(characters) * kCharWidth * size;
}

// `y` is the baseline: size 12 at y = 100 covers 88 to 103, a quarter of the size being left for
// descenders.
MapRect MapPicture::Text::Box() const {
  const double width = TextWidth(text, size);
  return {end ? x - width : x, y - size, width, size * 1.25};
}

MapPicture LayOutMap(const std::vector<LoadMap>& loads) {
  MapPicture picture;
  double top = kMargin;
  for (std::size_t i = 0; i < loads.size(); ++i)
    top = LoadLayout(picture, loads[i], i, top).Lay() + kLoadSpacing;
  double right = 0, bottom = 0;
  for (const MapPicture::Shape& shape : picture.shapes) {
    // A Leader's `rect` is empty and adds nothing, but its corners lie on the edges of the Area
    // shapes, which are counted.
    right = std::max(right, shape.rect.Right());
    bottom = std::max(bottom, shape.rect.Bottom());
  }
  // Texts count too, since an overlap's sentence can be wider than the bands above it.
  for (const MapPicture::Text& text : picture.texts) {
    right = std::max(right, text.Box().Right());
    bottom = std::max(bottom, text.Box().Bottom());
  }
  picture.width = right + kMargin;
  picture.height = bottom + kMargin;
  return picture;
}

}  // namespace quillon
