// The settings table sysvar.dbf: one record of preferences. This class owns
// its table component, knows its field list, writes the first-run record and
// the start-up repairs, and derives the program-wide values.
#pragma once

#include <string>
#include <vector>

#include "component/tzdbf.h"

namespace tv {

class Settings {
 public:
  Settings();
  TTzDbf& Dbf() { return dbf_; }

  static const std::vector<std::string>& FieldList();

  // The first-run width or height: 90 % of the screen's, rounded.
  static int FirstRunSize(int screen);

  // Whether the first record holds settings: a character field that is not
  // blank (the window size alone is what an interrupted first start of an
  // earlier version left).
  bool HasCompleteRecord();

  // When the table holds no complete record: writes the first-run values
  // into its first record, appended when there is none (`today` is today's
  // date in the user's short date format), commits and flushes. True when it
  // wrote the record.
  bool WriteFirstRunRecord(int screen_width, int screen_height, const std::string& today);

  // Repairs made at every start: an empty apptitle becomes
  // "My APP - Change this under preferences", an empty ttop_name becomes
  // "Tree Name"; each is committed and flushed at once.
  void RepairTitle();
  void RepairTreeTopName();

  // RTrim of a text field.
  std::string Text(const std::string& field);
  // A one-character flag as stored.
  std::string Flag(const std::string& field);
  int Int(const std::string& field);

  // Writes a field and commits and flushes the record at once.
  void WriteText(const std::string& field, const std::string& value);
  void WriteInt(const std::string& field, int value);
  // A view switch: locks the record, writes the field, commits, flushes and
  // unlocks.
  void StoreSwitch(const std::string& field, const std::string& value);

 private:
  TTzDbf dbf_;
};

}  // namespace tv
