// A personality the player can give a Zeb in the character editor; it
// chooses the Zeb's personality animation.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class Persona {
public:
    // The persona's animation; the spiritual one has a female form.
    Symbol GetAnim(bool isMale) const;

    Symbol m_ID;
    // String id of the display name.
    Symbol m_Name;
    Symbol m_Anim;
};

} // namespace qf::app
