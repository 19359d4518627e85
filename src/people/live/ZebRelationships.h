// A person's relationships and company: friendship and romance moved by the
// effects of actions, state changes with their milestone rewards, answers to
// others' actions and events, the two conversation states, and the
// household questions (talkable, babysitting, moving in, shared actions).
// The relationships themselves are kept in the person's record.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class Action;
class ActionRelationshipEffect;
class IMapObject;
class IZebObject;
class MapObject;
class ZebObject;

class ZebRelationships {
public:
    // The person is reached through its public members only.
    explicit ZebRelationships(ZebObject& person);

    // ---- effects, levels and states ----
    ActionRelationshipEffect GetRelationshipEffect(const Symbol& actionId, const Symbol& targetId) const;
    void ApplyRelationshipEffect(const ActionRelationshipEffect& effect, IZebObject* other, int count);
    void AdjustRelationshipLevels(ZebObject* other, float friendship, float romance);
    void ChangeRelationshipState(ZebObject* other, const Symbol& newState);
    void OnRelationshipStateChange(ZebObject* other, const Symbol& oldState, const Symbol& newState);

    // ---- responses ----
    bool RespondToAction(const Symbol& action, ZebObject* actor);
    bool RespondToEvent(const Symbol& event, MapObject* source, MapObject* target);

    // ---- conversations and the attention and listening states ----
    void SetConversation(ZebObject* a, ZebObject* b);
    void ClearConversation();
    bool IsSeatedConversation() const;
    void ZebUpdateGetAttention(int frameMS);
    void ZebUpdateListen(int frameMS);

    // ---- company and household ----
    bool IsZebTalkableTo(ZebObject* other) const;
    uint32_t GetActorFlags() const;
    void GetAppropriateZebToZebActions(std::vector<const Action*>& out, ZebObject* other) const;
    bool IsMarried() const;
    bool IsBabysitting() const;
    bool NeedsToTakeCareOfBabyInCot() const;
    int CheckXPRequirements(int xp, IMapObject* placedObject) const;
    bool GetAskToMoveInFailMessage(ZebObject* other, String& text) const;

private:
    // How far a talker may stand from the person whose attention it wants,
    // and how long it tries.
    static constexpr float kGetAttentionRange = 48.0f;
    static constexpr int32_t kGetAttentionTimeoutMS = 4000;

    ZebObject& m_Person;
};

} // namespace qf::app
