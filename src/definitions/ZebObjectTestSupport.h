// Test support for what actions, needs, buffs and traits ask of a live Zeb:
// a Zeb object that answers from fields the test sets, remembers the placed
// object its experience was checked against, and registers itself under its
// id (when it has one) while it lives.
#pragma once

#include "definitions/ActionRelationshipEffect.h"
#include "people/IZebObject.h"

#include <algorithm>
#include <vector>

namespace qf::app::test {

// Tests write the public fields directly and the overrides hand them back unchanged, with no game
// logic between. The pointers are borrowed: nothing here deletes them, so the test must keep their
// targets alive while the fake is in use.
class FakeZebObject : public IZebObject {
public:
    // An id whose number is 0, as the default is meant to be, leaves the object unregistered.
    explicit FakeZebObject(const Symbol& id = Symbol(), ZebRecord* record = nullptr) : m_ID(id), m_Record(record)
    {
        if (int(m_ID) != 0)
            Register(m_ID, this);
    }
    ~FakeZebObject() override
    {
        // Replaces the entry with null, since the registered pointer would otherwise dangle after
        // this object is gone.
        if (int(m_ID) != 0)
            Register(m_ID, nullptr);
    }
    // The registration holds this object's address. A copy would carry the same id, and its
    // destructor would clear the original's entry.
    FakeZebObject(const FakeZebObject&) = delete;
    FakeZebObject& operator=(const FakeZebObject&) = delete;

    ZebRecord* GetZebRecord() const override { return m_Record; }
    const Action* GetAction() const override { return m_Action; }
    Symbol GetZebActionID() const override { return m_ActionID; }
    IMapObject* GetZebActionArg1() const override { return m_Target; }
    IZebObject* GetZebActionArg1Zeb() const override { return m_PersonArgument; }
    bool IsDoingSupportAction() const override { return m_SupportAction; }
    bool IsCurrentActionPlatinum() const override { return m_Platinum; }
    bool IsLearning() const override { return m_Learning; }
    bool IsHobbyTraining() const override { return m_HobbyTraining; }
    bool CareerPassNextLevelRequirements() const override { return m_PassesNextLevel; }
    // Remembers each change the Zeb is asked for.
    void SetCareer(const Symbol& career, int level, int optionalStartTimeIndex) override
    {
        // Only records the request; no answer of the fake changes.
        m_CareerChanges.push_back({career, level, optionalStartTimeIndex});
    }
    float GetCurrentActionCompletionPercentage(int) const override { return m_Completion; }
    // Gives the same effect whichever two symbols are asked about.
    ActionRelationshipEffect GetRelationshipEffect(const Symbol&, const Symbol&) const override { return m_Effect; }
    int CheckXPRequirements(int xp, IMapObject* placedObject) const override
    {
        // The method is const, so the field it writes is mutable. The experience comes back
        // unreduced: 50 in gives 50 out.
        m_CheckedObject = placedObject;
        return xp;
    }
    // Repeated events are kept as separate entries, so tests can count completions.
    void CompleteEvent(const Symbol& event) override { m_Events.push_back(event); }
    bool HasCompletedEvent(const Symbol& event) const override
    {
        return std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end();
    }
    IMapObject* GetPostureObject() const override { return m_Posture; }

    Symbol m_ActionID;
    const Action* m_Action = nullptr;
    IZebObject* m_PersonArgument = nullptr;
    bool m_SupportAction = false;
    float m_Completion = 0.0f;
    ActionRelationshipEffect m_Effect;
    bool m_Learning = false;
    bool m_HobbyTraining = false;
    bool m_PassesNextLevel = false;
    struct CareerChange {
        Symbol m_Career;
        int m_Level;
        int m_OptionalStartTimeIndex;
    };
    std::vector<CareerChange> m_CareerChanges;
    IMapObject* m_Target = nullptr;
    IMapObject* m_Posture = nullptr;
    bool m_Platinum = false;
    std::vector<Symbol> m_Events;
    // Null both before any check and after a check without a placed object.
    mutable IMapObject* m_CheckedObject = nullptr;

private:
    Symbol m_ID;
    ZebRecord* m_Record;
};

} // namespace qf::app::test
