// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace quillon {

// Makes assistive technology see the report view as read-only text: its lines, the caret and the
// selection. Safe to call more than once.
void InstallReportAccessible();

// Makes assistive technology see `widget` as an alert, named by its accessible name: a screen
// reader speaks it as it shows.
void MarkAsAlert(QWidget* widget);

}  // namespace quillon
