/*
 * Connects a table's index-build callbacks to a progress window. The first progress report of a
 * build creates the window, and each percent point advances it one step. The end of the build, or
 * any exit from Open, destroys the window. Notices go straight to a message box.
 */
#include "ui/indexprogress.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>

#include "component/tzdbf.h"
#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "platform/notice.h"

namespace tv {

IndexProgress::IndexProgress(Dialogs& dialogs, QWidget* parent) : dialogs_(dialogs), parent_(parent) {}

IndexProgress::~IndexProgress() {
  for (TTzDbf* table : attached_) {
    // Clearing the callbacks stops the tables from calling into this object after it is destroyed.
    table->OnIndexProgress = nullptr;
    table->OnAfterMakeIndex = nullptr;
    table->OnNotice = nullptr;
  }
}

void IndexProgress::Attach(TTzDbf& table) {
  table.OnIndexProgress = [this](const std::string& title, int percent) { Advance(title, percent); };
  table.OnAfterMakeIndex = [this](const std::string&) { Finish(); };
  table.OnNotice = [this](const std::string& text) { dialogs_.ShowMessage(FromAnsi(text)); };
  attached_.push_back(&table);
}

void IndexProgress::Open(TTzDbf& table) {
  // A failed build never reaches OnAfterMakeIndex.
  struct CloseWindow {
    IndexProgress& progress;
    ~CloseWindow() { progress.Finish(); }
  } close_window{*this};
  table.Open();
}

void IndexProgress::Advance(const std::string& title, int percent) {
  if (!window_) {
    // The title holds the index path, in the file system's encoding.
    window_ = std::make_unique<TTzProgress100>(QFile::decodeName(QByteArray::fromStdString(title)), parent_);
    tag_steps_ = 0;
    steps_ = 0;
  }
  percent = std::clamp(percent, 0, 100);
  // A percent below the steps already taken marks the next tag. For example, after 100 a report of
  // 3 resets the count to 0 and steps 3 more, so steps_ reaches 103.
  if (percent < tag_steps_) tag_steps_ = 0;  // the next tag starts
  for (; tag_steps_ < percent; ++tag_steps_, ++steps_) window_->Step();
}

void IndexProgress::Finish() {
  window_.reset();
}

}  // namespace tv
