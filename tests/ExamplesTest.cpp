// The bundled examples under examples/ are made by quillon-make-examples from its readable
// source. The committed files must be exactly what it writes, so that source and data never drift
// apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace quillon {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The regular files below dir, as paths relative to it with "/" separators.
std::set<std::string> FilesBelow(const fs::path& dir) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files.insert(entry.path().lexically_relative(dir).generic_string());
  return files;
}

// A fresh directory in the system's temporary directory, removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::random_device random;
    do {
      path_ = fs::temp_directory_path() / ("quillon-examples-" + std::to_string(random()));
    } while (!fs::create_directory(path_));
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(ExamplesTest, GeneratorWritesExactlyTheCommittedFiles) {
  TemporaryDirectory out;
  const std::string command =
      std::string("\"") + QUILLON_MAKE_EXAMPLES_EXE + "\" \"" + out.path().string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const fs::path examples = fs::path(QUILLON_SOURCE_DIR) / "examples";
  std::set<std::string> committed;
  for (const std::string dir : {"wristapp", "task"})
    for (const std::string& file : FilesBelow(examples / dir)) committed.insert(dir + "/" + file);
  if (fs::exists(examples / "labels.cfg")) committed.insert("labels.cfg");

  const std::set<std::string> generated = FilesBelow(out.path());
  EXPECT_TRUE(generated.count("labels.cfg") == 1 && generated.count("wristapp/WATCH.app") == 1 &&
              generated.count("task/TICK.tsk") == 1);
  EXPECT_EQ(generated, committed);
  for (const std::string& file : generated)
    EXPECT_TRUE(ReadAll(out.path() / file) == ReadAll(examples / file))
        << "examples/" << file << " differs from what quillon-make-examples writes";
}

}  // namespace
}  // namespace quillon
