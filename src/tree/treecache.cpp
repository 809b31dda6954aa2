#include "tree/treecache.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstring>
#include <limits>
#include <string_view>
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

// An item of the cache file, its parent as an index into the items read
// before it (-1 at the top).
struct CachedItem {
  int parent;
  QString text;
  int image;
  int selected;
  QString data;
};

// A valid XML character (the file is XML 1.0).
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// One character of non-ASCII UTF-8 at `p` (a lead byte of 0x80 or more),
// strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
// Advances `p` past it; false for anything else.
bool DecodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t* out) {
  const unsigned char lead = *p;
  int more;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t c;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  if (end - p <= more) return false;
  for (int i = 1; i <= more; ++i) {
    const unsigned char b = p[i];
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return false;
    c = (c << 6) | (b & 0x3F);
  }
  p += more + 1;
  *out = c;
  return true;
}

// Reads the cache file exactly as WriteTreeCache writes it, straight from its
// bytes. Anything else, even well-formed XML written some other way, makes it
// give up (Read returns false) rather than guess: the general reading then
// reads the file and reports what is wrong with it.
class CacheFileReader {
 public:
  CacheFileReader(const char* begin, const char* end)
      : p_(reinterpret_cast<const unsigned char*>(begin)),
        end_(reinterpret_cast<const unsigned char*>(end)) {}

  // The items in document order, parents before their children; false when
  // the file is not one this reader knows for certain.
  bool Read(std::vector<CachedItem>& items) {
    QString ignored;
    if (!Take("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) return false;
    SkipLayout();
    if (!Take("<tree2xml app=\"") || !Value(&ignored) || !Take(">")) return false;
    std::vector<int> open;  // the items being read, outermost first
    bool comment_allowed = true;
    for (;;) {
      SkipLayout();
      if (Take("<item text=\"")) {
        CachedItem item;
        item.parent = open.empty() ? -1 : open.back();
        if (!Value(&item.text) || !Take(" imageIndex=\"") || !Index(&item.image) ||
            !Take(" selectedIndex=\"") || !Index(&item.selected) || !Take(" snodeinfo=\"") ||
            !Value(&item.data))
          return false;
        if (Take(">"))
          open.push_back(static_cast<int>(items.size()));
        else if (!Take("/>"))
          return false;
        items.push_back(std::move(item));
      } else if (Take("</item>")) {
        if (open.empty()) return false;
        open.pop_back();
      } else if (Take("</tree2xml>")) {
        if (!open.empty()) return false;
        break;
      } else if (comment_allowed && Take("<!--")) {
        if (!Comment()) return false;
      } else {
        return false;  // text, another element, CDATA, a processing instruction, the end of the file
      }
      comment_allowed = false;  // only right after the document element's start
    }
    SkipLayout();
    return p_ == end_ && !items.empty();
  }

 private:
  // The line ends and indents of the writer's formatting.
  void SkipLayout() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n')) ++p_;
  }

  template <std::size_t N>
  bool Take(const char (&literal)[N]) {
    constexpr std::size_t n = N - 1;
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, literal, n) != 0) return false;
    p_ += n;
    return true;
  }

  // An attribute's value after its opening quote, up to and past the closing
  // one, with the escapes the writer makes decoded.
  bool Value(QString* out) {
    const auto* quote = static_cast<const unsigned char*>(std::memchr(p_, '"', end_ - p_));
    if (!quote) return false;
    const unsigned char* s = p_;
    bool plain = true;  // printable ASCII without references
    for (const unsigned char* q = s; q != quote; ++q)
      if (*q < 0x20 || *q >= 0x80 || *q == '&' || *q == '<') {
        plain = false;
        break;
      }
    if (plain) {
      *out = QString::fromLatin1(reinterpret_cast<const char*>(s), quote - s);
    } else {
      // UTF-16 never takes more units than UTF-8 or a reference takes bytes.
      out->resize(quote - s);
      char16_t* d = reinterpret_cast<char16_t*>(out->data());
      char16_t* const first = d;
      while (s != quote) {
        char32_t c;
        if (*s >= 0x80) {
          if (!DecodeUtf8(s, quote, &c) || !IsXmlChar(c)) return false;
        } else if (*s == '&') {
          if (!Reference(s, quote, &c)) return false;
        } else if (*s < 0x20 || *s == '<') {
          return false;  // literal tab and line ends are normalised by XML; the rest is invalid
        } else {
          c = *s++;
        }
        if (c >= 0x10000) {
          *d++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
          *d++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
          *d++ = static_cast<char16_t>(c);
        }
      }
      out->truncate(d - first);
    }
    p_ = quote + 1;
    return true;
  }

  // An entity or character reference at `s` (on its '&').
  static bool Reference(const unsigned char*& s, const unsigned char* end, char32_t* out) {
    const auto* semicolon = static_cast<const unsigned char*>(std::memchr(s, ';', end - s));
    if (!semicolon) return false;
    const std::string_view name(reinterpret_cast<const char*>(s + 1), semicolon - s - 1);
    if (name == "amp")
      *out = '&';
    else if (name == "lt")
      *out = '<';
    else if (name == "gt")
      *out = '>';
    else if (name == "quot")
      *out = '"';
    else if (name == "apos")
      *out = '\'';
    else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 7) return false;
      char32_t c = 0;
      for (const char ch : digits) {
        int v;
        if (ch >= '0' && ch <= '9')
          v = ch - '0';
        else if (hex && ch >= 'a' && ch <= 'f')
          v = ch - 'a' + 10;
        else if (hex && ch >= 'A' && ch <= 'F')
          v = ch - 'A' + 10;
        else
          return false;
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
      }
      if (!IsXmlChar(c)) return false;
      *out = c;
    } else {
      return false;
    }
    s = semicolon + 1;
    return true;
  }

  // An image index: a plain integer as QString::number writes it, after its
  // opening quote, up to and past the closing one.
  bool Index(int* out) {
    const bool negative = p_ != end_ && *p_ == '-';
    const unsigned char* s = negative ? p_ + 1 : p_;
    const unsigned char* d = s;
    long long value = 0;
    for (; d != end_ && *d >= '0' && *d <= '9' && d - s < 10; ++d) value = value * 10 + (*d - '0');
    if (d == s || d == end_ || *d != '"') return false;
    if (*s == '0' && (d - s > 1 || negative)) return false;  // leading zeros, "-0"
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    *out = static_cast<int>(value);
    p_ = d + 1;
    return true;
  }

  // The comment holding the top name, after its "<!--": only its end is
  // looked for, but its text must be valid as XML is.
  bool Comment() {
    for (const unsigned char* s = p_; s != end_;) {
      if (*s == '-') {
        if (end_ - s < 3 || s[1] != '-' || s[2] != '>') {
          if (end_ - s >= 2 && s[1] == '-') return false;  // "--" inside, or "-" before the end
          ++s;
          continue;
        }
        p_ = s + 3;
        return true;
      }
      char32_t c;
      if (*s >= 0x80) {
        if (!DecodeUtf8(s, end_, &c) || !IsXmlChar(c)) return false;
      } else if (*s < 0x20 && *s != '\t' && *s != '\n' && *s != '\r') {
        return false;
      } else {
        ++s;
      }
    }
    return false;
  }

  const unsigned char* p_;
  const unsigned char* const end_;
};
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

void ReadTreeCacheItemsXml(const QString& file, const std::function<void(const QString&)>& on_item,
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

void ReadTreeCacheItems(const QString& file, const std::function<void(const QString&)>& on_item,
                        const CacheItemSink& add) {
  std::vector<CachedItem> items;
  {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return ReadTreeCacheItemsXml(file, on_item, add);
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError ||
        !CacheFileReader(bytes.constData(), bytes.constData() + bytes.size()).Read(items))
      return ReadTreeCacheItemsXml(file, on_item, add);
  }
  // The whole file was read: the items go out as the general reading hands
  // them, parents before their children.
  std::vector<int> handles(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    CachedItem& item = items[i];
    if (on_item) on_item(item.text);
    const int parent = item.parent < 0 ? -1 : handles[static_cast<std::size_t>(item.parent)];
    handles[i] = add(parent, std::move(item.text), item.image, item.selected, std::move(item.data));
  }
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
