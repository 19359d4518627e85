// The persona's animation by the Zeb's sex.
#include "savegame/Persona.h"

#include "symbols/SymbolConstants.h"

namespace qf::app {

Symbol Persona::GetAnim(bool isMale) const
{
    if (!isMale && m_Anim == SYMBOL_ANIM_PERSONALITY_SPIRITUAL)
        return SYMBOL_ANIM_PERSONALITY_SPIRITUAL_FEMALE;
    return m_Anim;
}

} // namespace qf::app
