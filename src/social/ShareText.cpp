// The share text's one-pass fill.
#include "social/ShareText.h"

#include "qf/Format.h"

namespace qf::app {

String FillShareText(const String& pattern, const String& zero, const String& first, const String& second)
{
    return Format(FormatOptions::Default, pattern, zero, first, second);
}

} // namespace qf::app
