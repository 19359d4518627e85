// A person's animation selection: turns an animation request into the clip
// that fits the person and the situation (the action, age and gender, the
// object and the side held, the posture object), picks a variation, and
// starts it with what goes with it: props on support models, baths, the
// plate, the privacy censor, effects and the speed. The clip playing is the
// person's own field; this keeps whether the censor shows.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class ActionData;
class MapObject;
class ObjectType;
class ZebObject;

class ZebAnimation {
public:
    // The person is reached through its public members only.
    explicit ZebAnimation(ZebObject& person);

    // Renames, varies, records and plays the requested clip; blend says
    // whether the model blends into it.
    void SetAnimation(const Symbol& requested, bool blend, bool force);
    Symbol RenameAnimation(const Symbol& anim) const;
    Symbol RenameAnimationForVanity(const Symbol& anim, int slot) const;
    uint32_t GetAnimationVariationFlags(bool otherGender) const;
    Symbol GetChatAnimation(const ObjectType* partnerType) const;
    // The clip a person idles in: its posture's own (the side it lies or
    // bathes on), else the posture data's variation, and the pool's in the
    // water.
    Symbol ChooseIdleAnimation() const;
    // The plate texture of an eating loop for the action entry: the meal's,
    // the action's or the default one (stored as "arg4" when it was empty);
    // a saved name that is no meal is taken only when it is a plain file
    // name (IsPlainTextureFileName), else the default.
    static CString ResolvePlateTexture(ActionData& data);
    // At most 64 characters of [A-Za-z0-9_.-], without "..".
    static bool IsPlainTextureFileName(const char* name);
    // The interest point this person holds on the object (an occupied lock
    // first, then the posture lock); -1 without one.
    int GetSlotHeldOn(const MapObject* object) const;
    // The gender the variation flags use: the record's, male without one.
    bool IsMaleForAnimation() const;
    // Whether the icon layer shows this person's censor.
    bool IsCensorShown() const { return m_CensorShown; }

private:
    Symbol RenameAnimationForRecliner(const Symbol& anim) const;
    // The renaming rules by the current action (true when one applied) and
    // by the animation (false when the rule returns without the recliner
    // step).
    bool RenameByAction(const Symbol& anim, Symbol& renamed) const;
    bool RenameByAnimation(const Symbol& anim, Symbol& renamed) const;
    // The set-up that goes with the started animation; true when it asks
    // for the censor.
    bool SetupAnimationSpecialCases(const Symbol& anim);
    bool CensorForSeatedAnim() const;
    bool AnyoneStillBathingIn(const MapObject* bath) const;
    void SetupPlate();
    void ShowCensor(bool on);

    ZebObject& m_Person;
    bool m_CensorShown = false;
};

// A random variation of a chat, laugh, listen or annoyed animation; any
// other is returned unchanged (a percentage is drawn either way).
Symbol GetAnimationVariation(const Symbol& anim);

} // namespace qf::app
