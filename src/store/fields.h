// The field names of the two tables, in one place: code reads and writes a
// field through these names, so a misspelt name is a compile error rather
// than an error at run time.
#pragma once

namespace tv {

// tips.dbf: one record per folder or tip.
namespace entry_field {
inline constexpr char kParentId[] = "parentid";
inline constexpr char kNodeId[] = "nodeid";
inline constexpr char kKeywords[] = "keywords";
inline constexpr char kIsTip[] = "is_tip";
inline constexpr char kIsFolder[] = "is_folder";
inline constexpr char kIsHtml[] = "is_html";
inline constexpr char kFavourite[] = "favourite";
inline constexpr char kCtime[] = "ctime";
inline constexpr char kInfo[] = "info";
inline constexpr char kFaccess[] = "faccess";
}  // namespace entry_field

// sysvar.dbf: one record of preferences.
namespace setting_field {
inline constexpr char kShowClock[] = "show_clock";
inline constexpr char kShowId[] = "show_id";
inline constexpr char kShowRecs[] = "show_recs";
inline constexpr char kFontUsed[] = "font_used";
inline constexpr char kFontSize[] = "font_size";
inline constexpr char kAutoHtml[] = "auto_html";
inline constexpr char kTreeColor[] = "tree_color";
inline constexpr char kTextColor[] = "text_color";
inline constexpr char kSrColor[] = "sr_color";
inline constexpr char kFrmWidth[] = "frm_width";
inline constexpr char kFrmHeight[] = "frm_height";
inline constexpr char kConfirmsOn[] = "confirmson";
inline constexpr char kAppTitle[] = "apptitle";
inline constexpr char kTtopName[] = "ttop_name";
inline constexpr char kQfindTime[] = "qfindtime";
inline constexpr char kWordRap[] = "word_rap";
inline constexpr char kDelConfir[] = "del_confir";
inline constexpr char kDbfMaint[] = "dbf_maint";
inline constexpr char kDbfSched[] = "dbf_sched";
inline constexpr char kSpWidth[] = "sp_width";
inline constexpr char kTreeHints[] = "treehints";
inline constexpr char kMaxSearch[] = "maxsearch";
inline constexpr char kDFolders[] = "d_folders";
inline constexpr char kBckupHold[] = "bckup_hold";
inline constexpr char kDrgExpand[] = "drg_expand";
inline constexpr char kBsort[] = "bsort";
}  // namespace setting_field

}  // namespace tv
