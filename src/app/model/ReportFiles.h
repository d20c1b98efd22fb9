// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quillon {

// The files that the report was read from, watched on disk. Each is stamped (whether it is there,
// its size, its times of change and a digest of its bytes) when it is added, as its section opens;
// whenever the system tells of a change to one of them or to their directories (an editor or a
// build may replace a file rather than write it), the stamps are compared anew and Changed names
// the first file that is no longer as it was. A file whose times changed but whose bytes did not
// (touched, or rewritten the same) has not changed. Nothing is reported anew here: the window
// only says so.
class ReportFiles : public QObject {
  Q_OBJECT

 public:
  explicit ReportFiles(QObject* parent = nullptr);

  void Add(const QString& path);
  void Clear();
  // The first file that differs from its stamp, or the empty text.
  QString FirstChanged();
  // The files watched, in the order added.
  const QStringList& Paths() const { return paths_; }

 signals:
  // A watched file differs from its stamp; told once until the files are cleared.
  void Changed(const QString& path);

 private:
  struct Stamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime metadataChanged;
    QByteArray digest;  // of the bytes, once they were read
  };
  static Stamp StampOf(const QString& path);
  static QByteArray DigestOf(const QString& path);
  // Whether the file differs from its stamp; a stamp whose times alone differ takes the new ones.
  bool Differs(const QString& path);
  void Check();

  QFileSystemWatcher watcher_;
  QStringList paths_;  // in the order added
  QHash<QString, Stamp> stamps_;
  bool told_ = false;
};

}  // namespace quillon
