#include "store/settings.h"

#include <cmath>

#include "store/require.h"
#include "util/text.h"

namespace tv {

Settings::Settings() : dbf_("sysvar") {
  dbf_.SetDbfFileName("sysvar.dbf");
  dbf_.DbfFields = FieldList();
  dbf_.CreateIndex = TCreateIndex::ciNotFound;
  dbf_.SetExclusive(true);
  dbf_.SetHideDeletedRecs(false);
  dbf_.TableLanguage = TTableLanguage::tlOem;
}

const std::vector<std::string>& Settings::FieldList() {
  static const std::vector<std::string> fields = {
      "show_clock,C,1,0", "show_id,C,1,0",     "show_recs,C,1,0",   "font_used,C,20,0", "font_size,N,2,0",
      "auto_html,C,1,0",  "tree_color,C,20,0", "text_color,C,20,0", "sr_color,C,20,0",  "frm_width,N,4,0",
      "frm_height,N,4,0", "confirmson,C,1,0",  "apptitle,C,50,0",   "ttop_name,C,50,0", "qfindtime,N,2,0",
      "word_rap,C,1,0",   "del_confir,C,1,0",  "dbf_maint,D,10,0",  "dbf_sched,N,2,0",  "sp_width,N,4,0",
      "treehints,C,1,0",  "maxsearch,N,2,0",   "d_folders,C,1,0",   "bckup_hold,N,2,0", "drg_expand,C,1,0",
      "bsort,C,1,0",
  };
  return fields;
}

int Settings::FirstRunSize(int screen) {
  return static_cast<int>(std::lround(screen * 90.0 / 100.0));
}

bool Settings::HasCompleteRecord() {
  if (dbf_.RecCount() == 0) return false;
  dbf_.GoTop();
  // Every character field gets a value at first run and keeps one; a record
  // whose character fields are all blank holds at most the window size.
  for (const std::string& spec : FieldList()) {
    const std::size_t comma = spec.find(',');
    if (spec.compare(comma, 3, ",C,") != 0) continue;
    if (!RTrim(dbf_.FieldGet(spec.substr(0, comma))).empty()) return true;
  }
  return false;
}

bool Settings::WriteFirstRunRecord(int screen_width, int screen_height, const std::string& today) {
  if (HasCompleteRecord()) return false;
  if (dbf_.RecCount() == 0) Require(dbf_.AppendBlank());
  dbf_.ReplaceStr("show_clock", "N");
  dbf_.ReplaceStr("show_id", "N");
  dbf_.ReplaceStr("show_recs", "N");
  dbf_.ReplaceStr("font_used", "Courier New");
  dbf_.ReplaceInt("font_size", 8);
  dbf_.ReplaceStr("auto_html", "Y");
  dbf_.ReplaceStr("tree_color", "clwhite");
  dbf_.ReplaceStr("text_color", "clwhite");
  dbf_.ReplaceStr("sr_color", "clwhite");
  dbf_.ReplaceStr("confirmson", "Y");
  dbf_.ReplaceStr("apptitle", "Change this under Preferences");
  dbf_.ReplaceInt("qfindtime", 5);
  dbf_.ReplaceInt("dbf_sched", 7);
  dbf_.ReplaceInt("maxsearch", 3);
  dbf_.ReplaceStr("ttop_name", "My-Data");
  dbf_.ReplaceStr("word_rap", "Y");
  dbf_.ReplaceStr("del_confir", "Y");
  dbf_.ReplaceInt("sp_width", 250);
  dbf_.ReplaceStr("treehints", "N");
  dbf_.ReplaceInt("frm_height", FirstRunSize(screen_height));
  dbf_.ReplaceInt("frm_width", FirstRunSize(screen_width));
  dbf_.ReplaceDate("dbf_maint", today);
  dbf_.ReplaceStr("d_folders", "Y");
  dbf_.ReplaceInt("bckup_hold", 30);
  dbf_.ReplaceStr("drg_expand", "Y");
  dbf_.ReplaceStr("bsort", "N");
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
  return true;
}

void Settings::RepairTitle() {
  if (Text("apptitle").empty()) WriteText("apptitle", "My APP - Change this under preferences");
}

void Settings::RepairTreeTopName() {
  if (Text("ttop_name").empty()) WriteText("ttop_name", "Tree Name");
}

std::string Settings::Text(const std::string& field) {
  return RTrim(dbf_.FieldGet(field));
}

std::string Settings::Flag(const std::string& field) {
  return dbf_.FieldGet(field);
}

int Settings::Int(const std::string& field) {
  return dbf_.FieldGetInt(field);
}

void Settings::WriteText(const std::string& field, const std::string& value) {
  dbf_.ReplaceStr(field, value);
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
}

void Settings::WriteInt(const std::string& field, int value) {
  dbf_.ReplaceInt(field, value);
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
}

void Settings::StoreSwitch(const std::string& field, const std::string& value) {
  Require(dbf_.RLock());
  dbf_.ReplaceStr(field, value);
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
  Require(dbf_.UnLock());
}

}  // namespace tv
