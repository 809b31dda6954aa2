// The tree cache file: the whole data tree as XML, so that start-up of a
// large table need not rebuild it.
//
//   <tree2xml app="/full/path/of/the/program">
//     <item text="My-Data" imageIndex="0" selectedIndex="0" snodeinfo="0">
//       <item text="Folder" imageIndex="1" selectedIndex="2" snodeinfo="12"> ... </item>
//     </item>
//   </tree2xml>
//
// One item per node, children nested in their order; attributes in the order
// text, imageIndex, selectedIndex, snodeinfo. UTF-8. When the top name would
// not appear byte for byte in an attribute (it holds a character XML escapes),
// a comment holding it follows the document element, so that the start-up
// search for the top name still finds it.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

#include "tree/nodetree.h"

namespace tv {

class TreeCacheError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The cache file of a program file: its name with the extension ".XML".
QString CacheFileFor(const QString& program_file, const QString& directory);

// Tree2XML: writes the tree (deleting an existing file first). Throws
// TreeCacheError when the file cannot be written.
void WriteTreeCache(const NodeTree& tree, const QString& file, const QString& app_path);

// XML2Tree's reading: the file's items as a tree. Throws TreeCacheError when
// the file cannot be read or parsed, holds no item, or an item's image index
// is no integer. `on_item` (when given) is called with each item's text as it
// is read.
NodeTree ReadTreeCache(const QString& file, const std::function<void(const QString&)>& on_item = {});

// The same reading, handing each item to `add` as it is read, parents before
// their children: `parent` is what `add` returned for the item's parent (-1
// for a top-level item), and what it returns stands for the item. The texts
// are as in the file. Throws as ReadTreeCache.
//
// A file as WriteTreeCache writes it is read straight from its bytes, and its
// items are handed out only once all of it has been read; any other file
// (another writer's, a damaged one) is read by ReadTreeCacheItemsXml, with
// its results and errors.
using CacheItemSink = std::function<int(int parent, QString text, int image, int selected, QString data)>;
void ReadTreeCacheItems(const QString& file, const std::function<void(const QString&)>& on_item,
                        const CacheItemSink& add);

// The general reading: any well-formed XML file, through QXmlStreamReader,
// handing each item out as it is read; the document element's name is not
// checked and elements other than items are skipped. What ReadTreeCacheItems
// falls back to.
void ReadTreeCacheItemsXml(const QString& file, const std::function<void(const QString&)>& on_item,
                           const CacheItemSink& add);

}  // namespace tv
