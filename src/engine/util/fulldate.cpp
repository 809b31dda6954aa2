/*
 * Spells a date text out as weekday, day, month and year in one of six languages picked by the
 * date style. FullDate splits and decodes the text with the date helpers, gets the weekday from
 * the Julian day number, and cuts the weekday and month names out of the chosen language's table
 * of fixed-width slots. The layout and its extras are chosen by style again at the end: English
 * ordinal suffixes, French "1er", German "den", or a Russian month in the genitive. The year is
 * printed as Split left its text, not from the decoded number.
 */
#include "util/fulldate.h"

#include "util/date_parts.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {

namespace {

// Weekday (Sunday first) and month names, one text per language of
// fixed-width slots, in the OEM code page.
struct Names {
  std::string_view weekdays;
  // Every name takes exactly this many characters, padded with blanks; Slot trims them off.
  int weekday_width;
  std::string_view months;
  int month_width;
};

// Each name is padded to the slot width, so "Wednesday" fills its nine characters exactly.
constexpr Names kEnglish{"Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ", 9,
                         "January  February March    April    May      June     July     August   "
                         "SeptemberOctober  November December ",
                         9};
constexpr Names kItalian{"Domenica Lunedi   Martedi  MercolediGiovedi  Venerdi  Sabato   ", 9,
                         "Gennaio  Febbraio Marzo    Aprile   Maggio   Giugno   Luglio   Agosto   "
                         "SettembreOttobre  Novembre Dicembre ",
                         9};
// The month text is broken after "D\x82" because a following 'c' is a hex digit and would
// otherwise become part of the escape.
constexpr Names kFrench{"DimancheLundi   Mardi   MercrediJeudi   VendrediSamedi  ", 8,
                        "Janvier  F\x82vrier  Mars     Avril    Mai      Juin     Juillet  Ao\x96t     "
                        "SeptembreOctobre  Novembre D\x82"
                        "cembre ",
                        9};
constexpr Names kGerman{"Sonntag   Montag    Dienstag  Mittwoch  DonnerstagFreitag   Samstag   ", 10,
                        "Januar   Februar  M\x84rz     April    Mai      Juni     Juli     August   "
                        "SeptemberOktober  November Dezember ",
                        9};
constexpr Names kSpanish{"Domingo  Lunes    Martes   MiercolesJueves   Viernes  Sabado   ", 9,
                         "Enero     Febrero   Marzo     Abril     Mayo      Junio     Julio     Agosto    "
                         "SeptiembreOctubre   Noviembre Diciembre ",
                         10};
// Code page 866.
constexpr Names kRussian{
    "\x82\xAE\xE1\xAA\xE0\xA5\xE1\xA5\xAD\xEC\xA5\x8F\xAE\xAD\xA5\xA4\xA5\xAB\xEC\xAD\xA8\xAA\x82\xE2\xAE\xE0"
    "\xAD\xA8\xAA    \x91\xE0\xA5\xA4\xA0      \x97\xA5\xE2\xA2\xA5\xE0\xA3    \x8F\xEF\xE2\xAD\xA8\xE6\xA0  "
    "  "
    "\x91\xE3\xA1\xA1\xAE\xE2\xA0    ",
    11,
    "\x9F\xAD\xA2\xA0\xE0\xEC  \x94\xA5\xA2\xE0\xA0\xAB\xEC \x8C\xA0\xE0\xE2    \x80\xAF\xE0\xA5\xAB\xEC  "
    "\x8C\xA0\xA9     \x88\xEE\xAD\xEC    \x88\xEE\xAB\xEC    \x80\xA2\xA3\xE3\xE1\xE2  \x91\xA5\xAD\xE2\xEF"
    "\xA1\xE0\xEC\x8E\xAA\xE2\xEF\xA1\xE0\xEC \x8D\xAE\xEF\xA1\xE0\xEC  \x84\xA5\xAA\xA0\xA1\xE0\xEC ",
    8};

// Each table must hold exactly its slot count times its width, so that Slot's substr stays inside
// it for weekdays 0..6 and months 0..11.
static_assert(kEnglish.weekdays.size() == 7 * 9 && kEnglish.months.size() == 12 * 9);
static_assert(kItalian.weekdays.size() == 7 * 9 && kItalian.months.size() == 12 * 9);
static_assert(kFrench.weekdays.size() == 7 * 8 && kFrench.months.size() == 12 * 9);
static_assert(kGerman.weekdays.size() == 7 * 10 && kGerman.months.size() == 12 * 9);
static_assert(kSpanish.weekdays.size() == 7 * 9 && kSpanish.months.size() == 12 * 10);
static_assert(kRussian.weekdays.size() == 7 * 11 && kRussian.months.size() == 12 * 8);

// Russian letters in code page 866 for the genitive of month names.
constexpr char kShortI = '\xA9', kSoftSign = '\xEC', kA = '\xA0', kYa = '\xEF';

// Styles 0, 1, 2 and any other value give English.
const Names& NamesOfStyle(int style) {
  switch (style) {
    case 3:
      return kItalian;
    case 4:
    case 7:
      return kFrench;
    case 5:
      return kGerman;
    case 6:
      return kSpanish;
    case 8:
      return kRussian;
    default:
      return kEnglish;
  }
}

// Takes slot `index` and drops its padding, e.g. index 3 of the English weekdays, width 9, is
// characters 27..35, "Wednesday".
std::string Slot(std::string_view table, int width, int index) {
  return RTrim(table.substr(static_cast<std::size_t>(index * width), static_cast<std::size_t>(width)));
}

// 11, 12 and 13 fall through to "th", as do every other day except 1, 21, 31, 2, 22, 3 and 23.
std::string EnglishSuffix(int day) {
  switch (day) {
    case 1:
    case 21:
    case 31:
      return "st";
    case 2:
    case 22:
      return "nd";
    case 3:
    case 23:
      return "rd";
    default:
      return "th";
  }
}

// Drops one final kShortI or kSoftSign, then appends kA for months 3 and 8 and kYa for every other
// month.
std::string RussianGenitive(std::string month, int number) {
  if (!month.empty() && (month.back() == kShortI || month.back() == kSoftSign)) month.pop_back();
  return month + (number == 3 || number == 8 ? kA : kYa);
}

}  // namespace

std::string FullDate(std::string_view text) {
  date_text::Parts parts;
  CivilDate date;
  // Split supplies the year text; DecodeDate also rejects the empty date and days that do not
  // exist. Either failure gives blanks of the input's length.
  if (!date_text::Split(text, parts) || !DecodeDate(text, date)) return std::string(text.size(), ' ');

  const Names& names = NamesOfStyle(DateStyle());
  // Julian day 0 was a Monday, so adding 1 before taking mod 7 makes Sunday 0, matching the
  // tables' order: day 0 gives (0 + 1) % 7 = 1, Monday.
  long weekday = static_cast<long>((JulianDay(date.year, date.month, date.day) + 1) % 7);
  std::string weekday_name = Slot(names.weekdays, names.weekday_width, static_cast<int>(weekday));
  // DecodeDate has already held the month to 1..12, so the slot index is 0..11.
  std::string month_name = Slot(names.months, names.month_width, date.month - 1);
  // The day number is written without a leading zero, e.g. 9 rather than "09".
  std::string day = std::to_string(date.day);
  // Split already completed a short year when the century flag is on.
  const std::string& year = parts.year;

  // Italian (3) and Spanish (6) use the default layout, so they also get the English suffixes.
  switch (DateStyle()) {
    case 4:
    case 7:
      // Only day 1 is written as "1er"; every other day is the bare number.
      return weekday_name + " " + (date.day == 1 ? "1er " : day + " ") + month_name + " " + year;
    case 5:
      return weekday_name + ", den " + day + ". " + month_name + " " + year;
    case 8:
      return weekday_name + ", " + day + " " + RussianGenitive(month_name, date.month) + " " + year;
    default:
      return weekday_name + ", " + month_name + " " + day + EnglishSuffix(date.day) + ", " + year;
  }
}

}  // namespace tv
