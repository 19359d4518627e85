// The game's sound events: the event path made from a sound symbol.
#include "sound/GameSoundManager.h"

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

} // namespace
} // namespace qf::app::sound
