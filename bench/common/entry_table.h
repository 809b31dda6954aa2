// What the benchmarks over an entry table share: the table configured as the
// program opens it, and seconds between two clock readings.
#pragma once

#include <chrono>
#include <filesystem>

#include "component/tzdbf.h"

namespace tvbench {

using Clock = std::chrono::steady_clock;

inline void ConfigureEntryTable(tv::TTzDbf& t, const std::filesystem::path& dir) {
  t.SetDbfFileName((dir / "tips.dbf").string());
  t.DbfFields = {"parentid,N,10,0", "nodeid,N,10,0",   "keywords,C,60,0", "is_tip,L,1,0", "is_folder,L,1,0",
                 "is_html,L,1,0",   "favourite,C,1,0", "ctime,C,25,0",    "info,M,10,0",  "faccess,D,8,0"};
  t.IndexList = {"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "", "LIST,F,F,keywords", ""};
  t.CreateIndex = tv::TCreateIndex::ciNotFound;
  t.SetExclusive(true);
  t.SetHideDeletedRecs(true);
  t.AutoFixRecCount = true;
  t.TableLanguage = tv::TTableLanguage::tlOem;
  t.ShowProgress = false;
}

inline double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace tvbench
