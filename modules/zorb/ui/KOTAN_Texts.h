// The overlay's texts by key name for the views of lists and popups, and the
// few conversions between the overlay's UTF-8 texts and the view kit's.
#pragma once

#include "qf/String.h"
#include "qf/math/Color.h"

#include <memory>
#include <string>

namespace qf {
class IFont;
}

namespace zorb {

// The key of a key name of the string manager's table; -1 for a name it
// lacks.
int KOTAN_StringKeyOfName(const char* name);
// The current language's text of the key named `name`; empty when it has
// none.
std::string KOTAN_TextOf(const char* name);
// A view-kit text as UTF-8.
std::string KOTAN_Utf8(const qf::String& text);
// "Arial" at `size`, as the cells' titles are drawn: one shared font per
// size (main thread only).
std::shared_ptr<qf::IFont> KOTAN_ArialFont(float size);
// The text colour the game gave the overlay (the root controller's), grey
// without one.
qf::Color KOTAN_CustomTextColor();

} // namespace zorb
