/*
 * Produces a synthetic data set and workload from a seed: Maker draws every word, name, text, date
 * stamp and choice from one mt19937_64, so the same seed and count give the same output on one
 * standard library. Generate creates entries in node id order, so every parent is an earlier
 * folder. It then draws the workload from those entries: a seek for each entry, and a tenth as
 * many memo seeks, keyword seeks, moves and deletes.
 */
#include "generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

namespace tvbench {

namespace {

class Maker {
 public:
  // Builds a fixed vocabulary of 4000 words of one to three syllables. A third of them get a final
  // consonant from the first 13 onsets, which are all single letters.
  explicit Maker(std::uint64_t seed) : rng_(seed) {
    // Pronounceable words without the letters of the needle's odd pair (q, z,
    // x), so that no text holds the needle by chance.
    static const char* const kOnsets[] = {"b", "c", "d", "f", "g",  "h",  "k",  "l",  "m",  "n",  "p", "r",
                                          "s", "t", "v", "w", "st", "tr", "pl", "gr", "ch", "sh", "th"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ai", "ou", "ea"};
    for (int i = 0; i < 4000; ++i) {
      std::string w;
      const int syllables = 1 + Pick(3);
      for (int s = 0; s < syllables; ++s) w += std::string(kOnsets[Pick(23)]) + kVowels[Pick(8)];
      if (Pick(3) == 0) w += kOnsets[Pick(13)];
      words_.push_back(w);
    }
  }

  // The result lies in [0, n); n must be positive.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  const std::string& Word() {
    return words_[static_cast<std::size_t>(Pick(static_cast<int>(words_.size())))];
  }

  // One to six words with the first one capitalised (every word starts with a lowercase onset),
  // cut to at most 60 bytes.
  std::string Name() {
    std::string name;
    const int words = 1 + Pick(6);
    for (int i = 0; i < words; ++i) {
      std::string w = Word();
      if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
      if (!name.empty()) name += ' ';
      name += w;
    }
    return name.substr(0, 60);
  }

  // A text of `length` bytes: words in lines of 40 to 100 bytes ending CRLF.
  std::string Text(std::size_t length, bool html, bool needle) {
    std::string t;
    t.reserve(length + 120);
    const std::string head = "<html><head><title>" + Word() + "</title></head>\r\n<body>\r\n";
    const std::string tail = "\r\n</body>\r\n</html>";
    if (html) t = head;
    // HTML texts reserve room for the tail. Example: length 200 and a tail of 18 bytes give
    // body_end 182 and a 200-byte result. A length shorter than head plus tail yields just head
    // and tail.
    const std::size_t body_end = html ? std::max(length, t.size() + tail.size()) - tail.size() : length;
    std::size_t line = 0;
    // Early enough that the needle's word ends well before the text does.
    const std::size_t needle_at =
        needle ? static_cast<std::size_t>(Pick(static_cast<int>(body_end) - 60)) : 0;
    bool needle_done = !needle;
    while (t.size() < body_end) {
      // The needle replaces the first word that starts at or after needle_at. The test on w
      // happens before any <p> wrapping, so needle_done is set even when the needle is wrapped.
      std::string w = !needle_done && t.size() >= needle_at ? std::string(kNeedle) : Word();
      if (w == kNeedle) needle_done = true;
      if (html && Pick(40) == 0) w = "<p>" + w + "</p>";
      t += w;
      line += w.size();
      // Lines break after 41 to 100 bytes, drawn afresh for each word.
      if (line > 40 + static_cast<std::size_t>(Pick(60))) {
        t += "\r\n";
        line = 0;
      } else {
        t += ' ';
        ++line;
      }
    }
    // Cuts the last word to fit exactly. The next line turns trailing blanks, CR and LF into dots,
    // so a body never ends in whitespace or a split CRLF.
    t.resize(body_end);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\n')) t.back() = '.';
    if (html) t += tail;
    return t;
  }

  std::size_t TextLength() {
    // Log-uniform between 200 and 4096 bytes.
    std::uniform_real_distribution<double> u(std::log(200.0), std::log(4096.0));
    // For example, a draw in the middle of the log range gives about sqrt(200 × 4096) ≈ 905 bytes.
    return static_cast<std::size_t>(std::exp(u(rng_)));
  }

  static std::string Two(int v) {
    char b[4];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
  }

  // Tips get MM/DD/YYYY; folders get MM/DD/YY - hh:mm:ss am/pm on a 12-hour clock, so hour 0 shows
  // as 12 am and hour 13 as 01 pm.
  std::string Stamp(bool folder) {
    const int month = 1 + Pick(12), day = 1 + Pick(28), year = 2000 + Pick(27);
    if (!folder) return Two(month) + "/" + Two(day) + "/" + std::to_string(year);
    const int hour = Pick(24);
    return Two(month) + "/" + Two(day) + "/" + Two(year) + " - " + Two(hour % 12 == 0 ? 12 : hour % 12) +
           ":" + Two(Pick(60)) + ":" + Two(Pick(60)) + (hour < 12 ? " am" : " pm");
  }

  // YYYYMMDD with the day capped at 28, so every month gives a valid date.
  std::string Day() { return std::to_string(2000 + Pick(27)) + Two(1 + Pick(12)) + Two(1 + Pick(28)); }

  std::mt19937_64& rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
  std::vector<std::string> words_;
};

}  // namespace

Generated Generate(std::int32_t count, std::uint64_t seed) {
  Maker m(seed);
  Generated g;
  std::vector<std::int32_t> folders;
  g.entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t id = 1; id <= count; ++id) {
    Entry e;
    e.nodeid = id;
    // Node 1 is always a folder, so folders is never empty when a tip picks its parent.
    e.is_folder = id == 1 || m.Pick(10) == 0;
    e.is_tip = !e.is_folder;
    e.keywords = m.Name();
    e.ctime = m.Stamp(e.is_folder);
    if (e.is_folder) {
      // A folder sits at the top for the first folder and one time in five otherwise; any other
      // parent is an already-created folder with a smaller id.
      e.parentid = folders.empty() || m.Pick(5) == 0
                       ? 0
                       : folders[static_cast<std::size_t>(m.Pick(static_cast<int>(folders.size())))];
      folders.push_back(id);
    } else {
      e.parentid = folders[static_cast<std::size_t>(m.Pick(static_cast<int>(folders.size())))];
      const bool html = m.Pick(100) < 15;
      e.info = m.Text(m.TextLength(), html, m.Pick(100) == 0);
      e.is_html = html;
      e.favourite = m.Pick(20) == 0 ? "Y" : "N";
      if (e.favourite == "Y") e.faccess = m.Day();
    }
    g.entries.push_back(std::move(e));
  }

  const std::size_t n = g.entries.size();
  auto any = [&]() -> const Entry& {
    return g.entries[static_cast<std::size_t>(m.Pick(static_cast<int>(n)))];
  };
  for (std::size_t i = 0; i < n; ++i) g.work.seeks.push_back(any().nodeid);
  for (std::size_t i = 0; i < n / 10; ++i) g.work.seek_memos.push_back(any().nodeid);
  for (std::size_t i = 0; i < n / 10; ++i) g.work.kwseeks.push_back(any().keywords);
  for (std::size_t i = 0; i < n / 10 && n > 1; ++i) {
    // Into a folder older than the entry, so that no move makes a cycle.
    const std::int32_t id = 2 + m.Pick(static_cast<int>(n) - 1);
    // older counts the folders with ids below id, which is at least 1 because folder 1 precedes
    // every id from 2 up. Example: folders {1, 5, 9} and id 7 give older 2, so the target is 1 or
    // 5.
    const auto older = std::lower_bound(folders.begin(), folders.end(), id) - folders.begin();
    g.work.updates.push_back({id, folders[static_cast<std::size_t>(m.Pick(static_cast<int>(older)))]});
  }
  std::vector<std::int32_t> ids(n);
  std::iota(ids.begin(), ids.end(), 1);
  std::shuffle(ids.begin(), ids.end(), m.rng());
  // A prefix of a shuffled 1..n, so the deleted ids are distinct.
  g.work.deletes.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n / 10));
  return g;
}

}  // namespace tvbench
