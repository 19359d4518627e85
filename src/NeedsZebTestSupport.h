// Test support for what needs, buffs and traits ask of a live Zeb: a Zeb
// object that answers from fields the test sets, and registers itself under
// its id while it lives.
#pragma once

#include "definitions/ActionRelationshipEffect.h"
#include "people/IZebObject.h"

#include <algorithm>
#include <vector>

namespace qf::app::test {

// Stands in for a live Zeb by answering from a few fields and fixed neutral values. Construction
// registers the object under its id and destruction registers null for that id, so lookups depend
// on its lifetime. Tests set the action id, target and posture directly, while completed events
// collect through CompleteEvent and are read back by HasCompletedEvent.
class NeedsFakeZebObject final : public IZebObject {
public:
    explicit NeedsFakeZebObject(const Symbol& id, ZebRecord* record = nullptr) : m_ID(id), m_Record(record)
    {
        Register(m_ID, this);
    }
    ~NeedsFakeZebObject() override { Register(m_ID, nullptr); }
    // A copy would share the id, and its destructor would clear the registration while the first
    // object still lives.
    NeedsFakeZebObject(const NeedsFakeZebObject&) = delete;
    NeedsFakeZebObject& operator=(const NeedsFakeZebObject&) = delete;

    ZebRecord* GetZebRecord() const override { return m_Record; }
    const Action* GetAction() const override { return nullptr; }
    Symbol GetZebActionID() const override { return m_ActionID; }
    MapObject* GetZebActionArg1() const override { return m_Target; }
    IZebObject* GetZebActionArg1Zeb() const override { return nullptr; }
    bool IsDoingSupportAction() const override { return false; }
    bool IsCurrentActionPlatinum() const override { return false; }
    bool IsLearning() const override { return false; }
    bool IsHobbyTraining() const override { return false; }
    bool CareerPassNextLevelRequirements() const override { return false; }
    void SetCareer(const Symbol&, int, int) override {}
    float GetCurrentActionCompletionPercentage(int) const override { return 0.0f; }
    ActionRelationshipEffect GetRelationshipEffect(const Symbol&, const Symbol&) const override { return {}; }
    // Hands the amount back unchanged, so no requirement ever reduces it.
    int CheckXPRequirements(int xp, MapObject*) const override { return xp; }
    void CompleteEvent(const Symbol& event) override { m_Events.push_back(event); }
    bool HasCompletedEvent(const Symbol& event) const override
    {
        return std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end();
    }
    MapObject* GetPostureObject() const override { return m_Posture; }

    Symbol m_ActionID;
    MapObject* m_Target = nullptr;
    MapObject* m_Posture = nullptr;
    // Completing an event twice stores it twice, which does not change the lookup.
    std::vector<Symbol> m_Events;

private:
    Symbol m_ID;
    // Not owned and null by default; the test keeps the record alive while it is in use.
    ZebRecord* m_Record;
};

} // namespace qf::app::test
