/*
 * Copies one generated entry into the table component's current record, either filling a blank
 * record and replacing it or inserting a record that is appended as one of a batch. Each step that
 * reports failure becomes an exception carrying the engine's message.
 */
#include "entry_writer.h"

#include <stdexcept>

#include "component/tzdbf.h"
#include "engine.h"
#include "util/dates.h"

namespace tvbench {

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + tv::Eng().errors.TakeMessage());
}

namespace {

// Empty favourite, info and faccess are left unset rather than written as empty values.
void ReplaceFields(tv::TTzDbf& t, const Entry& e) {
  t.ReplaceInt("parentid", e.parentid);
  t.ReplaceInt("nodeid", e.nodeid);
  t.ReplaceStr("keywords", e.keywords);
  t.ReplaceBool("is_tip", e.is_tip);
  t.ReplaceBool("is_folder", e.is_folder);
  t.ReplaceBool("is_html", e.is_html);
  if (!e.favourite.empty()) t.ReplaceStr("favourite", e.favourite);
  t.ReplaceStr("ctime", e.ctime);
  if (!e.info.empty()) t.ReplaceStr("info", e.info);
  if (!e.faccess.empty()) t.ReplaceDate("faccess", tv::DateFromDToS(e.faccess));
}

}  // namespace

void WriteEntry(tv::TTzDbf& t, const Entry& e) {
  Require(t.AppendBlank(), "AppendBlank");
  ReplaceFields(t, e);
  Require(t.ReplaceRec(), "ReplaceRec");
}

void AppendEntry(tv::TTzDbf& t, const Entry& e) {
  t.Insert();
  ReplaceFields(t, e);
  Require(t.AppendRec(), "AppendRec");
}

}  // namespace tvbench
