// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The one place where Quillon meets the operating system's files. The analyses see files only
// through FileSystem, so tests and fuzzers can hand them files held in memory, and every failure
// to open or read a file becomes an Error with the message the user is shown.
namespace quillon {

// What a path names. Missing means that looking it up finds nothing ("no such file or directory",
// "not a directory"; a link to nothing is missing too); Unreachable that the lookup fails for
// another reason (a loop of links, a name too long, a folder that may not be searched), so that
// only opening it can tell why.
enum class FileKind { Missing, Unreachable, Regular, Directory, Other };

// A file opened for reading from its start.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The file's length in bytes when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Reads up to `count` bytes into `buffer`; returns how many were read, 0 at the end of the file.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
};

// How a file is opened for reading: as the user names it (a pipe or a device included: a
// descriptor or a label file given on the command line), or only when it is a regular file (a
// companion file, the label file looked for at start-up), decided on the opened file itself.
enum class Opening { AsNamed, RegularOnly };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual FileKind Kind(const std::string& path) const = 0;
  // Opens `path` for reading as it is given, or throws an Error: "File not found", "Invalid
  // filename" (a directory on the path is missing), "Access denied", "Too many open files",
  // "Is a directory", or the system's description of another failure. RegularOnly also refuses a
  // directory ("Is a directory") and anything else that is not a regular file ("Not a regular
  // file"), without waiting for a FIFO's writer or reading anything from it.
  virtual std::unique_ptr<InputFile> Open(const std::string& path, Opening how) const = 0;
};

// The files of the machine the program runs on.
const FileSystem& NativeFileSystem();

// Opens a file that a descriptor names. A name holding a NUL byte is refused ("Invalid filename")
// rather than opened shortened; a directory fails with "Is a directory" and anything else that is
// not a regular file (a FIFO, a device) with "Not a regular file", so that nothing can block or
// read without end.
std::unique_ptr<InputFile> OpenCompanion(const FileSystem& files, const std::string& path);

// Whether a settings file beside a descriptor is there to be read: a regular file. A directory, a
// FIFO or a device of that name counts as missing.
bool CompanionExists(const FileSystem& files, const std::string& path);

}  // namespace quillon
