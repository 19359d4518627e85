// Turns an animation request into the animation that fits the person and
// the situation. Neutral until the animation work: the named animation
// starts unchanged.
#include "people/live/ZebObject.h"

#include "definitions/Phase.h"

namespace qf::app {

void ZebObject::SetAnimation(const Animation& request, bool force)
{
    (void)force;
    m_CurrentAnim = request.m_Anim;
    if (GetModel())
        SetAnim3D(request.m_Anim, !request.m_Blend || IsAbstractUpdate());
}

Symbol ZebObject::RenameAnimation(const Symbol& anim) const { return anim; }

Symbol ZebObject::RenameAnimationForVanity(const Symbol& anim, int slot) const
{
    (void)slot;
    return anim;
}

Symbol ZebObject::RenameAnimationForRecliner(const Symbol& anim) const { return anim; }

uint32_t ZebObject::GetAnimationVariationFlags(bool otherGender) const
{
    (void)otherGender;
    return 0;
}

Symbol ZebObject::GetChatAnimation(const ObjectType* partnerType) const
{
    (void)partnerType;
    return Symbol(ANIM_CHAT);
}

} // namespace qf::app
