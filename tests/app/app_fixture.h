// Shared helpers of the window tests: scripted dialogs, entries written into
// a program directory before the window starts, a started window, tree
// lookups and a settings field read from the bytes on disk.
#pragma once

#include <QFile>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/webview.h"
#include "store/entrytable.h"
#include "tree/entrydisplay.h"
#include "ui/mainform.h"

namespace tvtest {

class ScriptedDialogs : public tv::Dialogs {
 public:
  std::deque<Answer> answers;
  QStringList messages;           // every text shown, in order
  std::function<void()> on_show;  // runs as each box shows
  void ShowMessage(const QString& text) override {
    messages << text;
    if (on_show) on_show();
  }
  Answer MessageDlg(const QString&, const QString& text, Kind, unsigned) override {
    messages << text;
    if (on_show) on_show();
    if (answers.empty()) return Answer::Ignore;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Input boxes: each answer in turn (none: Cancel); what each box showed.
  struct Asked {
    QString title, prompt, initial;
  };
  std::deque<std::optional<QString>> inputs;
  std::vector<Asked> asked;
  bool InputQuery(const QString& title, const QString& prompt, QString& value) override {
    asked.push_back({title, prompt, value});
    if (on_show) on_show();
    if (inputs.empty()) return false;
    const std::optional<QString> next = inputs.front();
    inputs.pop_front();
    if (next) value = *next;
    return next.has_value();
  }
};

struct Entry {
  long nodeid;
  long parentid;
  std::string name;
  bool folder;
  std::string info;
  std::string favourite = "N";
  std::string ctime = "12/09/26 - 04:15:46 pm";
};

inline Entry Folder(long id, long pid, std::string name) {
  return {id, pid, std::move(name), true, "", " "};
}
inline Entry Tip(long id, long pid, std::string name, std::string info) {
  return {id, pid, std::move(name), false, std::move(info)};
}

// Appends the entries to tips.dbf in `dir` (created when missing).
inline void WriteEntries(const QString& dir, const std::vector<Entry>& entries) {
  tv::EntryTable table;
  table.Dbf().SetDbfFileName((dir + QStringLiteral("/tips.dbf")).toStdString());
  table.Dbf().Open();
  for (const Entry& e : entries) {
    QVERIFY(table.Dbf().AppendBlank());
    table.Dbf().ReplaceInt("nodeid", static_cast<int>(e.nodeid));
    table.Dbf().ReplaceInt("parentid", static_cast<int>(e.parentid));
    table.Dbf().ReplaceStr("keywords", e.name);
    table.Dbf().ReplaceBool("is_folder", e.folder);
    table.Dbf().ReplaceBool("is_tip", !e.folder);
    table.Dbf().ReplaceStr("favourite", e.favourite);
    table.Dbf().ReplaceStr("ctime", e.ctime);
    if (!e.folder) table.Dbf().ReplaceStr("info", e.info);
    QVERIFY(table.Dbf().ReplaceRec());
  }
  QVERIFY(table.Dbf().FlushDbf());
  table.Dbf().Close();
}

inline QWidget* PlainView(QWidget* parent) {
  return new QWidget(parent);
}

// A main window through its start-up sequence.
struct Started {
  ScriptedDialogs dialogs;
  std::unique_ptr<tv::Tmainform> w;
  explicit Started(const QString& dir, tv::WebViewFactory view = PlainView) {
    w = std::make_unique<tv::Tmainform>(dir, dialogs, std::move(view));
    w->resize(900, 600);
    w->show();
    w->StartUp().FormActivate();
  }
  tv::Tmainform* operator->() { return w.get(); }
  tv::Tmainform& operator*() { return *w; }
};

inline QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  return nullptr;
}

// A toolbar button by its name.
// A named child the test cannot go on without.
template <typename T>
T* Child(QWidget* w, const char* name) {
  T* child = w->findChild<T*>(QLatin1String(name));
  if (!child) qFatal("no %s", name);
  return child;
}

inline QToolButton* Button(tv::Tmainform& w, const char* name) {
  return w.findChild<QToolButton*>(QLatin1String(name));
}

// Selects a node and shows it as a click in the tree does.
inline void Click(tv::Tmainform& w, QTreeWidgetItem* node) {
  w.tv()->setFocus();
  w.tv()->setCurrentItem(node);
  w.EntryView().tvClick(tv::Sender::DataTree);
}

// A character field of the first record of a table, read from the file's
// bytes (the window holds the table open for exclusive use).
inline std::string StoredField(const QString& dbf, const char* field) {
  QFile f(dbf);
  if (!f.open(QIODevice::ReadOnly)) return "<no file>";
  const QByteArray b = f.readAll();
  if (b.size() < 32) return "<short>";
  const int header = static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8;
  int offset = 1;  // the deletion flag
  for (int d = 32; d + 32 <= b.size() && b[d] != '\r'; d += 32) {
    const QByteArray name = b.mid(d, 11).split('\0').first();
    const int len = static_cast<unsigned char>(b[d + 16]);
    if (name.compare(field, Qt::CaseInsensitive) == 0) return b.mid(header + offset, len).toStdString();
    offset += len;
  }
  return "<no field>";
}

}  // namespace tvtest
