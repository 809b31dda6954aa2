#include "tree/treecache.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

#include "platform/ansi.h"

namespace tv {
namespace {

// Items in display order; an item's element stays open while its children
// are written (no recursion, so a deep tree cannot exhaust the stack).
void WriteItems(QXmlStreamWriter& xml, const NodeTree& tree) {
  std::vector<int> open;
  for (int i = tree.first_root(); i != NodeTree::kNone; i = tree.NextInDisplayOrder(i)) {
    const TreeNode& n = tree[i];
    while (!open.empty() && open.back() != n.parent) {
      xml.writeEndElement();
      open.pop_back();
    }
    xml.writeStartElement(QStringLiteral("item"));
    xml.writeAttribute(QStringLiteral("text"), FromAnsi(n.text));
    xml.writeAttribute(QStringLiteral("imageIndex"), QString::number(n.image));
    xml.writeAttribute(QStringLiteral("selectedIndex"), QString::number(n.selected_image));
    xml.writeAttribute(QStringLiteral("snodeinfo"), FromAnsi(n.data));
    open.push_back(i);
  }
  for (; !open.empty(); open.pop_back()) xml.writeEndElement();
}

int ReadIndex(const QXmlStreamAttributes& attributes, const QString& name) {
  bool ok = false;
  const int value = attributes.value(name).toInt(&ok);
  if (!ok)
    throw TreeCacheError("'" + attributes.value(name).toString().toStdString() +
                         "' is not a valid integer value");
  return value;
}

}  // namespace

QString CacheFileFor(const QString& program_file, const QString& directory) {
  return directory + QLatin1Char('/') + QFileInfo(program_file).completeBaseName() + QStringLiteral(".XML");
}

void WriteTreeCache(const NodeTree& tree, const QString& file, const QString& app_path) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("tree2xml"));
  xml.writeAttribute(QStringLiteral("app"), app_path);
  const int top = tree.empty() ? NodeTree::kNone : tree.first_root();
  if (top != NodeTree::kNone) {
    const QString top_name = FromAnsi(tree[top].text);
    QString escaped = top_name;
    escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
    if (escaped != top_name && !top_name.contains(QLatin1String("--")) && !top_name.endsWith('-'))
      xml.writeComment(QLatin1Char(' ') + top_name + QLatin1Char(' '));
  }
  if (!tree.empty()) WriteItems(xml, tree);
  xml.writeEndElement();
  xml.writeEndDocument();

  // Written beside the old file and renamed over it, so a failed write never
  // leaves half a cache.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw TreeCacheError("Cannot write " + file.toStdString() + ": " + out.errorString().toStdString());
}

void ReadTreeCacheItems(const QString& file, const std::function<void(const QString&)>& on_item,
                        const CacheItemSink& add) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) throw TreeCacheError("Cannot open " + file.toStdString());
  QXmlStreamReader xml(&in);
  std::vector<int> open;  // the items being read, outermost first
  bool document_element = false;
  bool any_item = false;
  const QString text_name = QStringLiteral("text"), image_name = QStringLiteral("imageIndex"),
                selected_name = QStringLiteral("selectedIndex"), data_name = QStringLiteral("snodeinfo");
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (!document_element) {
        document_element = true;  // its name is not checked, only its items are read
        continue;
      }
      if (xml.name() != QLatin1String("item")) {
        xml.skipCurrentElement();
        continue;
      }
      const QXmlStreamAttributes a = xml.attributes();
      QString text = a.value(text_name).toString();
      if (on_item) on_item(text);
      const int image = ReadIndex(a, image_name);
      const int selected = ReadIndex(a, selected_name);
      const int parent = open.empty() ? -1 : open.back();
      open.push_back(add(parent, std::move(text), image, selected, a.value(data_name).toString()));
      any_item = true;
    } else if (token == QXmlStreamReader::EndElement) {
      if (!open.empty()) open.pop_back();
    }
  }
  if (xml.hasError())
    throw TreeCacheError("Cannot read " + file.toStdString() + ": " + xml.errorString().toStdString());
  if (!any_item) throw TreeCacheError("The tree cache file holds no item");
}

NodeTree ReadTreeCache(const QString& file, const std::function<void(const QString&)>& on_item) {
  NodeTree tree;
  ReadTreeCacheItems(file, on_item, [&tree](int parent, QString text, int image, int selected, QString data) {
    return tree.Add(parent < 0 ? NodeTree::kNone : parent, ToAnsiLossy(text), image, selected,
                    ToAnsiLossy(data));
  });
  return tree;
}

}  // namespace tv
