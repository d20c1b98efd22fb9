// SPDX-License-Identifier: MIT
// One start up to the first painted window, for bench/startup.sh: prints the wall clock at the
// end of the window's first paint, in nanoseconds since the epoch, and ends at once. Built twice:
// as the window itself (TFrmMain, which reads labels.cfg from the working directory), and as the
// bare form from the same layout with nothing behind it.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#if QUILLON_STARTUP_WINDOW
#include "app/window/Main.h"
#else
#include "ui_Main.h"
#endif

namespace {

// Ends the program once the watched window's first paint is done.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint) {
      // Posted: it runs after the paint has been drawn and flushed.
      QTimer::singleShot(0, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
      });
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
#if QUILLON_STARTUP_WINDOW
  quillon::TFrmMain window;
#else
  QWidget window;
  Ui::TFrmMain form;
  form.setupUi(&window);
#endif
  const FirstPaint watch(&window);
  window.show();
  return application.exec();
}
