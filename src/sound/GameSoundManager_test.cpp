// The game's sound events: the event path made from a sound symbol, and
// positioned and interface sounds told apart.
#include "sound/GameSoundManager.h"

#include "vectormath/Point3.h"

#include <gtest/gtest.h>

namespace qf::app::sound {
namespace {

TEST(GameSoundManager, TheEventPathIsTheLowerCaseTextWithSlashesForUnderscores)
{
    struct Case {
        const char* m_Symbol;
        const char* m_Path;
    };
    const Case cases[] = {
        {"SOUND_UI_GENERIC_SELECTITEM", "sound/ui/generic/selectitem"},
        {"Sound_Mixed_Case", "sound/mixed/case"},
        {"_LEADING__DOUBLE_", "/leading//double/"},
        {"NOUNDERSCORE", "nounderscore"},
        {"SOUND_2D_7", "sound/2d/7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSoundManager::EventPathOf(Symbol(c.m_Symbol)), c.m_Path) << c.m_Symbol;
}

TEST(GameSoundManager, PositionedAndInterfaceSoundsAreRecordedInOrder)
{
    GameSoundManager& sounds = GameSoundManager::GetInstance();
    sounds.ClearPlayed();
    sounds.PlaySound(Symbol("SOUND_OBJ_DOOR"), Vectormath::Aos::Point3(1.0f, 2.0f, 3.0f));
    sounds.PlaySound2D(Symbol("SOUND_UI_CLICK"));
    const auto& played = sounds.GetPlayed();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].m_Event, "sound/obj/door");
    EXPECT_TRUE(played[0].m_Positioned);
    EXPECT_EQ(played[0].m_Z, 3.0f);
    EXPECT_EQ(played[1].m_Event, "sound/ui/click");
    EXPECT_FALSE(played[1].m_Positioned);
    sounds.ClearPlayed();
}

} // namespace
} // namespace qf::app::sound
