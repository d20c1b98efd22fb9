// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "analysis/MapPicture.h"

namespace quillon::cli {

// The picture as one SVG document, its lengths in pixels.
std::string MapSvg(const MapPicture& picture);

}  // namespace quillon::cli
