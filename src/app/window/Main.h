// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Session.h"
#include "app/model/LineBytes.h"
#include "app/model/ReportChanges.h"
#include "app/model/ReportFiles.h"
#include "app/model/ReportFindings.h"
#include "app/model/ReportLoads.h"
#include "app/model/ReportMap.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;

namespace Ui {
class TFrmMain;
}

namespace quillon {

class ChangeNotice;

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
  // F5: the report made anew as a window just started would make it, from the descriptors of
  // this report in the order loaded, with the options as they are now and labels.cfg read again;
  // the caret goes back to the same address in the same block, else to the same line of the same
  // section. Each load is compared with the one it replaced: the notice tells how many changes
  // there are, and the view marks them.
  void Reload();

  const Session& session() const { return session_; }
  const ReportMap& map() const { return map_; }

 protected:
  // Dropped .app and .tsk files load in the order given, as if each had been chosen in the open
  // dialog; other files are ignored. A drop is always taken as a copy.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // What the analyses tell: to the map, to the loads kept for the next reload's comparison, to
  // the checks and, for each section's file, to the watched files.
  class Records : public RecordListener {
   public:
    Records(ReportMap& map, ReportLoads& loads, ReportFindings& findings, ReportFiles& files)
        : map_(map), loads_(loads), findings_(findings), files_(files) {}
    void OnSectionStart(const Section& section) override;
    void OnSectionEnd(const Section& section) override {
      loads_.OnSectionEnd(section);
      findings_.OnSectionEnd(section);
    }
    void OnBlockStart(const Block& block) override {
      map_.OnBlockStart(block);
      loads_.OnBlockStart(block);
      findings_.OnBlockStart(block);
    }
    void OnBlockEnd(const Block& block) override {
      map_.OnBlockEnd(block);
      loads_.OnBlockEnd(block);
      findings_.OnBlockEnd(block);
    }
    void OnRecord(const Record& record) override {
      map_.OnRecord(record);
      loads_.OnRecord(record);
      findings_.OnRecord(record);
    }

   private:
    ReportMap& map_;
    ReportLoads& loads_;
    ReportFindings& findings_;
    ReportFiles& files_;
  };

  void FormCreate();
  // Loads one descriptor with the options of the controls; the view shows the lines appended and
  // an error box any error.
  void LoadDescriptor(const std::string& path);
  // Loads the descriptor at `path`, as the core takes it (see CorePath), clean and absolute.
  void LoadPath(const std::string& path);
  void PrepareOpenDialog();
  void PrepareSaveDialog();
  void BtLoadClick();
  void BtSaveClick();
  void BtClearClick();
  // Empties the report and what is known of it, the core's part by `emptyCore`.
  void EmptyReport(const std::function<void()>& emptyCore);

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
  // In the report view's foot when a file of the report has changed on disk.
  ChangeNotice* notice_ = nullptr;
  Session session_;
  // The structure of the report, for go to, following a jump, references and the outline.
  ReportMap map_;
  // The files the report was read from, and labels.cfg.
  ReportFiles files_;
  // The structure of each load, and what changed since the loads that the last reload replaced.
  ReportLoads loads_;
  ReportChanges changes_;
  // What the checks find in the loads, under the rules of quillon-rules.ini beside labels.cfg.
  ReportFindings findings_;
  // Where each line's bytes are, for the tint, the status and Ctrl+B.
  LineBytes bytes_;
  Records records_;
  // The descriptors of the report, in the order loaded since it was last emptied.
  std::vector<std::string> descriptors_;
};

}  // namespace quillon
