// SPDX-License-Identifier: MIT
#pragma once

namespace quillon {

// Makes assistive technology see the report view as read-only text: its lines, the caret and the
// selection. Safe to call more than once.
void InstallReportAccessible();

}  // namespace quillon
