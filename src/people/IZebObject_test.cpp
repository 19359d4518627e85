// The live-Zeb registry and the installable action length.
#include "people/ActionLength.h"
#include "people/IZebObject.h"

#include <gtest/gtest.h>

namespace qf::app {

// The effect's own class belongs to the game definitions, which this base
// never links; a fake needs only some complete type to return.
class ActionRelationshipEffect {};

namespace {

// Overrides just the pure virtuals of IZebObject, with neutral answers, so it can be instantiated;
// the rest keeps the base defaults. A new pure virtual there stops these tests compiling until it
// is overridden here.
class FakeZebObject : public IZebObject {
public:
    ZebRecord* GetZebRecord() const override { return nullptr; }
    const Action* GetAction() const override { return nullptr; }
    Symbol GetZebActionID() const override { return Symbol(); }
    IMapObject* GetZebActionArg1() const override { return nullptr; }
    IZebObject* GetZebActionArg1Zeb() const override { return nullptr; }
    bool IsDoingSupportAction() const override { return false; }
    bool IsCurrentActionPlatinum() const override { return false; }
    bool IsLearning() const override { return false; }
    bool IsHobbyTraining() const override { return false; }
    bool CareerPassNextLevelRequirements() const override { return false; }
    void SetCareer(const Symbol&, int, int) override {}
    float GetCurrentActionCompletionPercentage(int) const override { return 0.0f; }
    ActionRelationshipEffect GetRelationshipEffect(const Symbol&, const Symbol&) const override { return {}; }
    int CheckXPRequirements(int xp, IMapObject*) const override { return xp; }
    void CompleteEvent(const Symbol& event) override { m_LastEvent = event; }
    IMapObject* GetPostureObject() const override { return nullptr; }

    Symbol m_LastEvent;
};

TEST(IZebObject, RegisteredZebsAreFoundByIdUntilRemoved)
{
    FakeZebObject first;
    FakeZebObject second;
    // The registry keeps raw pointers in a static map that outlives this test, so both locals must
    // be unregistered before they go out of scope.
    IZebObject::Register(Symbol("ADULT_1"), &first);
    IZebObject::Register(Symbol("ADULT_2"), &second);
    EXPECT_EQ(IZebObject::Find(Symbol("ADULT_1")), &first);
    EXPECT_EQ(IZebObject::Find(Symbol("ADULT_2")), &second);
    EXPECT_EQ(IZebObject::Find(Symbol("ADULT_3")), nullptr);

    // Overwrites the entry, leaving the second fake under two ids at once.
    IZebObject::Register(Symbol("ADULT_1"), &second);
    EXPECT_EQ(IZebObject::Find(Symbol("ADULT_1")), &second);
    // Null erases this id alone; ADULT_2 stays registered for the last check.
    IZebObject::Register(Symbol("ADULT_1"), nullptr);
    EXPECT_EQ(IZebObject::Find(Symbol("ADULT_1")), nullptr);
    // Also drops the remaining pointer to a local; EXPECT failures do not return early, so this is
    // still reached.
    IZebObject::UnregisterAll();
    EXPECT_EQ(IZebObject::Find(Symbol("ADULT_2")), nullptr);
}

// Answers by whether a Zeb arrives, which shows the argument is forwarded. 4000000000 is above the
// int32_t maximum of 2147483647, so a signed conversion on the way would show.
uint32_t ActionLengthTestAnswer(const IZebObject* zeb, const Action*, const IMapObject*, const IObjectType*)
{
    return zeb ? 1500u : 4000000000u;
}

TEST(ActionLength, ZeroUntilInstalledThenTheInstalledAnswer)
{
    // Holds only while nothing else in the process has left a function installed.
    EXPECT_EQ(GetLengthOfAction(nullptr, nullptr, nullptr, nullptr), 0u);
    SetActionLengthFunction(&ActionLengthTestAnswer);
    FakeZebObject zeb;
    EXPECT_EQ(GetLengthOfAction(&zeb, nullptr, nullptr, nullptr), 1500u);
    EXPECT_EQ(GetLengthOfAction(nullptr, nullptr, nullptr, nullptr), 4000000000u);
    // Puts back the process-wide default, which later tests would otherwise not see.
    SetActionLengthFunction(nullptr);
    EXPECT_EQ(GetLengthOfAction(&zeb, nullptr, nullptr, nullptr), 0u);
}

} // namespace
} // namespace qf::app
