/*
 * Builds one icon per fixed index from the desktop icon theme, falling back to a style icon when
 * the theme has none, and serves them by index. The two-index Icon wraps a normal and a selected
 * icon in SelectedImageEngine, so one QIcon shows each image in its mode. Each such pair is made
 * once and cached per index pair. The constructor calls UseDesktopIconTheme first, so theme
 * lookups see the search paths it sets.
 */
#include "platform/imagelist.h"

#include <QApplication>
#include <QIconEngine>
#include <QStandardPaths>
#include <QStyle>

namespace tv {
namespace {

// One table row: the theme icon name tried first, and the style icon used when the theme lacks it.
struct ImageSpec {
  const char* theme;
  QStyle::StandardPixmap fallback;
};

// Index -> theme icon. Indexes without a role of their own reuse a neutral icon.
const ImageSpec kImages[] = {
    {"user-home", QStyle::SP_DirHomeIcon},                 // 0 tree top
    {"folder", QStyle::SP_DirClosedIcon},                  // 1 folder
    {"folder-open", QStyle::SP_DirOpenIcon},               // 2 folder, selected
    {"folder-remote", QStyle::SP_DirLinkIcon},             // 3 folder holding an HTML tip
    {"text-html", QStyle::SP_FileIcon},                    // 4 bookmarked HTML tip
    {"text-x-generic", QStyle::SP_FileIcon},               // 5
    {"user-bookmarks", QStyle::SP_DialogYesButton},        // 6 bookmarks root
    {"text-x-generic", QStyle::SP_FileIcon},               // 7
    {"text-x-generic", QStyle::SP_FileIcon},               // 8
    {"text-html", QStyle::SP_FileLinkIcon},                // 9 HTML tip
    {"text-x-generic", QStyle::SP_FileIcon},               // 10
    {"text-x-generic", QStyle::SP_FileIcon},               // 11 plain text tip
    {"text-x-generic", QStyle::SP_FileIcon},               // 12
    {"edit-find", QStyle::SP_FileDialogContentsView},      // 13 results of one search
    {"text-x-generic", QStyle::SP_FileIcon},               // 14
    {"text-x-generic", QStyle::SP_FileIcon},               // 15
    {"text-x-generic", QStyle::SP_FileIcon},               // 16
    {"text-x-generic", QStyle::SP_FileIcon},               // 17
    {"text-x-generic", QStyle::SP_FileIcon},               // 18
    {"text-x-generic", QStyle::SP_FileIcon},               // 19
    {"text-x-generic", QStyle::SP_FileIcon},               // 20
    {"text-x-generic", QStyle::SP_FileIcon},               // 21
    {"text-x-generic", QStyle::SP_FileIcon},               // 22
    {"text-x-generic", QStyle::SP_FileIcon},               // 23
    {"system-search", QStyle::SP_FileDialogDetailedView},  // 24 search results root
    {"text-x-generic", QStyle::SP_FileIcon},               // 25
    {"text-x-generic", QStyle::SP_FileIcon},               // 26
    {"text-x-generic", QStyle::SP_FileIcon},               // 27
    {"text-x-generic", QStyle::SP_FileIcon},               // 28
    {"edit-delete", QStyle::SP_TrashIcon},                 // 29 marked for deletion
    {"text-x-generic", QStyle::SP_FileIcon},               // 30
    {"text-x-generic", QStyle::SP_FileIcon},               // 31
    {"text-x-generic", QStyle::SP_FileIcon},               // 32
    {"text-x-generic", QStyle::SP_FileIcon},               // 33
    {"text-x-generic", QStyle::SP_FileIcon},               // 34
    {"document-save", QStyle::SP_DialogSaveButton},        // 35 backup
    {"dialog-warning", QStyle::SP_MessageBoxWarning},      // 36 orphan
};

// Draws one icon normally and another in the selected mode, the way a tree
// shows a node's selected image.
class SelectedImageEngine : public QIconEngine {
 public:
  SelectedImageEngine(QIcon normal, QIcon selected)
      : normal_(std::move(normal)), selected_(std::move(selected)) {}
  // The selected icon is painted in Normal mode, so its own selected look is not layered on top;
  // every other mode passes through to the normal icon.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    if (mode == QIcon::Selected)
      selected_.paint(painter, rect, Qt::AlignCenter, QIcon::Normal, state);
    else
      normal_.paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  // Same mode switch as paint, so pixmaps, sizes and size lists all come from the icon that paint
  // would draw.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return mode == QIcon::Selected ? selected_.pixmap(size, QIcon::Normal, state)
                                   : normal_.pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return mode == QIcon::Selected ? selected_.actualSize(size, QIcon::Normal, state)
                                   : normal_.actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return mode == QIcon::Selected ? selected_.availableSizes(QIcon::Normal, state)
                                   : normal_.availableSizes(mode, state);
  }
  // The copy wraps the same two icons, so a cloned engine draws exactly as this one.
  QIconEngine* clone() const override { return new SelectedImageEngine(normal_, selected_); }

 private:
  QIcon normal_;
  QIcon selected_;
};

}  // namespace

void UseDesktopIconTheme() {
  // A non-null "folder" icon is taken to mean a theme is already usable, and nothing is changed
  // then.
  if (!QIcon::fromTheme(QStringLiteral("folder")).isNull()) return;
  QStringList paths = QIcon::themeSearchPaths();
  // Each generic data location adds its icons folder once (for example, /usr/share gives
  // /usr/share/icons), skipping any already listed.
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    if (!paths.contains(dir + QStringLiteral("/icons"))) paths << dir + QStringLiteral("/icons");
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(QStringLiteral("Adwaita"));
}

ImageList::ImageList() {
  UseDesktopIconTheme();
  QStyle* style = QApplication::style();
  // Every row of kImages yields exactly one entry, so Count() equals the table length, 37, and
  // index n maps to row n.
  for (const ImageSpec& spec : kImages) {
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(spec.theme));
    // Even with no style, the null icon is still pushed, which keeps the indexes aligned with the
    // table.
    if (icon.isNull() && style) icon = style->standardIcon(spec.fallback);
    icons_.push_back(icon);
  }
}

QIcon ImageList::Icon(int index) const {
  // Negative or past-the-end indexes give a null QIcon instead of reading outside the vector.
  if (index < 0 || index >= Count()) return {};
  return icons_[static_cast<std::size_t>(index)];
}

QIcon ImageList::Icon(int index, int selected_index) const {
  // Equal indexes need no engine, because the plain icon already draws the same image in every
  // mode.
  if (index == selected_index) return Icon(index);
  // operator[] inserts a null icon for a new pair, which the next line fills. Later calls find it
  // non-null and return the cached one, so (1, 2) for folders is built once.
  QIcon& icon = pairs_[{index, selected_index}];
  // Both halves come through Icon(index), so an out-of-range index gives that half a null icon.
  if (icon.isNull()) icon = QIcon(new SelectedImageEngine(Icon(index), Icon(selected_index)));
  return icon;
}

}  // namespace tv
