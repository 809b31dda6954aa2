// What the table component has to tell the user while it opens a table.
//
// Index builds: while the component builds an index, a progress window
// (TTzProgress100) titled "Indexing <path>..." is up. The component reports
// each tag's progress as 0..100; every point is one step of the window, so
// each tag runs 100 steps, and every step lets pending window messages run.
// The window closes when the build ends, also when it fails.
//
// Notices ("Could not create ...", corrected field definitions, refused
// dates, failed locks) are message boxes; the work goes on after them.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tv {

class Dialogs;
class TTzDbf;
class TTzProgress100;

class IndexProgress {
 public:
  // `parent` (may be null) keeps the progress window above the main window.
  IndexProgress(Dialogs& dialogs, QWidget* parent);
  // Detaches from every table attached: they must outlive this object.
  ~IndexProgress();
  IndexProgress(const IndexProgress&) = delete;
  IndexProgress& operator=(const IndexProgress&) = delete;

  // Routes the table's build progress and notices here.
  void Attach(TTzDbf& table);
  // Opens the table when it is not open. A build that fails makes the open
  // throw; its progress window is closed all the same.
  void Open(TTzDbf& table);

  // Steps taken by the progress window of the current or the last build.
  int Steps() const { return steps_; }

 private:
  void Advance(const std::string& title, int percent);
  void Finish();

  Dialogs& dialogs_;
  QWidget* parent_;
  std::vector<TTzDbf*> attached_;
  std::unique_ptr<TTzProgress100> window_;
  int tag_steps_ = 0;  // of the tag being built, 0..100
  int steps_ = 0;
};

}  // namespace tv
