/*
 * Runs each tree cache write on a worker thread, joins the previous worker before starting the
 * next one and on destruction, and sends a failed write's exception text back through Failed.
 */
#include "tree/cachewriter.h"

#include <exception>

#include "tree/treecache.h"

namespace tv {

CacheWriter::CacheWriter(QString file, QString app_path)
    : file_(std::move(file)), app_path_(std::move(app_path)) {}

CacheWriter::~CacheWriter() {
  Wait();
}

void CacheWriter::Start(NodeTree tree) {
  // Joining first keeps writes one at a time and in order; assigning to a std::thread that is
  // still joinable would terminate the program.
  Wait();
  worker_ = std::thread([this, tree = std::move(tree), file = file_, app_path = app_path_] {
    QString problem;
    try {
      WriteTreeCache(tree, file, app_path);
    } catch (const std::exception& e) {
      problem = QString::fromStdString(e.what());
    }
    // Delivered on the window's thread; dropped if this object is gone by then.
    if (!problem.isEmpty())
      QMetaObject::invokeMethod(
          this, [this, problem] { Q_EMIT Failed(problem); }, Qt::QueuedConnection);
  });
}

void CacheWriter::Wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace tv
