// The relationship progress while a conversation moves it.
#include "savegame/RelationshipStatus.h"

#include "savegame/RelationshipData.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "definitions/Action.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "symbols/SymbolConstants.h"

namespace qf::app {

namespace {

// A missing Zeb or one without a record gives the empty symbol, which callers must tell apart from
// a real id.
Symbol RelationshipStatusZebId(const IZebObject* zeb)
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return record ? record->GetID() : Symbol();
}

// Null while there is no engine, scene or player; the conversation check then answers false.
const IZebObject* RelationshipStatusPlayerZeb()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    return scene ? scene->GetPlayerZeb() : nullptr;
}

// Whether `zeb` holds a conversation with a person that concerns the
// relationship and the player takes part in.
bool RelationshipStatusConversationApplies(const ZebRelationship& relationship, const IZebObject* zeb)
{
    if (!zeb)
        return false;
    const Action* action = zeb->GetAction();
    if (!action || !action->IsType(SYMBOL_ACTION_CONVERSATION))
        return false;
    const IZebObject* person = zeb->GetZebActionArg1Zeb();
    if (!person)
        return false;
    const Symbol id = RelationshipStatusZebId(zeb);
    // The empty id is refused before the comparison, since it would otherwise match a relationship
    // whose target is empty too.
    if (int(id) == 0 || id != relationship.GetTarget())
        return false;
    const IZebObject* player = RelationshipStatusPlayerZeb();
    return player && (player == zeb || player == person);
}

} // namespace

float RelationshipStatus::GetRealtimeProgress(const ZebRelationship& relationship, const IZebObject* zeb,
                                              Symbol& nextState) const
{
    if (!relationship.IsValid())
        return 0.0f;
    float start = m_Progress;
    if (!RelationshipStatusConversationApplies(relationship, zeb))
        return start;
    // A Zeb that supports the conversation follows the one it supports.
    const IZebObject* speaker = zeb;
    // Follows a single step: if the supported Zeb supports another in turn, its own effect and
    // completion are still the ones used.
    if (speaker->IsDoingSupportAction())
        speaker = speaker->GetZebActionArg1Zeb();
    const IZebObject* listener = speaker ? speaker->GetZebActionArg1Zeb() : nullptr;
    if (!listener)
        return 0.0f;

    const ActionRelationshipEffect effect =
        speaker->GetRelationshipEffect(speaker->GetZebActionID(), RelationshipStatusZebId(listener));
    // Used while no definitions are loaded. Each state is then unknown and predicted as full, so a
    // start of 0.5 at half completion gives 0.75.
    static const RelationshipData kRelationshipStatusNoStates;
    const RelationshipData& data = RelationshipData::m_Instance ? *RelationshipData::m_Instance
                                                                : kRelationshipStatusNoStates;
    const Symbol state = relationship.GetRelationshipState();
    // The effect is added before truncating, so fractions count together: 5.6 + 2.5 = 8.1 becomes
    // 8, where truncating first would give 7. The sum is taken in double and TruncateLevel holds
    // it to the int range.
    const RelationshipStatus predicted = data.GetRelationshipStatus(
        state,
        RelationshipData::TruncateLevel(double(relationship.GetFriendshipLevel()) +
                                        double(effect.GetAffectFriendshipAmount())),
        RelationshipData::TruncateLevel(double(relationship.GetRomanceLevel()) +
                                        double(effect.GetAffectRomanceAmount())));
    // A state already full that the conversation would leave starts again.
    if (predicted.GetNextState() != state && start == 1.0f && !predicted.NeedsAction())
        start = 0.0f;
    // Written only on this path; the early returns above leave the caller's value as it was.
    nextState = predicted.GetNextState();
    // Moves in a straight line from the start to the prediction: completion 0 gives the start, 1
    // the prediction. The result falls when the prediction is lower.
    return start + (predicted.GetProgress() - start) * speaker->GetCurrentActionCompletionPercentage(0);
}

} // namespace qf::app
