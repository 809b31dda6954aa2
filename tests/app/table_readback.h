// What a window test reads back once the window has closed the tables: every
// record of tips.dbf, and whether tvdbf finds the index sound. Tests that
// include this link tvtestkit.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "common/tool_run.h"
#include "store/entrytable.h"

namespace tvtest {

inline std::vector<tv::EntryRecord> ReadBack(const QString& dir) {
  tv::EntryTable table;
  table.Dbf().SetDbfFileName((dir + QStringLiteral("/tips.dbf")).toStdString());
  table.Dbf().Open();
  std::vector<tv::EntryRecord> out;
  for (table.Dbf().GoTop(); !table.Dbf().Eof();) {
    out.push_back(table.Current(true));
    if (!table.Dbf().Skip(1)) break;
  }
  table.Dbf().Close();
  return out;
}

inline bool IndexSound(const QString& dir) {
  const auto run = tv::testkit::RunTvdbf(
      "check " + tv::testkit::Quoted((dir + QStringLiteral("/tips.dbf")).toStdString()));
  if (run.status != 0) qWarning("%s", run.out.c_str());
  return run.status == 0;
}

}  // namespace tvtest
