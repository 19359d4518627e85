// A character trait as the game data defines it: the trait it rules out and
// the modifiers that scale a Zeb's need changes and action prices.
#pragma once

#include "people/ModifierData.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

struct Trait {
    Symbol m_ID;
    Symbol m_Name;
    Symbol m_Description;
    // A Zeb with this trait cannot get that one.
    Symbol m_Excludes;
    CString m_IconPath;
    // Owned by the trait data, which keeps them for its life.
    vnstl::vector<const ModifierData*> m_Modifiers;
};

} // namespace qf::app
