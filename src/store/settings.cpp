/*
 * Keeps the single record of the settings table: opens it with a fixed field list, writes
 * first-run defaults only when no character field holds a value, repairs two empty names at start,
 * and reads or writes one field at a time. Each write commits the record and flushes the table at
 * once, and a failed table command throws DatasetError through Require. Reads and writes act on
 * the record the component is on; HasCompleteRecord moves it to the first one when the table has
 * any.
 */
#include "store/settings.h"

#include <cmath>

#include "store/fields.h"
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
  // Each entry is name, type, width and decimals; HasCompleteRecord relies on the type letter
  // sitting right after the first comma.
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
  // A screen 1366 wide gives 1229.4, rounded to 1229; a screen 1080 high gives 972.
  return static_cast<int>(std::lround(screen * 90.0 / 100.0));
}

bool Settings::HasCompleteRecord() {
  // An empty table has nothing to test, so WriteFirstRunRecord appends a record.
  if (dbf_.RecCount() == 0) return false;
  dbf_.GoTop();
  // Every character field gets a value at first run and keeps one; a record
  // whose character fields are all blank holds at most the window size.
  for (const std::string& spec : FieldList()) {
    const std::size_t comma = spec.find(',');
    if (spec.compare(comma, 3, ",C,") != 0) continue;
    // Blank means nothing left after RTrim; the first character field with text ends the scan.
    if (!RTrim(dbf_.FieldGet(spec.substr(0, comma))).empty()) return true;
  }
  return false;
}

bool Settings::WriteFirstRunRecord(int screen_width, int screen_height, const std::string& today) {
  // A record that already holds settings is left as it is, so the defaults never replace values
  // already written.
  if (HasCompleteRecord()) return false;
  // A record whose character fields are all blank is reused rather than joined by a second record.
  if (dbf_.RecCount() == 0) Require(dbf_.AppendBlank());
  dbf_.ReplaceStr(setting_field::kShowClock, "N");
  dbf_.ReplaceStr(setting_field::kShowId, "N");
  dbf_.ReplaceStr(setting_field::kShowRecs, "N");
  dbf_.ReplaceStr(setting_field::kFontUsed, "Courier New");
  dbf_.ReplaceInt(setting_field::kFontSize, 8);
  dbf_.ReplaceStr(setting_field::kAutoHtml, "Y");
  dbf_.ReplaceStr(setting_field::kTreeColor, "clwhite");
  dbf_.ReplaceStr(setting_field::kTextColor, "clwhite");
  dbf_.ReplaceStr(setting_field::kSrColor, "clwhite");
  dbf_.ReplaceStr(setting_field::kConfirmsOn, "Y");
  dbf_.ReplaceStr(setting_field::kAppTitle, "Change this under Preferences");
  dbf_.ReplaceInt(setting_field::kQfindTime, 5);
  dbf_.ReplaceInt(setting_field::kDbfSched, 7);
  dbf_.ReplaceInt(setting_field::kMaxSearch, 3);
  dbf_.ReplaceStr(setting_field::kTtopName, "My-Data");
  dbf_.ReplaceStr(setting_field::kWordRap, "Y");
  dbf_.ReplaceStr(setting_field::kDelConfir, "Y");
  dbf_.ReplaceInt(setting_field::kSpWidth, 250);
  dbf_.ReplaceStr(setting_field::kTreeHints, "N");
  dbf_.ReplaceInt(setting_field::kFrmHeight, FirstRunSize(screen_height));
  dbf_.ReplaceInt(setting_field::kFrmWidth, FirstRunSize(screen_width));
  dbf_.ReplaceDate(setting_field::kDbfMaint, today);
  dbf_.ReplaceStr(setting_field::kDFolders, "Y");
  dbf_.ReplaceInt(setting_field::kBckupHold, 30);
  dbf_.ReplaceStr(setting_field::kDrgExpand, "Y");
  dbf_.ReplaceStr(setting_field::kBsort, "N");
  // ReplaceRec commits the values set above and FlushDbf writes the table out; if either fails, an
  // exception is thrown before true is returned.
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
  return true;
}

void Settings::RepairTitle() {
  if (Text(setting_field::kAppTitle).empty())
    WriteText(setting_field::kAppTitle, "My APP - Change this under preferences");
}

void Settings::RepairTreeTopName() {
  if (Text(setting_field::kTtopName).empty()) WriteText(setting_field::kTtopName, "Tree Name");
}

std::string Settings::Text(const std::string& field) {
  return RTrim(dbf_.FieldGet(field));
}

std::string Settings::Flag(const std::string& field) {
  // Not trimmed, unlike Text.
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
  // The record lock is held from before the write until after the flush.
  Require(dbf_.RLock());
  dbf_.ReplaceStr(field, value);
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
  Require(dbf_.UnLock());
}

}  // namespace tv
