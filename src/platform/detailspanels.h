// The four "Details :" panels at the bottom of the folder attributes, tree
// top, text and web pages. Whatever page is shown, its panel carries the
// details of the node under the mouse in the search results, bookmarks or
// backups tree; they are hidden again when the mouse leaves it.
#pragma once

#include <QString>
#include <array>

class QLabel;
class QWidget;

namespace tv {

class DetailsPanels {
 public:
  static constexpr int kCount = 4;

  // Builds panel `slot` ("detailspanel<slot>" with its label
  // "detailslabel<slot>", caption "Details :"), hidden; the caller lays it out.
  QWidget* Build(int slot);

  // Every label says "Details :" and `text` on the next line, every panel shows.
  void Show(const QString& text);
  // Every label is cleared, every panel and label hidden.
  void Hide();

  QWidget* Panel(int slot) const { return panels_.at(static_cast<std::size_t>(slot)); }
  QLabel* Label(int slot) const { return labels_.at(static_cast<std::size_t>(slot)); }

 private:
  std::array<QWidget*, kCount> panels_{};
  std::array<QLabel*, kCount> labels_{};
};

}  // namespace tv
