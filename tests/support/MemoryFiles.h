// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "io/Error.h"
#include "io/FileAccess.h"

namespace quillon::testing {

// Files held in memory, for tests that must not depend on the disk: regular files with their
// bytes, directories, special files (FIFOs, devices) and paths whose opening fails with a given
// message.
class MemoryFiles final : public FileSystem {
 public:
  void Add(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  void AddDirectory(const std::string& path) { directories_.insert(path); }
  void AddSpecial(const std::string& path) { specials_.insert(path); }
  void FailOpen(const std::string& path, std::string message) {
    files_[path];
    failures_[path] = std::move(message);
  }
  // The file reads as `readable` bytes although its size says otherwise: a file that shrank.
  void Truncate(const std::string& path, std::size_t readable) { readable_[path] = readable; }
  // Every read of a file opened from now on hands out at most `bytes` bytes, as a pipe may.
  void ReadAtMost(std::size_t bytes) { readStep_ = bytes; }
  int OpenFiles() const { return *open_; }

  FileKind Kind(const std::string& given) const override {
    const std::string path = InFolder(given);
    if (files_.count(path)) return FileKind::Regular;
    if (directories_.count(path)) return FileKind::Directory;
    if (specials_.count(path)) return FileKind::Other;
    return FileKind::Missing;
  }

  std::unique_ptr<InputFile> Open(const std::string& given, Opening how) const override {
    const std::string path = InFolder(given);
    if (const auto failure = failures_.find(path); failure != failures_.end()) {
      throw Error(failure->second);
    }
    if (directories_.count(path)) throw Error("Is a directory");
    if (specials_.count(path) && how == Opening::RegularOnly) throw Error("Not a regular file");
    const auto file = files_.find(path);
    if (file == files_.end()) throw Error("File not found");
    std::string readable = file->second;
    if (const auto cut = readable_.find(path); cut != readable_.end()) readable.resize(cut->second);
    return std::make_unique<Input>(std::move(readable), file->second.size(), readStep_, open_);
  }

 private:
  // The path as the files are added: "./A.par" is "A.par", and "./" the current folder "".
  static std::string InFolder(std::string path) {
    while (path.starts_with("./")) path.erase(0, 2);
    return path;
  }

  class Input final : public InputFile {
   public:
    Input(std::string bytes, std::uint64_t size, std::size_t step, std::shared_ptr<int> open)
        : bytes_(std::move(bytes)), size_(size), step_(step), open_(std::move(open)) {
      ++*open_;
    }
    ~Input() override { --*open_; }
    std::uint64_t Size() const override { return size_; }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
      const std::size_t n = std::min({count, step_, bytes_.size() - next_});
      std::memcpy(buffer, bytes_.data() + next_, n);
      next_ += n;
      return n;
    }

   private:
    std::string bytes_;
    std::uint64_t size_;
    std::size_t step_;
    std::size_t next_ = 0;
    std::shared_ptr<int> open_;
  };

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> specials_;
  std::map<std::string, std::string> failures_;
  std::map<std::string, std::size_t> readable_;
  std::size_t readStep_ = SIZE_MAX;
  std::shared_ptr<int> open_ = std::make_shared<int>(0);
};

}  // namespace quillon::testing
