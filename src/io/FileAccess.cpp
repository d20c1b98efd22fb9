// SPDX-License-Identifier: MIT
#include "io/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "io/Error.h"
#include "io/NativePath.h"

namespace quillon {

namespace {

namespace fs = std::filesystem;

// Turns path lookups and opens into FileKind values, readable files and Errors with short
// messages. Open hands the path to OpenNative; on a null result it reports either the refusal
// noted in OpenedFile or the text that OpenFailure picks for errno. A stream that did open belongs
// to a NativeInputFile, which closes it. The companion functions work on whichever FileSystem they
// are given and check the name for a NUL byte first.
std::string OpenFailure(const std::string& path, int error) {
  switch (error) {
    case ENOENT: {
      std::error_code ec;
      const fs::path parent = NativePath(path).parent_path();
      // ENOENT covers a missing folder as well as a missing file. For "a/b.txt" without a folder
      // "a" the parent "a" is no directory, so the name is invalid; a bare "b.txt" has an empty
      // parent and is simply not found.
      if (!parent.empty() && !fs::is_directory(parent, ec)) return "Invalid filename";
      return "File not found";
    }
    case ENOTDIR:
    case EINVAL:
      return "Invalid filename";
    case EACCES:
    case EPERM: {
      // Windows refuses to open a directory as a file.
      std::error_code ec;
      return fs::is_directory(NativePath(path), ec) ? "Is a directory" : "Access denied";
    }
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EISDIR:
      return "Is a directory";
    default:
      return std::strerror(error);
  }
}

class NativeInputFile final : public InputFile {
 public:
  NativeInputFile(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  ~NativeInputFile() override { std::fclose(file_); }
  NativeInputFile(const NativeInputFile&) = delete;
  NativeInputFile& operator=(const NativeInputFile&) = delete;

  std::uint64_t Size() const override { return size_; }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const std::size_t got = std::fread(buffer, 1, count, file_);
    // A short count alone may just be the end of the file; only the stream's error flag makes it a
    // failure.
    if (got < count && std::ferror(file_)) {
      const int error = errno;
      throw Error(error == EISDIR ? "Is a directory" : std::strerror(error));
    }
    return got;
  }

 private:
  std::FILE* file_;
  std::uint64_t size_;
};

class NativeFiles final : public FileSystem {
 public:
  FileKind Kind(const std::string& path) const override {
    const std::optional<fs::path> native = SystemPath(path);
    if (!native) return FileKind::Missing;
    std::error_code ec;
    const fs::file_status status = fs::status(*native, ec);
    switch (status.type()) {
      case fs::file_type::regular:
        return FileKind::Regular;
      case fs::file_type::directory:
        return FileKind::Directory;
      case fs::file_type::not_found:
        return FileKind::Missing;
      // The error_code overload of status returns this type, rather than throwing, when a lookup
      // fails for a reason other than absence.
      case fs::file_type::none:
        return FileKind::Unreachable;
      default:
        return FileKind::Other;
    }
  }

  std::unique_ptr<InputFile> Open(const std::string& path, Opening how) const override {
    const bool regularOnly = how == Opening::RegularOnly;
    // Keeps a number left by an earlier call from being reported as this open's failure.
    errno = 0;
    OpenedFile opened;
    std::FILE* file = OpenNative(path, regularOnly, opened);
    if (file == nullptr && !opened.refused) throw Error(OpenFailure(path, errno));
    if (file == nullptr) throw Error(opened.directory ? "Is a directory" : "Not a regular file");
    // Owned before the checks below, so that their throws close the stream.
    std::unique_ptr<InputFile> input = std::make_unique<NativeInputFile>(file, opened.size);
    if (regularOnly && opened.directory) throw Error("Is a directory");
    if (regularOnly && !opened.regular) throw Error("Not a regular file");
    return input;
  }
};

}  // namespace

fs::path NativePath(const std::string& path) {
  std::optional<fs::path> native = SystemPath(path);
  if (!native) throw Error("Invalid filename");
  return std::move(*native);
}

const FileSystem& NativeFileSystem() {
  static const NativeFiles files;
  return files;
}

std::unique_ptr<InputFile> OpenCompanion(const FileSystem& files, const std::string& path) {
  // A C string ends at its first NUL, so "a\0b" would otherwise open "a".
  if (path.find('\0') != std::string::npos) throw Error("Invalid filename");
  return files.Open(path, Opening::RegularOnly);
}

bool CompanionExists(const FileSystem& files, const std::string& path) {
  return path.find('\0') == std::string::npos && files.Kind(path) == FileKind::Regular;
}

}  // namespace quillon
