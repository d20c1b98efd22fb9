// SPDX-License-Identifier: MIT
// The window's load command from the accepted dialog to the report view up to date, with the
// window shown: the largest wristapp there can be (one COMMON block of 65,532 pseudo-random code
// bytes, dump and listing on, about 49,000 lines), and a report grown by repeated loads to a
// million lines; then the report view's find, find-next, copy and end of a mouse selection at a
// million lines; the references, the outline and the findings list at 25 loads. Run it on the
// offscreen platform: `cmake --build <dir> --target bench-window`.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/control/FindFlow.h"
#include "app/model/ReportOutline.h"
#include "app/view/ReportView.h"
#include "app/window/Main.h"
#include "report/Report.h"

namespace quillon {
namespace {

void WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write " + path.toStdString());
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void Word(std::string& bytes, unsigned value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

// The wristapp in a directory of its own, which becomes the working directory so that the
// window finds labels.cfg there. With `reads` set, every `reads` bytes of code hold three NOPs and
// "LD A, [1234H]" (CE D0 34 12): the NOPs bring the listing back in step after whatever the
// random bytes before them decode to, so each of them is listed and names 1234H.
class MaximalWristApp {
 public:
  explicit MaximalWristApp(int reads = 0) {
    QFile::copy(QStringLiteral(QUILLON_SOURCE_DIR "/examples/labels.cfg"),
                directory_.filePath(QStringLiteral("labels.cfg")));
    WriteFile(Path(), "[WristApp]\r\nName=Bench\r\nPAR=BENCH.PAR\r\nCODE=BENCH.COD\r\n");
    // Parameter block: state manager and background address 0.
    WriteFile(directory_.filePath(QStringLiteral("BENCH.PAR")), std::string(28, '\0'));
    // Code file: sizes, header size 2, one record, its address, then the record of 65,535 bytes:
    // size word, reserved byte and 65,532 code bytes from a fixed generator.
    std::string code;
    Word(code, 65535);
    Word(code, 0);
    code.push_back(2);
    Word(code, 1);
    Word(code, 0);
    Word(code, 65535);
    code.push_back(0);
    std::uint32_t x = 20240601;
    for (int i = 0; i < 65532; ++i) {
      x = x * 69069u + 1u;
      code.push_back(static_cast<char>(x >> 24));
    }
    for (int at = reads; reads > 0 && at + 7 <= 65532; at += reads)
      code.replace(static_cast<std::size_t>(9 + at), 7, "\xFF\xFF\xFF\xCE\xD0\x34\x12", 7);
    WriteFile(directory_.filePath(QStringLiteral("BENCH.COD")), code);
    QDir::setCurrent(directory_.path());
  }

  QString Path() const { return directory_.filePath(QStringLiteral("BENCH.app")); }

 private:
  QTemporaryDir directory_;
};

// The window after start-up, shown, as the user has it.
struct ShownWindow {
  ShownWindow() {
    window.show();
    QApplication::processEvents();
    memo = window.findChild<ReportView*>(QStringLiteral("Memo"));
  }

  // What the load button does once the dialog is accepted, up to the view painted.
  void Load(const QString& path) {
    window.LoadFile(path);
    memo->viewport()->repaint();
  }

  TFrmMain window;
  ReportView* memo = nullptr;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// A figure of the process in MiB: "VmRSS:" its resident memory now, "VmHWM:" its peak since start
// or the last ResetPeakMemory, where the system tells them (Linux), else 0.
double StatusMiB(const char* wanted) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == wanted) {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
  }
  return 0;
}
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_LoadMaximalWristApp(benchmark::State& state) {
  const MaximalWristApp app;
  ShownWindow shown;
  auto* clear = shown.window.findChild<QPushButton*>(QStringLiteral("BtClear"));
  for (auto _ : state) {
    state.PauseTiming();
    clear->click();
    state.ResumeTiming();
    shown.Load(app.Path());
  }
  state.counters["lines"] = static_cast<double>(shown.window.session().report.LineCount());
}
BENCHMARK(BM_LoadMaximalWristApp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loads the wristapp again and again until the report holds a million lines: each load is timed
// against the first, then the view is scrolled a page at a time through the whole report.
void BM_GrowReportToAMillionLines(benchmark::State& state) {
  const MaximalWristApp app;
  for (auto _ : state) {
    ShownWindow shown;
    std::vector<double> loads;
    while (shown.window.session().report.LineCount() < 1000000) {
      const auto start = std::chrono::steady_clock::now();
      shown.Load(app.Path());
      loads.push_back(MillisecondsSince(start));
    }
    // A page down from 2,000 places spread evenly over the report.
    QScrollBar* vertical = shown.memo->verticalScrollBar();
    std::vector<double> pages;
    for (int place = 0; place < 2000; ++place) {
      vertical->setValue(
          static_cast<int>(static_cast<long long>(vertical->maximum()) * place / 2000));
      shown.memo->viewport()->repaint();
      const auto start = std::chrono::steady_clock::now();
      vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
      shown.memo->viewport()->repaint();
      pages.push_back(MillisecondsSince(start));
    }
    std::sort(pages.begin(), pages.end());
    std::vector<double> later(loads.begin() + 1, loads.end());
    std::sort(later.begin(), later.end());
    state.counters["lines"] = static_cast<double>(shown.window.session().report.LineCount());
    state.counters["loads"] = static_cast<double>(loads.size());
    state.counters["first_load_ms"] = loads.front();
    state.counters["later_load_median_ms"] = later[later.size() / 2];
    state.counters["later_load_worst_ms"] = later.back();
    state.counters["worst_ratio"] = later.back() / loads.front();
    state.counters["page_median_ms"] = pages[pages.size() / 2];
    state.counters["page_p99_ms"] = pages[pages.size() * 99 / 100];
    state.counters["page_worst_ms"] = pages.back();
  }
  state.counters["peak_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(BM_GrowReportToAMillionLines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// A report of a million listing-like lines, "Needle" once on the 990,000th, in a view as the
// window shows it.
struct MillionLineView {
  MillionLineView() {
    // Lines of the listing's shape and length: about 35 MB in all.
    char line[64];
    for (int i = 0; i < 1000000; ++i) {
      std::snprintf(line, sizeof line, "%06d CE D0 11 02 LD   A, [AppFlags]%s", i,
                    i == 990000 ? " Needle" : "");
      report.Append(line);
    }
    view.resize(849, 581);
    view.SetReport(&report);
    view.show();
    QApplication::processEvents();
    view.SetCaret(ReportView::Position{}, false);
    view.Find().OpenFind();
    text = view.findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
    status = view.findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
  }

  Report report;
  ReportView view;
  QLineEdit* text = nullptr;
  QLabel* status = nullptr;
};

std::vector<double>& Sorted(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  return values;
}

// Sorts `values` too.
double Median(std::vector<double>& values) {
  return Sorted(values)[values.size() / 2];
}

// Typing the last letter of a text that occurs once near the end of a million lines: the whole
// report is searched, the match selected and counted, and the view repainted.
void BM_FindOnceNearTheEndOfAMillionLines(benchmark::State& state) {
  MillionLineView shown;
  QTest::keyClicks(shown.text, QStringLiteral("Needl"));
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(shown.text, Qt::Key_E);
    shown.view.viewport()->repaint();
    times.push_back(MillisecondsSince(start));
    state.PauseTiming();
    if (shown.status->text() != QStringLiteral("1 of 1")) state.SkipWithError("not found");
    QTest::keyClick(shown.text, Qt::Key_Backspace);
    shown.view.SetCaret(ReportView::Position{}, false);
    state.ResumeTiming();
  }
  state.counters["median_ms"] = Median(times);
}
BENCHMARK(BM_FindOnceNearTheEndOfAMillionLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(25);

// F3 with a text found on every 1,000th line: from one match to the next, a thousand lines on,
// and the view repainted there; the wrap from the last to the first is among them.
void BM_FindNextAcrossAMillionLines(benchmark::State& state) {
  MillionLineView shown;
  QTest::keyClicks(shown.text, QStringLiteral("000 CE"));
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(shown.text, Qt::Key_F3);
    shown.view.viewport()->repaint();
    times.push_back(MillisecondsSince(start));
  }
  state.counters["median_ms"] = Median(times);
  state.counters["worst_ms"] = times.back();
}
BENCHMARK(BM_FindNextAcrossAMillionLines)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(2000);

// Ctrl+A then Ctrl+C at a million lines: the time, and the process's peak memory from just before
// the copy (run alone for the peak of the whole process: --benchmark_filter=Copy).
void BM_CopyAllOfAMillionLines(benchmark::State& state) {
  MillionLineView shown;
  shown.view.setFocus();
  const double before = StatusMiB("VmHWM:");
  for (auto _ : state) {
    QTest::keyClick(&shown.view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&shown.view, Qt::Key_C, Qt::ControlModifier);
  }
  state.counters["peak_before_MiB"] = before;
  state.counters["peak_MiB"] = StatusMiB("VmHWM:");
  state.counters["copied_MiB"] =
      static_cast<double>(QApplication::clipboard()
                              ->mimeData()
                              ->data(QStringLiteral("text/plain;charset=utf-8"))
                              .size()) /
      (1 << 20);
}
BENCHMARK(BM_CopyAllOfAMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Letting go of the mouse after selecting a million lines: the selection's text is not made.
void BM_EndMouseSelectionOfAMillionLines(benchmark::State& state) {
  MillionLineView shown;
  QWidget* viewport = shown.view.viewport();
  const QPoint top(10, 5);
  const QPoint bottom(10, viewport->height() - 5);
  for (auto _ : state) {
    state.PauseTiming();
    shown.view.SetCaret(ReportView::Position{}, false);
    QMouseEvent press(QEvent::MouseButtonPress, top, viewport->mapToGlobal(top), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    shown.view.SetCaret(ReportView::Position{999999, 0}, true);
    QMouseEvent release(QEvent::MouseButtonRelease, bottom, viewport->mapToGlobal(bottom),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    state.ResumeTiming();
    QApplication::sendEvent(viewport, &release);
  }
  state.counters["primary_selection"] = QApplication::clipboard()->supportsSelection() ? 1 : 0;
}
BENCHMARK(BM_EndMouseSelectionOfAMillionLines)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(20);

// "Save datas" of a report of a million lines (about 35 MB), as the window saves it once its
// dialog is accepted, beside `cp` of a file of the same size followed by `sync` of the copy: the
// two alternate, 11 times each, and the medians are compared. The save's extra memory is its peak
// resident memory above what the window held before it.
void BM_SaveAMillionLinesBesideCopyAndSync(benchmark::State& state) {
  const MaximalWristApp app;
  ShownWindow shown;
  while (shown.window.session().report.LineCount() < 1000000) shown.Load(app.Path());
  const QTemporaryDir target(QDir::currentPath() + QStringLiteral("/save-XXXXXX"));
  const QString saved = target.filePath(QStringLiteral("report.txt"));
  const std::string source = saved.toStdString();
  const std::string copyCommand =
      "cp '" + source + "' '" + source + ".copy' && sync '" + source + ".copy'";
  for (auto _ : state) {
    std::vector<double> saves;
    std::vector<double> copies;
    double extraMiB = 0;
    const auto save = [&] {
      const double before = StatusMiB("VmRSS:");
      ResetPeakMemory();
      const auto start = std::chrono::steady_clock::now();
      shown.window.SaveFile(saved);
      const double milliseconds = MillisecondsSince(start);
      extraMiB = std::max(extraMiB, StatusMiB("VmHWM:") - before);
      return milliseconds;
    };
    save();  // the first makes the file; its memory counts too
    for (int round = 0; round < 11; ++round) {
      saves.push_back(save());
      const auto start = std::chrono::steady_clock::now();
      if (std::system(copyCommand.c_str()) != 0) state.SkipWithError("cp or sync failed");
      copies.push_back(MillisecondsSince(start));
    }
    std::sort(saves.begin(), saves.end());
    std::sort(copies.begin(), copies.end());
    state.counters["lines"] = static_cast<double>(shown.window.session().report.LineCount());
    state.counters["file_MB"] = static_cast<double>(QFileInfo(saved).size()) / 1e6;
    state.counters["save_median_ms"] = saves[saves.size() / 2];
    state.counters["cp_sync_median_ms"] = copies[copies.size() / 2];
    state.counters["ratio"] = saves[saves.size() / 2] / copies[copies.size() / 2];
    state.counters["save_extra_MiB"] = extraMiB;
  }
}
BENCHMARK(BM_SaveAMillionLinesBesideCopyAndSync)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// labels.cfg with a label every `step` addresses more ("L0000", "L0008", ...), none for 0.
bool AddLabels(int step) {
  if (step == 0) return false;
  QFile labels(QStringLiteral("labels.cfg"));
  if (!labels.open(QIODevice::Append)) throw std::runtime_error("cannot write labels.cfg");
  for (int address = 0; address < 0x10000; address += step)
    labels.write(QStringLiteral("L%1=%1\r\n").arg(address, 4, 16, QLatin1Char('0')).toLatin1());
  return true;
}

// The window with 25 loads of the largest wristapp, some 1.1 million lines, its code reading
// 1234H about 10,000 times in all (every 160 bytes of each load); with `labelStep`, labels every
// so many addresses too.
struct TwentyFiveLoads {
  explicit TwentyFiveLoads(int labelStep = 0) : app(160), labelled(AddLabels(labelStep)) {
    for (int load = 0; load < 25; ++load) shown.Load(app.Path());
    memo = shown.memo;
    memo->setFocus();
    const Report& report = shown.window.session().report;
    for (std::size_t line = 0; line < report.LineCount(); ++line)
      if (report.Line(line).ends_with("LD   A, [1234H]")) {
        reading = line;
        break;
      }
  }
  std::size_t Lines() const { return shown.window.session().report.LineCount(); }

  MaximalWristApp app;
  bool labelled;
  ShownWindow shown;
  ReportView* memo = nullptr;
  std::size_t reading = 0;  // a line that reads 1234H
};

// Shift+F12 on "[1234H]": the references of an address named about 10,000 times at 1.1 million
// lines, from the key to the list painted; Escape closes it between runs.
void BM_ReferencesOfAnAddressUsed10000Times(benchmark::State& state) {
  TwentyFiveLoads shown;
  shown.memo->SetCaret(ReportView::Position{shown.reading, 30}, false);
  std::vector<double> times;
  QWidget* rows = nullptr;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(shown.memo, Qt::Key_F12, Qt::ShiftModifier);
    if (rows == nullptr) rows = shown.memo->findChild<QWidget*>(QStringLiteral("ReferencesRows"));
    rows->repaint();
    times.push_back(MillisecondsSince(start));
    state.PauseTiming();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    state.ResumeTiming();
  }
  auto* model = static_cast<QAbstractItemView*>(rows)->model();
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["references"] = model->rowCount();
  state.counters["median_ms"] = Median(times);
  state.counters["worst_ms"] = times.back();
}
BENCHMARK(BM_ReferencesOfAnAddressUsed10000Times)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(25);

// The times of a list over the report opened by Ctrl+Shift+`key`, from the key to its rows, the
// child `rowsName` of `memo`, painted, and then of each keystroke of `typed` into its filter with
// the rows painted again; Escape closes it between runs.
struct ListTimes {
  std::vector<double> opens;
  std::vector<double> keys;
  double rows = 0;  // when opened
};
ListTimes TimeListOpenedAndFiltered(benchmark::State& state, ReportView* memo, Qt::Key key,
                                    const QString& rowsName, const QString& typed) {
  ListTimes times;
  QWidget* rows = nullptr;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    QTest::keyClick(memo, key, Qt::ControlModifier | Qt::ShiftModifier);
    if (rows == nullptr) rows = memo->findChild<QWidget*>(rowsName);
    rows->repaint();
    times.opens.push_back(MillisecondsSince(start));
    times.rows = static_cast<QAbstractItemView*>(rows)->model()->rowCount();
    for (const QChar c : typed) {
      start = std::chrono::steady_clock::now();
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      rows->repaint();
      times.keys.push_back(MillisecondsSince(start));
    }
    state.PauseTiming();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    state.ResumeTiming();
  }
  return times;
}

// Ctrl+Shift+O at 1.1 million lines, from the key to the list painted, and then each keystroke
// of a filter with the list painted again; with the example's labels, and with a label every 8
// addresses besides (some 130,000 items in the outline).
void BM_OutlineOpenedAndFilteredPerKeystroke(benchmark::State& state) {
  TwentyFiveLoads shown(static_cast<int>(state.range(0)));
  ListTimes times = TimeListOpenedAndFiltered(state, shown.memo, Qt::Key_O,
                                              QStringLiteral("OutlineRows"), QStringLiteral("l1a"));
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["items"] = times.rows;
  state.counters["open_median_ms"] = Median(times.opens);
  state.counters["key_median_ms"] = Median(times.keys);
  state.counters["key_worst_ms"] = times.keys.back();
}
BENCHMARK(BM_OutlineOpenedAndFilteredPerKeystroke)
    ->Arg(0)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

// Ctrl+Shift+M at 1.1 million lines: the memory map of 25 loads made from the address space model,
// laid out and painted, from the key to the picture painted; Escape closes it between runs.
void BM_MemoryMapOpenedAtTwentyFiveLoads(benchmark::State& state) {
  TwentyFiveLoads shown;
  std::vector<double> times;
  QWidget* canvas = nullptr;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(shown.memo, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    canvas = shown.memo->findChild<QWidget*>(QStringLiteral("MemoryMapCanvas"));
    canvas->repaint();
    times.push_back(MillisecondsSince(start));
    state.PauseTiming();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["median_ms"] = Median(times);
  state.counters["worst_ms"] = Sorted(times).back();
}
BENCHMARK(BM_MemoryMapOpenedAtTwentyFiveLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(25);

// Ctrl+Shift+E at 1.1 million lines, from the key to the list painted: the findings of 25 loads
// of random code (BAD opcodes, unreached runs, jumps into instructions), and then each keystroke
// of a filter with the list painted again.
void BM_FindingsListOpenedAndFilteredPerKeystroke(benchmark::State& state) {
  TwentyFiveLoads shown;
  ListTimes times = TimeListOpenedAndFiltered(
      state, shown.memo, Qt::Key_E, QStringLiteral("FindingsRows"), QStringLiteral("bad"));
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["findings"] = times.rows;
  state.counters["open_median_ms"] = Median(times.opens);
  state.counters["key_median_ms"] = Median(times.keys);
  state.counters["key_worst_ms"] = Sorted(times.keys).back();
}
BENCHMARK(BM_FindingsListOpenedAndFilteredPerKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

// Find per keystroke at 1.1 million lines: a text of a digit, three more and "H" ("1234H", then
// "2345H" and so on, so that no text is typed twice) typed into the find bar a letter at a time
// and taken back with Backspace, each key timed from the key to the view painted; beside each
// typed key, the same text looked for in every line's bytes with std::string_view::find (the
// least a search can cost), the two alternating; medians of each.
void BM_FindPerKeystrokeAtTwentyFiveLoads(benchmark::State& state) {
  TwentyFiveLoads shown;
  const Report& report = shown.shown.window.session().report;
  QTest::keyClick(shown.memo, Qt::Key_F, Qt::ControlModifier);
  auto* text = shown.memo->findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  std::vector<double> typing;
  std::vector<double> erasing;
  std::vector<double> scans;
  bool typed = true;
  const auto key = [&](int code, std::vector<double>& times) {
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(text, static_cast<Qt::Key>(code));
    shown.memo->viewport()->repaint();
    times.push_back(MillisecondsSince(start));
  };
  const auto scan = [&](std::string_view needle) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t count = 0;
    for (std::size_t line = 0; line < report.LineCount(); ++line)
      count += report.Line(line).find(needle) != std::string_view::npos;
    scans.push_back(MillisecondsSince(start));
    benchmark::DoNotOptimize(count);
  };
  char first = '1';
  for (auto _ : state) {
    std::string needle;
    for (int i = 0; i < 4; ++i) needle += static_cast<char>(first + i);
    needle += 'H';
    ++first;
    for (std::size_t length = 1; length <= needle.size(); ++length) {
      key(needle[length - 1], typing);
      scan(std::string_view(needle).substr(0, length));
    }
    // Qt's key for a letter types it in lower case, which a search without case finds alike.
    typed = typed && text->text().compare(QString::fromStdString(needle), Qt::CaseInsensitive) == 0;
    for (std::size_t length = needle.size(); length > 0; --length) key(Qt::Key_Backspace, erasing);
  }
  if (!typed) state.SkipWithError("the text was not typed");
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["type_median_ms"] = Median(typing);
  state.counters["type_worst_ms"] = typing.back();
  state.counters["erase_median_ms"] = Median(erasing);
  state.counters["scan_median_ms"] = Median(scans);
}
BENCHMARK(BM_FindPerKeystrokeAtTwentyFiveLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// A screen reader's reading around the caret at 1.1 million lines: the line, the word and the
// character before and after a place near the report's end, through the accessible text
// interface, each call timed; the first call also counts where the lines start.
void BM_AccessibleTextAroundThePlaceAtTwentyFiveLoads(benchmark::State& state) {
  TwentyFiveLoads shown;
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(shown.memo)->textInterface();
  const int place = text->characterCount() - 100;
  std::vector<double> calls;
  int start = 0;
  int end = 0;
  for (auto _ : state) {
    for (const auto boundary :
         {QAccessible::LineBoundary, QAccessible::WordBoundary, QAccessible::CharBoundary}) {
      for (const bool before : {true, false}) {
        const auto begin = std::chrono::steady_clock::now();
        const QString got = before ? text->textBeforeOffset(place, boundary, &start, &end)
                                   : text->textAfterOffset(place, boundary, &start, &end);
        calls.push_back(MillisecondsSince(begin));
        benchmark::DoNotOptimize(got);
      }
    }
  }
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["first_call_ms"] = calls.front();
  state.counters["call_median_ms"] = Median(calls);
  state.counters["call_worst_ms"] = calls.back();
}
BENCHMARK(BM_AccessibleTextAroundThePlaceAtTwentyFiveLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// F5 of one load of the largest wristapp (about 44,000 lines) beside its first load in a window
// just cleared, the two alternating, 11 times each; the medians and their ratio. F5 compares the
// load with the one it replaces: with the argument 1, one code byte was rebuilt in between (an
// instruction's operand, so that the comparison has a change to find and list).
void BM_ReloadBesideFirstLoad(benchmark::State& state) {
  const MaximalWristApp app;
  ShownWindow shown;
  auto* clear = shown.window.findChild<QPushButton*>(QStringLiteral("BtClear"));
  const QString code = QFileInfo(app.Path()).dir().filePath(QStringLiteral("BENCH.COD"));
  for (auto _ : state) {
    std::vector<double> loads;
    std::vector<double> reloads;
    for (int round = 0; round < 11; ++round) {
      clear->click();
      auto start = std::chrono::steady_clock::now();
      shown.Load(app.Path());
      loads.push_back(MillisecondsSince(start));
      if (state.range(0) == 1) {
        // The last byte of the block: the operand of its last instruction, or an instruction of
        // its own.
        QFile file(code);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size() - 1)) break;
        const char value = static_cast<char>(round);
        file.write(&value, 1);
      }
      start = std::chrono::steady_clock::now();
      QTest::keyClick(shown.memo, Qt::Key_F5);
      shown.memo->viewport()->repaint();
      reloads.push_back(MillisecondsSince(start));
    }
    const double load = Median(loads);
    const double reload = Median(reloads);
    state.counters["lines"] = static_cast<double>(shown.window.session().report.LineCount());
    state.counters["load_median_ms"] = load;
    state.counters["reload_median_ms"] = reload;
    state.counters["ratio"] = reload / load;
  }
}
BENCHMARK(BM_ReloadBesideFirstLoad)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The caret stepping down over the listing and the dump lines of the last load at 1.1 million
// lines, the bytes of its instruction tinted in the dump and the status at the foot following it:
// each key timed from the key to the view painted; medians and the worst.
void BM_ByteTintFollowsTheCaretAtTwentyFiveLoads(benchmark::State& state) {
  TwentyFiveLoads shown;
  const Report& report = shown.shown.window.session().report;
  std::size_t listing = 0;
  for (std::size_t line = report.LineCount(); line-- > 0;)
    if (report.Line(line).ends_with("LD   A, [1234H]")) {
      listing = line;
      break;
    }
  std::vector<double> moves;
  bool told = true;
  for (auto _ : state) {
    shown.memo->SetCaret(ReportView::Position{listing - 200, 0}, false);
    for (int step = 0; step < 400; ++step) {
      const auto start = std::chrono::steady_clock::now();
      QTest::keyClick(shown.memo, Qt::Key_Down);
      shown.memo->viewport()->repaint();
      moves.push_back(MillisecondsSince(start));
    }
    shown.memo->SetCaret(ReportView::Position{listing, 0}, false);
    told = told && !shown.memo->StatusShown().isEmpty();
  }
  if (!told) state.SkipWithError("no status on a listing line");
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["move_median_ms"] = Median(moves);
  state.counters["move_worst_ms"] = moves.back();
}
BENCHMARK(BM_ByteTintFollowsTheCaretAtTwentyFiveLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A byte sequence found at 1.1 million lines: "CE D0 34 12", some 10,000 times, typed into the
// find bar in its Bytes mode; the last key (which finds all of them and goes to the first) timed
// from the key to the view painted.
void BM_FindBytesAtTwentyFiveLoads(benchmark::State& state) {
  TwentyFiveLoads shown;
  QTest::keyClick(shown.memo, Qt::Key_F, Qt::ControlModifier);
  auto* text = shown.memo->findChild<QLineEdit*>(QStringLiteral("ReportBarText"));
  auto* bytes = shown.memo->findChild<QCheckBox*>(QStringLiteral("ReportBarBytes"));
  auto* status = shown.memo->findChild<QLabel*>(QStringLiteral("ReportBarStatus"));
  bytes->setChecked(true);
  std::vector<double> finds;
  for (auto _ : state) {
    text->setText(QStringLiteral("CE D0 34 1"));
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(text, Qt::Key_2);
    shown.memo->viewport()->repaint();
    finds.push_back(MillisecondsSince(start));
    shown.memo->SetCaret(ReportView::Position{}, false);
  }
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["find_median_ms"] = Median(finds);
  state.SetLabel(status->text().toStdString());
}
BENCHMARK(BM_FindBytesAtTwentyFiveLoads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(11);

// What the references and the outline hold at 1.1 million lines: the map's own figures beside
// the process's resident memory, and what opening the references of 1234H and the outline adds.
// Run it alone for figures of its own: --benchmark_filter=MemoryOf.
void BM_MemoryOfReferencesAndOutline(benchmark::State& state) {
  TwentyFiveLoads shown;
  const ReportOutline& outline = shown.shown.window.map().Outline();
  for (auto _ : state) {
    const double before = StatusMiB("VmRSS:");
    shown.memo->SetCaret(ReportView::Position{shown.reading, 30}, false);
    QTest::keyClick(shown.memo, Qt::Key_F12, Qt::ShiftModifier);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(shown.memo, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    state.counters["rss_MiB"] = before;
    state.counters["lists_opened_MiB"] = StatusMiB("VmRSS:") - before;
  }
  state.counters["lines"] = static_cast<double>(shown.Lines());
  state.counters["outline_items"] = static_cast<double>(outline.Items().size());
  // The counts of every address, and the outline's items (16 bytes), names and lookups.
  state.counters["map_extra_MiB"] =
      (65536.0 * 4 + static_cast<double>(outline.Items().size()) * (16 + 4 + 4 + 2 * 12)) /
      (1 << 20);
}
BENCHMARK(BM_MemoryOfReferencesAndOutline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace quillon

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
