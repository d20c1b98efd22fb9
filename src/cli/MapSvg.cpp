// SPDX-License-Identifier: MIT
#include "cli/MapSvg.h"

#include <fmt/format.h>

#include "cli/Messages.h"

namespace quillon::cli {

namespace {

// Fill and outline of each kind of shape.
const char* Style(MapPicture::Fill fill) {
  // The attributes go into the tag as they stand. The two kinds with an opacity below 1 let what
  // is drawn beneath them show through.
  switch (fill) {
    case MapPicture::Fill::Scale:
      return R"(fill="#f2f2f2" stroke="#808080")";
    case MapPicture::Fill::Tick:
      return R"(fill="#404040")";
    case MapPicture::Fill::Area:
      return R"(fill="#dde8f3" stroke="#6b8fb5")";
    case MapPicture::Fill::Block:
      return R"(fill="#a9cde6" stroke="#3b6e99")";
    case MapPicture::Fill::Collision:
      return R"(fill="#d7301f" fill-opacity="0.8")";
    case MapPicture::Fill::Limit:
      return R"(fill="#000000")";
    case MapPicture::Fill::Leader:
      return R"(fill="#e4e4e4" fill-opacity="0.7")";
  }
  return "";
}

// The text as XML character data; control characters, which XML 1.0 does not allow, escaped as
// on standard error.
std::string Escaped(const std::string& text) {
  // OneLine runs first, so a line feed arrives here as the two characters \n. Each character is
  // then looked at once, so the ampersand of a new entity is not escaped again: `a<b` becomes
  // `a&lt;b`. Quotes can stay, as the text is placed between tags and not in an attribute.
  std::string escaped;
  for (const char c : OneLine(text)) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string MapSvg(const MapPicture& picture) {
  // The viewBox equals the width and height, so one unit of the picture is one pixel. The white
  // rectangle comes first because SVG paints later elements over earlier ones; the order of
  // `shapes` matters for the same reason.
  std::string svg = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:g}\" height=\"{1:g}\" "
      "viewBox=\"0 0 {0:g} {1:g}\">\n"
      "<rect width=\"{0:g}\" height=\"{1:g}\" fill=\"#ffffff\"/>\n",
      picture.width, picture.height);
  for (const MapPicture::Shape& shape : picture.shapes) {
    if (shape.fill == MapPicture::Fill::Leader) {
      // Eight numbers, the x and y of four corners in turn; `rect` is not used for this kind.
      const double* p = shape.leader;
      svg += fmt::format("<polygon points=\"{:g},{:g} {:g},{:g} {:g},{:g} {:g},{:g}\" {}/>\n", p[0],
                         p[1], p[2], p[3], p[4], p[5], p[6], p[7], Style(shape.fill));
      continue;
    }
    svg += fmt::format("<rect x=\"{:g}\" y=\"{:g}\" width=\"{:g}\" height=\"{:g}\" {}/>\n",
                       shape.rect.x, shape.rect.y, shape.rect.width, shape.rect.height,
                       Style(shape.fill));
  }
  // The texts follow all shapes, so none is covered. They inherit the font and the black fill from
  // the group; an alert's own fill overrides it.
  svg += "<g font-family=\"DejaVu Sans Mono, monospace\" fill=\"#000000\">\n";
  for (const MapPicture::Text& text : picture.texts) {
    // A flag that is not set adds an empty string. With the anchor at the end, `x` is where the
    // text stops, not where it starts.
    svg += fmt::format("<text x=\"{:g}\" y=\"{:g}\" font-size=\"{:g}\"{}{}{}>{}</text>\n", text.x,
                       text.y, text.size, text.bold ? " font-weight=\"bold\"" : "",
                       text.end ? " text-anchor=\"end\"" : "",
                       text.alert ? " fill=\"#b01c0e\"" : "", Escaped(text.text));
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace quillon::cli
