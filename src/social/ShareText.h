// The text of a share from its localised template: the placeholders "{0}",
// "{1}" and "{2}" (with or without a specifier) become the given values.
#pragma once

#include "qf/String.h"

namespace qf::app {

// Fills the template in one pass over it: a value is inserted as it stands
// and never read again, so a player's name holding "{2}" or "{0}" stays that
// text and cannot pull another value into the post. Placeholders above 2
// stay as written.
String FillShareText(const String& pattern, const String& zero, const String& first, const String& second);

} // namespace qf::app
