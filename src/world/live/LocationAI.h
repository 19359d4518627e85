// The driver a lot may carry: it puts the lot's own people in and is told of
// the lot's frames, idle people and phase events. Only the two developer test
// houses carry one: a memory test that fills the house with ten generated
// Zebs, and an action test in which one Zeb tries every action of every
// buyable object type and the actions after which it is not left idle and
// standing are noted.
#pragma once

#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace qf::app {

class IPlacedObjectScene;
class MapObject;
class ObjectType;
class ZebObject;

class LocationAI {
public:
    virtual ~LocationAI() = default;

    virtual void SpawnLocationZebs() = 0;
    // Every frame, with the frame time.
    virtual void UpdateEvents(int32_t ms) = 0;
    // From a person's idle update, and from its phase actions.
    virtual void CheckZebNeeds(ZebObject* zeb) = 0;
    virtual void EventTriggered(Symbol event, Symbol phase, ZebObject* zeb, MapObject* object) = 0;

    // The driver of the house being prepared: the memory test for
    // HOUSE_MEM_TEST, the action test for HOUSE_ACTION_TEST, none for any
    // other house.
    static std::shared_ptr<LocationAI> MakeForHouse(const Symbol& house, IPlacedObjectScene* scene);
    static std::shared_ptr<LocationAI> MakeMemTestAI(IPlacedObjectScene* scene);
    static std::shared_ptr<LocationAI> MakeActionTestAI(IPlacedObjectScene* scene);
};

class MemTestAI final : public LocationAI {
public:
    explicit MemTestAI(IPlacedObjectScene* scene) : m_Scene(scene) {}

    // Ten generated Zebs, made once and loaded in a row.
    void SpawnLocationZebs() override;
    void UpdateEvents(int32_t) override {}
    void CheckZebNeeds(ZebObject*) override {}
    void EventTriggered(Symbol, Symbol, ZebObject*, MapObject*) override {}

private:
    IPlacedObjectScene* m_Scene;
};

// An action after which the test Zeb was not left idle and standing.
struct FailReason {
    Symbol m_ActionID;
    Symbol m_PhaseID;
    const char* m_Reason = nullptr;
};

class ActionTestAI final : public LocationAI {
public:
    static constexpr const char* kTestZebID = "ZEB_CRASH_DUMMY";

    explicit ActionTestAI(IPlacedObjectScene* scene) : m_Scene(scene) {}
    ~ActionTestAI() override;

    // The sorted types, and the test Zeb made the player.
    void SpawnLocationZebs() override;
    // An idle test Zeb gets the next untried action; a busy one has its
    // action completed once and is checked.
    void UpdateEvents(int32_t ms) override;
    void CheckZebNeeds(ZebObject*) override {}
    void EventTriggered(Symbol, Symbol, ZebObject*, MapObject*) override {}
    // Makes sure the test object is of the current type.
    void SpawnObject();

    // The order of the types: by id text, byte for byte.
    static bool cmp_ObjectType(const ObjectType* first, const ObjectType* second);

    bool IsFinished() const { return m_Finished; }
    // Recorded only, never shown.
    const std::vector<FailReason>& GetFailures() const { return m_Failures; }
    MapObject* GetTestObject() const { return m_TestObject.get(); }

private:
    // The next action to try, moving the cursor over the types as needed;
    // false when the types ran out.
    bool FindNextAction(Symbol& actionId);
    bool IsTestedType(const ObjectType* type) const;

    IPlacedObjectScene* m_Scene;
    std::vector<const ObjectType*> m_Types;
    size_t m_Cursor = 0;
    Symbol m_TestZeb;
    // Held, so that a scene that drops it first leaves nothing dangling.
    qf::Ref<MapObject> m_TestObject;
    const ObjectType* m_CurrentType = nullptr;
    size_t m_NextAction = 0;
    bool m_Handled = false;
    bool m_Finished = false;
    std::unordered_set<Symbol> m_Tried;
    std::vector<FailReason> m_Failures;
    Symbol m_ActionID;
};

} // namespace qf::app
