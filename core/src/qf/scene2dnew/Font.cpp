// Identities of fonts and the guard that keeps fallback chains finite.
#include "qf/scene2dnew/Font.h"

#include <vector>

namespace qf {

int IFont::CreateID()
{
    static int s_LastID = 0;
    return ++s_LastID;
}

Font::Font() : m_ID(CreateID())
{
}

bool Font::FallbackLeadsBack(const std::shared_ptr<IFont>& fallback) const
{
    // Every font passes whole uncovered strings on, so a chain that comes
    // back (to this font, or round any loop) would recurse without end.
    std::vector<const IFont*> seen{static_cast<const IFont*>(this)};
    for (std::shared_ptr<IFont> next = fallback; next; next = next->GetFallback()) {
        for (const IFont* font : seen)
            if (font == next.get())
                return true;
        seen.push_back(next.get());
    }
    return false;
}

} // namespace qf
