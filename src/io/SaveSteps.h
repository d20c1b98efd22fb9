// SPDX-License-Identifier: MIT
#pragma once

// What the output streams and the save routine of each system share. Inside src/io only: each
// system's own calls are in OutputPosix.cpp and OutputWindows.cpp.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

#include "io/Output.h"

namespace quillon::save {

// The few calls on file descriptors that every stream needs. Each returns false (or -1) with
// errno set on failure.
long WriteSome(int descriptor, const char* bytes, std::size_t count);
bool SyncToDisk(int descriptor);
bool CloseDescriptor(int descriptor);

// The file that `path` names once every symbolic link on its last part is followed, whether that
// file exists or not; none for a loop of links.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path);

// A name beside `target` that nobody can guess.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// Writes everything `content` produces into `descriptor`, flushed to the disk when `sync`; then
// closes it. Returns whether all of it succeeded.
bool WriteAndClose(int descriptor, bool sync, const std::function<void(OutputStream&)>& content);

}  // namespace quillon::save
