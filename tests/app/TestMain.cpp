// SPDX-License-Identifier: MIT
// The window tests' entry point: a QApplication for every test, made only when tests run, so that
// listing them needs no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class ApplicationEnvironment : public testing::Environment {
 public:
  ApplicationEnvironment(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { application_.reset(); }

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new ApplicationEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}
