/*
 * Builds the bookmarks panel's widgets and slides the panel in and out by animating its width. A
 * QVariantAnimation calls ApplyWidth on each step; shown_ changes as soon as a slide starts, and
 * the panel is hidden only when a slide finishes with shown_ still false. The width goes through
 * the parent splitter's sizes when there is one, else the panel is resized directly.
 */
#include "bookmarks/bookmarkspanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "platform/dialogs.h"
#include "platform/widgetnames.h"

namespace tv {
namespace {

constexpr int kSlideInMs = 150;
constexpr int kSlideOutMs = 100;

// favourites_tvCustomDrawItem: the selected bookmark is drawn bold, italic
// and underlined (the text colours by age are the items' own). Only the
// drawing changes: the rows keep their height, so nothing moves under the
// mouse when the selection does.
class SelectedBookmarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    option->font.setBold(true);
    option->font.setItalic(true);
    option->font.setUnderline(true);
  }
};

}  // namespace

BookmarksPanel::BookmarksPanel() {
  panel_ = Named(new QWidget, "bm_panel");
  auto* v = new QVBoxLayout(panel_);
  v->setContentsMargins(0, 0, 0, 0);
  header_ = Named(new QWidget(panel_), "Panel10");
  auto* h = new QVBoxLayout(header_);
  auto* title = Named(new QLabel(QStringLiteral("Bookmarks"), header_), "Label20");
  title->setToolTip(ToDisplayLines(
      QStringLiteral("Bookmarks Color codes - last accessed.\r\rGreen -: Past 3 days.\rNavy  -: "
                     "Past 4 or 5 days.\rBlack -: Past 6 or 7 days.\rRed   -: More than 7 days "
                     "ago.\r")));
  h->addWidget(title);
  access_label_ = Named(new QLabel(header_), "Label22");
  h->addWidget(access_label_);
  sort_order_ = Named(new QCheckBox(QStringLiteral("Sort Order"), header_), "cb8");
  h->addWidget(sort_order_);
  v->addWidget(header_);
  tree_ = NewTree(panel_, "favourites_tv");
  tree_->setMouseTracking(true);
  tree_->setItemDelegate(new SelectedBookmarkDelegate(tree_));
  v->addWidget(tree_, 1);
  // Stays hidden until the first SlideIn.
  panel_->hide();

  slide_ = new QVariantAnimation(panel_);
  QObject::connect(slide_, &QVariantAnimation::valueChanged, panel_,
                   [this](const QVariant& width) { ApplyWidth(width.toInt()); });
  // shown_ is checked at the end, so a SlideIn made during a slide-out keeps the panel up.
  QObject::connect(slide_, &QVariantAnimation::finished, panel_, [this] {
    if (!shown_) panel_->hide();
  });
}

BookmarksPanel::~BookmarksPanel() {
  slide_->stop();
  // Cuts the animation's links to the panel so no later step touches a panel being torn down.
  QObject::disconnect(slide_, nullptr, panel_, nullptr);
}

QSplitter* BookmarksPanel::Splitter() const {
  return qobject_cast<QSplitter*>(panel_->parentWidget());
}

void BookmarksPanel::ApplyWidth(int width) {
  QSplitter* splitter = Splitter();
  // Without a splitter parent holding a second widget, the panel is resized on its own.
  if (!splitter || splitter->count() < 2) {
    panel_->resize(width, panel_->height());
    return;
  }
  const int index = splitter->indexOf(panel_);
  QList<int> sizes = splitter->sizes();
  int total = 0;
  for (int s : sizes) total += s;
  // A splitter not yet laid out reports zero sizes, so its width is used as the total.
  if (total <= 0) total = splitter->width();
  // The panel is at the right edge: the area to its left takes the rest.
  const int other = index == 0 ? 1 : index - 1;
  // E.g. sizes {600, 200} with the panel at index 1 and width 250 become {550, 250}.
  sizes[other] = qMax(0, total - width);
  sizes[index] = width;
  splitter->setSizes(sizes);
}

void BookmarksPanel::SlideIn() {
  shown_ = true;
  slide_->stop();
  // A visible panel slides from its current width, so a slide-in during a slide-out carries on
  // from there.
  const int from = panel_->isHidden() ? 0 : panel_->width();
  panel_->show();
  ApplyWidth(from);
  slide_->setDuration(kSlideInMs);
  slide_->setStartValue(from);
  slide_->setEndValue(width_);
  slide_->start();
}

void BookmarksPanel::SlideOut() {
  shown_ = false;
  slide_->stop();
  // An already hidden panel needs no slide.
  if (panel_->isHidden()) return;
  slide_->setDuration(kSlideOutMs);
  slide_->setStartValue(panel_->width());
  slide_->setEndValue(0);
  slide_->start();
}

void BookmarksPanel::SetWidth(int width) {
  width_ = width;
  if (!shown_) return;
  // A running slide is retargeted rather than jumped to the new width.
  if (slide_->state() == QAbstractAnimation::Running)
    slide_->setEndValue(width);
  else
    ApplyWidth(width);
}

}  // namespace tv
