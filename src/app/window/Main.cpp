// SPDX-License-Identifier: MIT
#include "app/window/Main.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/DescriptorKinds.h"
#include "analysis/wristapp/Database.h"
#include "app/control/ByteControl.h"
#include "app/control/ChangeControl.h"
#include "app/control/CommandKeys.h"
#include "app/control/FindingControl.h"
#include "app/control/JumpControl.h"
#include "app/window/ChangeNotice.h"
#include "io/Error.h"
#include "io/Output.h"
#include "ui_Main.h"

namespace quillon {

namespace {

// A file's name as the core takes it and gives it back: the system's bytes on POSIX; UTF-8 on
// Windows, where the core hands names to the system in wide characters.
std::string CorePath(const QString& path) {
#ifdef _WIN32
  return path.toUtf8().toStdString();
#else
  return QFile::encodeName(path).toStdString();
#endif
}
QString FromCorePath(std::string_view path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
#ifdef _WIN32
  return QString::fromUtf8(bytes);
#else
  return QFile::decodeName(bytes);
#endif
}

// The layout names the fonts of the system it was drawn on; where they are missing, look-alikes
// stand in: Liberation Mono has Courier New's metrics, and Liberation Sans Narrow is narrow enough
// for the captions to fit the sizes drawn for MS Sans Serif, as Liberation Sans is not.
void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans Narrow"),
                              QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                             QStringLiteral("DejaVu Sans Mono")});
}

// The application's title: the program file's name without directory and extension.
QString ApplicationTitle() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A message of the core as a box shows it. Paths are held as UTF-8; bytes that a file gave (the
// text of a bad count line) may be any 8-bit text and then show as Latin-1, as in the report.
// Line breaks become "\n", which a box shows as one.
QString MessageText(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError())
    text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// The number of the database structure at `index` of the window's list (see the window test that
// holds the list's captions to the table).
int DatabaseStructureAt(int index) {
  const std::span<const DatabaseStructure> structures = DatabaseStructures();
  return index >= 0 && static_cast<std::size_t>(index) < structures.size()
             ? structures[static_cast<std::size_t>(index)].number
             : Options().dbStructure;
}

// The path as the report names it: absolute, without "." or ".." parts or doubled separators.
QString CleanPath(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A dropped local file's path as the core takes it. On POSIX the URL's bytes are the path, as
// quillon-report takes it from the command line: a name that is not UTF-8 (a folder named in
// Latin-1) comes through unchanged, where a decoded text would have replaced its bytes. Only the
// "." and ".." parts and doubled separators are taken out.
std::string DroppedPath(const QUrl& url) {
#ifdef _WIN32
  return CorePath(CleanPath(url.toLocalFile()));
#else
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // Latin-1 keeps each byte as one character, so the separators and dots are cleaned alone.
  return QDir::cleanPath(QString::fromLatin1(bytes)).toLatin1().toStdString();
#endif
}

// The local files among dropped URLs whose extension names a descriptor, in the order dropped.
std::vector<std::string> DroppedDescriptors(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    std::string path = DroppedPath(url);
    if (AnalysisFor(path) != nullptr) paths.push_back(std::move(path));
  }
  return paths;
}

// The window only reads what is dropped on it, so it takes a copy, whatever the drag proposes: the
// program the files came from never deletes them, as it would after a move. A drag that offers no
// copy is refused.
bool AcceptAsCopy(QDropEvent* event) {
  if (!event->possibleActions().testFlag(Qt::CopyAction)) return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

// A file dialog's name completion can still show its list after Enter has closed the dialog: the
// list is a window of its own, and while it is open it takes the next key or click. It closes
// with the dialog.
void CloseCompletions(QFileDialog* dialog) {
  for (QCompleter* completer : dialog->findChildren<QCompleter*>()) completer->popup()->hide();
}

// Runs one command and returns the message of the error that ended it, if one did.
template <class Command>
std::optional<std::string> FailureOf(Command&& command) {
  try {
    command();
  } catch (const std::bad_alloc&) {
    return std::string("Out of memory");
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TFrmMain>()),
      OpenDialog(nullptr),
      SaveDialog(nullptr),
      session_(NativeFileSystem(), [this](const std::string& message) { ShowMessage(message); }),
      map_([this] { return session_.report.LineCount(); }),
      loads_(session_),
      bytes_(loads_, map_.Listing()),
      records_(map_, loads_, findings_, files_) {
  InstallFontSubstitutes();
  ui_->setupUi(this);
  move(361, 189);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  QFont memoFont(QStringLiteral("Courier New"));
  memoFont.setPixelSize(12);
  memoFont.setStyleHint(QFont::TypeWriter);
  memoFont.setFixedPitch(true);
  memoFont.setKerning(false);
  ui_->Memo->setFont(memoFont);
  ui_->Memo->SetReport(&session_.report);
  session_.SetRecordListener(&records_);
  map_.SetLabels(&session_.labels);
  ui_->Memo->SetMap(&map_, &session_.labels);
  ui_->Memo->Changes().SetChanges(&changes_);
  ui_->Memo->Findings().SetFindings(&findings_);
  ui_->Memo->setFocus();
  // The installed icon where the desktop's theme has it, else the one built in.
  // Looking the icon up in the desktop's theme takes a few milliseconds, which the first paint
  // need not wait for.
  QTimer::singleShot(0, this, [this] {
    setWindowIcon(
        QIcon::fromTheme(QStringLiteral("quillon"), QIcon(QStringLiteral(":/icons/quillon.png"))));
  });
  setAcceptDrops(true);

  // The group box's own margins would come on top of its layout's, which place Memo. Qt works
  // them out anew when the font or style changes, so they are cleared after the fonts are set.
  ui_->GroupBox1->setContentsMargins(0, 0, 0, 0);

  connect(ui_->Memo->Commands().Command(ReportCommand::Reload), &QAction::triggered, this,
          &TFrmMain::Reload);
  notice_ = new ChangeNotice;
  ui_->Memo->AddToFoot(notice_);
  // The status under the notice, at the very foot.
  ui_->Memo->Bytes().SetBytes(&bytes_);
  connect(notice_, &ChangeNotice::ReloadClicked, this, &TFrmMain::Reload);
  connect(ui_->Memo, &ReportView::Escaped, notice_, &QWidget::hide);
  connect(&files_, &ReportFiles::Changed, notice_, &ChangeNotice::Tell);

  connect(ui_->BtLoad, &QPushButton::clicked, this, &TFrmMain::BtLoadClick);
  connect(ui_->BtSave, &QPushButton::clicked, this, &TFrmMain::BtSaveClick);
  connect(ui_->BtClear, &QPushButton::clicked, this, &TFrmMain::BtClearClick);

  if (const auto failure = FailureOf([this] { FormCreate(); })) ShowError(*failure);
}

TFrmMain::~TFrmMain() = default;

// The session's construction has cleared the code image, prepared the instruction table (its
// messages shown by ShowMessage) and set both load addresses to 0; the labels come last, each of
// their lines checked, under the rules of the rules file beside them.
void TFrmMain::FormCreate() {
  files_.Add(QStringLiteral("labels.cfg"));
  files_.Add(QString::fromLatin1(ReportFindings::kRulesFile));
  findings_.Restart(session_.Files());
  const auto told = [this] {
    findings_.LabelsRead();
    ui_->Memo->Findings().FindingsFound();
  };
  try {
    session_.LoadLabels("labels.cfg", Opening::RegularOnly, &findings_.StartLabels("labels.cfg"));
  } catch (...) {
    told();
    throw;
  }
  told();
}

void TFrmMain::Records::OnSectionStart(const Section& section) {
  map_.OnSectionStart(section);
  loads_.OnSectionStart(section);
  findings_.OnSectionStart(section);
  // Watched whether it could be read or not: a missing file that comes is a change too.
  files_.Add(FromCorePath(section.opened));
}

void TFrmMain::PrepareOpenDialog() {
  // A new dialog each time: its settings are made anew, so a name chosen before is not offered
  // again. It is given no directory and opens where Qt's last file dialog ended.
  delete OpenDialog;
  OpenDialog = new QFileDialog(this, QStringLiteral("Ouvrir un fichier existant"));
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  OpenDialog->setDefaultSuffix(QStringLiteral("app"));
  OpenDialog->setNameFilters(
      {QStringLiteral("Wristapp file (*.app)"), QStringLiteral("Periodic task (*.tsk)")});
  // The patterns match .APP, .App, .TSK and the like too, as the extension test does.
  OpenDialog->setFilter(OpenDialog->filter() & ~QDir::CaseSensitive);
}

void TFrmMain::PrepareSaveDialog() {
  // Made once: it keeps the name chosen at the previous save and offers it again.
  if (SaveDialog != nullptr) return;
  SaveDialog = new QFileDialog(this, QStringLiteral("Enregistrer le fichier sous"));
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  SaveDialog->setNameFilters(
      {QStringLiteral("Text file (*.txt)"), QStringLiteral("All files (*.*)")});
  // Qt keeps the suffix without its dot and adds ".TXT" to a name that has no extension.
  SaveDialog->setDefaultSuffix(QStringLiteral(".TXT"));
  SaveDialog->setSizeGripEnabled(true);
}

void TFrmMain::BtLoadClick() {
  PrepareOpenDialog();
  const bool accepted = OpenDialog->exec() == QDialog::Accepted;
  const QStringList files = OpenDialog->selectedFiles();
  CloseCompletions(OpenDialog);
  if (accepted && !files.isEmpty()) LoadFile(files.constFirst());
  FocusReport();
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedDescriptors(event->mimeData()).empty()) AcceptAsCopy(event);
}

void TFrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedDescriptors(event->mimeData()).empty()) AcceptAsCopy(event);
}

void TFrmMain::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = DroppedDescriptors(event->mimeData());
  if (paths.empty() || !AcceptAsCopy(event)) return;
  // The loads run once the drop has ended, so that an error box does not keep the program the
  // files came from waiting.
  QTimer::singleShot(0, this, [this, paths] {
    for (const std::string& path : paths) LoadPath(path);
    FocusReport();
  });
}

void TFrmMain::FocusReport() {
  // The window takes the keyboard back from the dialog or box that had it.
  activateWindow();
  ui_->Memo->setFocus(Qt::OtherFocusReason);
}

void TFrmMain::LoadFile(const QString& path) {
  LoadPath(CorePath(CleanPath(path)));
}

void TFrmMain::LoadPath(const std::string& path) {
  descriptors_.push_back(path);
  LoadDescriptor(path);
}

void TFrmMain::LoadDescriptor(const std::string& path) {
  session_.options = Options{.displayDisassembly = ui_->CBDispDis->isChecked(),
                             .displayCodeBlock = ui_->CBDispCodeBlock->isChecked(),
                             .dbStructure = DatabaseStructureAt(ui_->CBDbType->currentIndex())};
  loads_.StartLoad();
  findings_.StartLoad(path);
  // The core takes the path as the file system's bytes, as the report shows it.
  const auto failure = FailureOf([&] { session_.Load(path); });
  if (failure) loads_.LoadFailed();
  // What the load read is checked, to its end or to its error.
  findings_.FinishLoad(map_, session_.labels);
  ui_->Memo->Findings().FindingsFound();
  // The lines appended before an error stay, and are in sight behind its box.
  ui_->Memo->LinesAppended();
  if (failure) ShowError(*failure);
}

void TFrmMain::BtSaveClick() {
  PrepareSaveDialog();
  const bool accepted = SaveDialog->exec() == QDialog::Accepted;
  const QStringList files = SaveDialog->selectedFiles();
  CloseCompletions(SaveDialog);
  if (accepted && !files.isEmpty()) SaveFile(files.constFirst());
  FocusReport();
}

void TFrmMain::SaveFile(const QString& path) {
  // The core writes the report straight from where it is kept, and replaces a file only once
  // everything is written, so a failed save leaves an existing file as it was. No file that the
  // report was read from is written over.
  SaveOptions options;
  for (const QString& file : files_.Paths()) {
    if (const std::optional<FileIdentity> identity = IdentityOf(CorePath(file)))
      options.inputs.push_back(*identity);
  }
  options.inputReason = "it is a file of the report";
  // While another program's lock holds the save up, the window repaints; the keys and clicks of
  // that time wait for the save to end.
  options.waiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  const auto failure = FailureOf([&] {
    try {
      quillon::SaveFile(
          CorePath(path), [this](OutputStream& out) { session_.report.WriteTo(out, "\r\n"); },
          options);
    } catch (const SaveError& e) {
      // A file refused as it is tells why.
      if (e.Reason() != options.inputReason && e.Reason() != kLockedFile) throw;
      throw Error(std::string(e.what()) + ": " + e.Reason());
    }
  });
  if (failure) ShowError(*failure);
}

void TFrmMain::EmptyReport(const std::function<void()>& emptyCore) {
  ui_->Memo->ReportClearing();
  emptyCore();
  map_.Clear();
  loads_.Clear();
  changes_.Clear();
  findings_.Clear();
  files_.Clear();
  notice_->hide();
  ui_->Memo->ReportCleared();
}

void TFrmMain::BtClearClick() {
  EmptyReport([this] { session_.report.Clear(); });
  ui_->Memo->Findings().FindingsFound();
  files_.Add(QStringLiteral("labels.cfg"));
  files_.Add(QString::fromLatin1(ReportFindings::kRulesFile));
  descriptors_.clear();
  FocusReport();
}

void TFrmMain::Reload() {
  ReportView* view = ui_->Memo;
  const ReportView::Position caret = view->Caret();
  const ReportMap::Place place = map_.PlaceOf(caret.line);
  // The ways back and forward are kept as the caret is: by address and block, else by line.
  using Kept = std::vector<std::pair<ReportMap::Place, std::size_t>>;
  const auto keep = [this](const std::deque<ReportView::Position>& places) {
    Kept kept;
    for (const ReportView::Position& at : places)
      kept.emplace_back(map_.PlaceOf(at.line), at.column);
    return kept;
  };
  const auto findAgain = [this](const Kept& kept) {
    std::deque<ReportView::Position> places;
    for (const auto& [at, column] : kept)
      if (const std::optional<std::size_t> line = map_.LineOf(at))
        places.push_back(ReportView::Position{*line, column});
    return places;
  };
  const Kept back = keep(view->Jumps().Places().BackPlaces());
  const Kept forward = keep(view->Jumps().Places().ForwardPlaces());
  // The caret's line keeps its row in the view.
  const long long row = static_cast<long long>(caret.line) - view->verticalScrollBar()->value();
  const std::vector<ReportLoad> before = loads_.Take();
  EmptyReport([this] { session_.Restart(); });
  if (const auto failure = FailureOf([this] { FormCreate(); })) ShowError(*failure);
  for (const std::string& path : descriptors_) LoadDescriptor(path);
  changes_.Compare(before, loads_.Loads(), map_.Listing());
  view->Changes().ChangesFound();
  const std::size_t count = changes_.Changes().size();
  // With nothing loaded there is no last load to tell of.
  if (descriptors_.empty())
    notice_->hide();
  else
    notice_->TellChanges(count == 0   ? tr("No change since the last load")
                         : count == 1 ? tr("1 change since the last load")
                                      : tr("%1 changes since the last load").arg(count));
  if (const std::optional<std::size_t> line = map_.LineOf(place)) {
    view->verticalScrollBar()->setValue(
        static_cast<int>(std::max(0LL, static_cast<long long>(*line) - row)));
    view->SetCaret(ReportView::Position{*line, caret.column}, false);
  }
  view->Jumps().SetPlaces(findAgain(back), findAgain(forward));
  FocusReport();
}

void TFrmMain::ShowMessage(const std::string& message) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), MessageText(message), QMessageBox::Ok,
                  this);
  box.exec();
}

void TFrmMain::ShowError(const std::string& message) {
  const QString text =
      MessageText(WithFullStop(message)) + QStringLiteral(
                                               "\n\nPress Ok to ignore and risk data corruption.\n"
                                               "Press Cancel to kill the program.");
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text,
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Ok);
  // Escape and the title bar's close answer as OK does: one stray key must not cost the report.
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  // Cancel kills the program where it stands: nothing is torn down, nothing more runs.
  if (box.clickedButton() == box.button(QMessageBox::Cancel)) std::_Exit(EXIT_FAILURE);
  FocusReport();
}

}  // namespace quillon
