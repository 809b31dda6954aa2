// Writes the tree cache file on a thread of its own, so that the window is
// ready while a large tree goes to disk. One write at a time, in the order
// they were asked for; whoever reads or writes the file on the window's
// thread waits for the write under way first (Wait). A write that fails is
// told by Failed, on the window's thread.
#pragma once

#include <QObject>
#include <QString>
#include <thread>

#include "tree/nodetree.h"

namespace tv {

class CacheWriter : public QObject {
  Q_OBJECT

 public:
  CacheWriter(QString file, QString app_path);
  // Waits for the write under way.
  ~CacheWriter() override;
  CacheWriter(const CacheWriter&) = delete;
  CacheWriter& operator=(const CacheWriter&) = delete;

  // Starts writing `tree` once the write under way is over.
  void Start(NodeTree tree);
  // Returns once no write is under way: the last one asked for is on disk
  // (or has failed).
  void Wait();

 Q_SIGNALS:
  // A write failed; `problem` is the error's text ("Cannot write ...").
  void Failed(const QString& problem);

 private:
  QString file_;
  QString app_path_;
  std::thread worker_;
};

}  // namespace tv
