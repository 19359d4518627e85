// The image paths of the icons shown in speech bubbles and named groups of
// such icons, read from an icon database when the icon layer is made.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class IconManager {
public:
    // Loads the icon database at `path`; without it both maps stay empty.
    explicit IconManager(const CString& path);

    // The icon's image path, empty for an icon not in the table.
    CString GetIconPath(Symbol icon) const;
    // An icon of the group drawn with the C library's rand(); the empty
    // symbol for a group not in the table or without icons.
    Symbol GetRandomIcon(Symbol group) const;
    // Every icon that has a path, in the map's order.
    vnstl::vector<Symbol> GetIconSymbols() const;

private:
    vnstl::hash_map<Symbol, vnstl::vector<Symbol>> m_Groups;
    vnstl::hash_map<Symbol, CString> m_Paths;
};

} // namespace qf::app
