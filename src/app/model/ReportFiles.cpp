// SPDX-License-Identifier: MIT
#include "app/model/ReportFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace quillon {

ReportFiles::ReportFiles(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ReportFiles::Check);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ReportFiles::Check);
}

ReportFiles::Stamp ReportFiles::StampOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return Stamp{};
  return Stamp{true, info.size(), info.lastModified(), info.metadataChangeTime(), {}};
}

QByteArray ReportFiles::DigestOf(const QString& path) {
  // Only a regular file is read: a FIFO would wait for a writer, a device never end.
  if (!QFileInfo(path).isFile()) return {};
  QFile file(path);
  QCryptographicHash digest(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file)) return {};
  return digest.result();
}

bool ReportFiles::Differs(const QString& path) {
  Stamp& kept = stamps_[path];
  Stamp now = StampOf(path);
  if (now.exists == kept.exists && now.size == kept.size && now.modified == kept.modified &&
      now.metadataChanged == kept.metadataChanged)
    return false;
  if (!now.exists || !kept.exists || now.size != kept.size) return true;
  // The times changed: the bytes tell whether the file did.
  now.digest = DigestOf(path);
  if (now.digest.isEmpty() || now.digest != kept.digest) return true;
  kept = now;
  return false;
}

void ReportFiles::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (stamps_.contains(absolute)) return;
  paths_ << absolute;
  Stamp stamp = StampOf(absolute);
  stamp.digest = DigestOf(absolute);
  stamps_.insert(absolute, stamp);
  // The directory too: a file replaced by another of its name is told there, and one that did
  // not exist can be watched only there.
  const QString directory = QFileInfo(absolute).absolutePath();
  if (!watcher_.directories().contains(directory)) watcher_.addPath(directory);
  if (stamp.exists) watcher_.addPath(absolute);
}

void ReportFiles::Clear() {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  paths_.clear();
  stamps_.clear();
  told_ = false;
}

QString ReportFiles::FirstChanged() {
  for (const QString& path : paths_)
    if (Differs(path)) return path;
  return QString();
}

void ReportFiles::Check() {
  // A file that was replaced or came back is no longer watched by its old entry.
  const QStringList watched = watcher_.files();
  for (const QString& path : paths_)
    if (!watched.contains(path) && QFileInfo::exists(path)) watcher_.addPath(path);
  if (told_) return;
  const QString changed = FirstChanged();
  if (changed.isEmpty()) return;
  told_ = true;
  emit Changed(changed);
}

}  // namespace quillon
