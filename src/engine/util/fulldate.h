// Dates spelled out in the language of the date style.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The date text spelled out in the language of the current style, in the OEM
// code page (French and German names in code page 437, Russian in 866):
//   styles 0, 1, 2 (English), 3 (Italian), 6 (Spanish):
//     "Wednesday, December 9th, 2026" (st, nd, rd, th)
//   styles 4, 7 (French):  "Mercredi 9 Décembre 2026", day 1 as "1er"
//   style 5 (German):      "Mittwoch, den 9. Dezember 2026"
//   style 8 (Russian):     "Среда, 9 Декабря 2026" (month in the genitive)
// The year has four digits when the text has them or the century flag is on,
// else two. A text that is no date (or the empty date) gives as many blanks
// as it has characters. Never reports an error.
std::string FullDate(std::string_view date);

}  // namespace tv
