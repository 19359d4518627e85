// The register of burning objects on its own: when it rings and silences the
// alarms, and what forgetting a visit's fires does to them.
#include "app/SceneFireRegister.h"

#include "qf/RefCounted.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app::test {
namespace {

// Records each call of the alarm callback in order, so a test can check both how often the alarms
// were switched and which way.
class SceneFireRegisterTest : public ::testing::Test {
public:
    qf::Ref<MapObject> Make(const char* id)
    {
        return qf::Ref<MapObject>(new MapObject(Symbol("OBJECT_TEST_LAMP"), Symbol(id)));
    }

    // Declared before the register, whose callback writes to it, so it is built first and
    // destroyed last.
    std::vector<bool> m_Switches;
    SceneFireRegister m_Register { [this](bool on) { m_Switches.push_back(on); } };
};

TEST_F(SceneFireRegisterTest, TheAlarmsSwitchOnlyWhenTheFirstFireStartsAndTheLastGoesOut)
{
    // These references keep the objects alive for the test, as the register stores plain pointers.
    const qf::Ref<MapObject> stove = Make("stove");
    const qf::Ref<MapObject> sofa = Make("sofa");
    const qf::Ref<MapObject> lamp = Make("lamp");

    // Neither null nor an object that was not listed may reach the callback.
    m_Register.Register(nullptr);
    m_Register.Unregister(stove.get());
    EXPECT_TRUE(m_Switches.empty());

    m_Register.Register(stove.get());
    m_Register.Register(sofa.get());
    // Registering the stove again must neither ring a second time nor list it twice.
    m_Register.Register(stove.get());
    EXPECT_EQ(m_Switches, (std::vector<bool> { true }));
    EXPECT_EQ(m_Register.GetObjects(), (std::vector<MapObject*> { stove.get(), sofa.get() }));

    // The lamp was never listed and the stove leaves twice; the sofa still burns, so no switch to
    // false may come yet.
    m_Register.Unregister(lamp.get());
    m_Register.Unregister(stove.get());
    m_Register.Unregister(stove.get());
    EXPECT_EQ(m_Switches, (std::vector<bool> { true }));
    m_Register.Unregister(sofa.get());
    EXPECT_EQ(m_Switches, (std::vector<bool> { true, false }));
    EXPECT_FALSE(m_Register.IsAnyBurning());
}

TEST_F(SceneFireRegisterTest, ForgettingTheFiresLeavesTheAlarmsAloneAndTheNextFireRingsThemAgain)
{
    const qf::Ref<MapObject> stove = Make("stove");
    const qf::Ref<MapObject> sofa = Make("sofa");
    m_Register.Register(stove.get());
    m_Register.Clear();
    // Still the single true from the stove: Clear empties the list without calling back.
    EXPECT_EQ(m_Switches, (std::vector<bool> { true }));
    EXPECT_FALSE(m_Register.IsAnyBurning());
    EXPECT_EQ(m_Register.GetClosest(Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f)), nullptr);

    // The forgotten object going out later changes nothing.
    m_Register.Unregister(stove.get());
    EXPECT_EQ(m_Switches, (std::vector<bool> { true }));
    // A second true follows with no false between, because the register goes by its empty list and
    // not by the last state it sent.
    m_Register.Register(sofa.get());
    EXPECT_EQ(m_Switches, (std::vector<bool> { true, true }));
}

} // namespace
} // namespace qf::app::test
