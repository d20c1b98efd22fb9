// SPDX-License-Identifier: MIT
// quillon: the window. Loads watch program descriptors through the file dialog, shows their report,
// saves and clears it.
#include <QApplication>

#include "app/window/Main.h"
#include "io/Output.h"

int main(int argc, char** argv) {
  // A report saved into a pipe whose reader quits stays in the window, with the error box.
  quillon::TakeBrokenPipesAsErrors();
  QApplication application(argc, argv);
  // The installed desktop entry: desktops match the window to its name and icon by it.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillon.Quillon"));
  quillon::TFrmMain FrmMain;
  FrmMain.show();
  return application.exec();
}
