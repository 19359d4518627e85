// One step of an action as read from the actions data: its fixed record, its
// optional settings in an "extra" object of the database, and the animation
// variations from which a performer picks one that suits it.
#pragma once

#include "game/TimeValue.h"
#include "maz/MAZDescription.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>

namespace qf::serialization {
class BoundEnumLayout;
}

namespace qf::app {

class ActionFactory;

class Phase {
public:
    // The twelve age and gender bits of a variation's flags.
    enum AnimVariationFlag : int32_t {
        Infant = 1,
        InfantMale = 2,
        InfantFemale = 4,
        Toddler = 8,
        ToddlerMale = 16,
        ToddlerFemale = 32,
        Tween = 64,
        TweenMale = 128,
        TweenFemale = 256,
        Adult = 512,
        AdultMale = 1024,
        AdultFemale = 2048,
    };

    struct AnimVariant {
        // The fallback variation: idle and standing, every number 0, hidden.
        AnimVariant();

        Symbol m_Anim;
        bool m_MagicBlending = true;
        Symbol m_AnimSynced;
        bool m_SyncedMagicBlending = true;
        Symbol m_Posture;
        Symbol m_PostureSynced;
        int32_t m_LoopCount = 0;
        int32_t m_Flags = 0;
        int32_t m_FlagsSync = 0;
        Symbol m_Hobby;
        int32_t m_Level = 0;
        bool m_Visibility = false;
        bool m_SyncVisibility = false;
    };

    // A performer's criteria for choosing a variation.
    class AnimVariantMatcher {
    public:
        using HobbyLevelFunction = std::function<int32_t(const Symbol& hobby)>;

        AnimVariantMatcher(int32_t actorMask, int32_t partnerMask, HobbyLevelFunction hobbyLevel);

        bool Matches(const AnimVariant& variant) const;

    private:
        int32_t m_ActorMask;
        int32_t m_PartnerMask;
        HobbyLevelFunction m_HobbyLevel;
    };

    // A phase made in code: no loop time (-1), no extra object.
    Phase();
    explicit Phase(const Symbol& id);

    // ---- occupancy: the phase of a person without an action ----
    // The empty phase (identifier empty), shared for the process.
    static const Phase& DefaultInstance();

    // The phase of one entry of an action's "phases"; variation flags are
    // translated through `variationFlags`.
    static Phase Read(const serialization::Object& entry, const serialization::BoundEnumLayout& variationFlags);

    // A copy whose extra object is a new copy made by `factory`, so that
    // overrides written into it leave this phase as it is.
    Phase Clone(const ActionFactory& factory) const;
    // The same through the game's action factory (no extra object without one).
    Phase Clone() const;

    const Symbol& GetID() const { return m_ID; }
    const Symbol& GetAnim() const { return m_Anim; }
    const Symbol& GetInjectAction() const { return m_InjectAction; }
    // Seconds; -1 for a phase made in code.
    int32_t GetLoopTime() const { return m_LoopTime; }
    const CString& GetSupportModel() const { return m_SupportModel; }
    const Symbol& GetSupportAnim() const { return m_SupportAnim; }
    const Symbol& GetMotive() const { return m_Motive; }
    float GetMotiveIncrease() const { return m_MotiveIncrease; }
    const Symbol& GetPosture() const { return m_Posture; }
    const Symbol& GetObjectType() const { return m_ObjectType; }
    const Symbol& GetEvent() const { return m_Event; }
    bool GetClosest() const { return m_Closest; }
    bool GetNeedTable() const { return m_NeedTable; }
    const Symbol& GetLabel() const { return m_Label; }
    bool GetSyncConversations() const { return m_SyncConversations; }
    const serialization::Object& GetExtra() const { return m_Extra; }

    int GetNumAnimVariations() const { return int(m_AnimVariations.size()); }
    // The variation at the index, or the shared fallback variation.
    const AnimVariant& GetAnimVariation(int index) const;
    // True when `variant` may follow the variation at `index`.
    bool CheckAnimationDuplication(const AnimVariant& variant, int index) const;
    // The index of a variation that matches and repeats neither of the two
    // used before (either may be -1), drawn with equal chances; 0 when none.
    int GetRandomAnimVariant(const AnimVariantMatcher& matcher, int firstIndex, int secondIndex) const;

    // The loop duration for an object of `quality`: the quality's own time
    // when above 0 s, else the phase's loop time (-1 stays unset).
    TimeValue GetLoopTimer(int quality) const;

    // Applies one override object: the fixed fields it names, and every other
    // field of an overridable type into the extra object.
    void ApplyOverrides(const serialization::Object& overrides);

    // The value of `key` in the extra object, or `fallback` without a live one.
    template <class T>
    T LookupExtra(const char* key, const T& fallback) const
    {
        return m_Extra.Get<T>(key, fallback);
    }

    bool HasMAZType() const;
    // The outfit kind the phase dresses the Zeb in; Default without one.
    MAZDescription::Type GetMAZType() const;
    bool UseHobbyClothes() const;
    bool IncludeTimeoutForWait() const;
    bool ChooseRandomCloseBy() const;
    bool ChooseRandomOutside() const;
    bool ChooseRandomPeeCleanerTarget() const;
    bool ChooseRandomInPool() const;
    bool ChooseRandomInRoom() const;
    bool GetStartSoundWhenPhaseBegins() const;
    bool GetStopSoundWhenPhaseEnds() const;
    bool GetMagicBlending() const;
    bool IsInterruptable() const;
    Symbol GetCostume() const;
    Symbol GetOverrideID() const;
    Symbol GetSupportMotive() const;
    Symbol GetSound() const;
    Symbol GetChannel() const;
    Symbol GetPostureChange() const;
    Symbol GetLoopAnimSound() const;
    Symbol GetVocalisationEvent() const;
    Symbol GetIsSeatedAnim() const;
    Symbol GetScene() const;
    Symbol GetStateChange() const;
    Symbol GetStation3D() const;
    Symbol GetStation2D() const;
    // 1 for END, 2 for CONTINUE, 0 for anything else (START by default).
    int GetSupportAnimEndState() const;
    int32_t GetRelationshipUpdateInterval() const;
    int32_t GetZebcoinPrice() const;
    int32_t GetLoopSequenceCount() const;
    bool IsLoopSequence() const;
    int32_t GetLoopRepeats() const;
    float GetSupportMotiveIncrease() const;

private:
    Symbol m_ID;
    Symbol m_Anim;
    Symbol m_InjectAction;
    int32_t m_LoopTime = -1;
    CString m_SupportModel;
    Symbol m_SupportAnim;
    Symbol m_Motive;
    float m_MotiveIncrease = 0.0f;
    Symbol m_Posture;
    Symbol m_ObjectType;
    Symbol m_Event;
    bool m_Closest = false;
    bool m_NeedTable = false;
    Symbol m_Label;
    bool m_SyncConversations = false;
    serialization::Object m_Extra;
    vnstl::vector<AnimVariant> m_AnimVariations;
};

} // namespace qf::app
