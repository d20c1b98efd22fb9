// SPDX-License-Identifier: MIT
// The window's load command from the accepted dialog to the report view up to date, with the
// window shown: the largest wristapp there can be (one COMMON block of 65,532 pseudo-random code
// bytes, dump and listing on, about 49,000 lines), and a report grown by repeated loads to a
// million lines; then the report view's find, find-next, copy and end of a mouse selection at a
// million lines. Run it on the offscreen platform: `cmake --build <dir> --target bench-window`.
#include <benchmark/benchmark.h>

#include <QApplication>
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

#include "app/Main.h"
#include "app/ReportView.h"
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
// window finds labels.cfg there.
class MaximalWristApp {
 public:
  MaximalWristApp() {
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

double Milliseconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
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
      loads.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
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
      pages.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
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
    view.OpenFind();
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
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    state.PauseTiming();
    if (shown.status->text() != QStringLiteral("1 of 1")) state.SkipWithError("not found");
    QTest::keyClick(shown.text, Qt::Key_Backspace);
    shown.view.SetCaret(ReportView::Position{}, false);
    state.ResumeTiming();
  }
  state.counters["median_ms"] = Sorted(times)[times.size() / 2];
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
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
  }
  state.counters["median_ms"] = Sorted(times)[times.size() / 2];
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
      const double milliseconds = Milliseconds(std::chrono::steady_clock::now() - start);
      extraMiB = std::max(extraMiB, StatusMiB("VmHWM:") - before);
      return milliseconds;
    };
    save();  // the first makes the file; its memory counts too
    for (int round = 0; round < 11; ++round) {
      saves.push_back(save());
      const auto start = std::chrono::steady_clock::now();
      if (std::system(copyCommand.c_str()) != 0) state.SkipWithError("cp or sync failed");
      copies.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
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
