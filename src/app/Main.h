// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "analysis/Session.h"
#include "app/ListingIndex.h"

class QDragEnterEvent;
class QDropEvent;
class QFileDialog;

namespace Ui {
class TFrmMain;
}

namespace quillon {

// The main window FrmMain: the three commands, the three options and the report view. Its
// controls come from Main.ui under their own names; the session behind it holds the report and
// everything the analyses share. Every command catches its errors and shows them in the error
// box, so none crosses Qt's event loop.
class TFrmMain : public QWidget {
  Q_OBJECT

 public:
  // Builds the window from its layout and runs FormCreate.
  explicit TFrmMain(QWidget* parent = nullptr);
  ~TFrmMain() override;

  // What the load and save commands do once their dialog has given a path. The path reaches the
  // report absolute and clean, as the open dialog or a drop may give it relative or with "..".
  void LoadFile(const QString& path);
  void SaveFile(const QString& path);

  const Session& session() const { return session_; }

 protected:
  // Dropped .app and .tsk files load in the order given, as if each had been chosen in the open
  // dialog; other files are ignored.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void PrepareOpenDialog();
  void PrepareSaveDialog();
  void BtLoadClick();
  void BtSaveClick();
  void BtClearClick();

  // The message box of the instruction table's start-up check.
  void ShowMessage(const std::string& message);
  // The error box: OK, Escape and the title bar's close return to the window; only Cancel ends
  // the program, at once.
  void ShowError(const std::string& message);
  // Every command ends with the keyboard in the report view.
  void FocusReport();

  std::unique_ptr<Ui::TFrmMain> ui_;
  // Both dialogs are made when first used, so that start-up does not pay for them.
  QFileDialog* OpenDialog;
  QFileDialog* SaveDialog;
  Session session_;
  // The listing lines of the report, for go to and following a jump.
  ListingIndex listing_;
};

}  // namespace quillon
