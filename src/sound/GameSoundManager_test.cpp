// The game's sound events: the event path made from a sound symbol, and
// the end of a handle's sound as its sound-complete callback hears it.
#include "sound/GameSoundManager.h"

#include "qf/Timestep.h"
#include "vectormath/Point3.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// Every sound is silent until the sound layer plays them: one ends on the
// first update after it started, never inside the call that started it.
TEST(GameSoundManager, AHandlesSilentSoundEndsOnTheNextUpdateOnce)
{
    const Vectormath::Aos::Point3 origin(0.0f, 0.0f, 0.0f);
    GameSoundManager& sounds = GameSoundManager::GetInstance();
    std::vector<std::string> heard;
    GameSoundManager::AutoSoundHandle handle;
    handle.SetSoundCompleteCallback([&heard, &handle, &origin] {
        heard.push_back(handle.GetSound().c_str());
        // A sound started by the callback ends on the update after.
        if (handle.GetSound() == Symbol("SOUND_FIRST"))
            handle.PlaySound(Symbol("SOUND_SECOND"), origin);
    });
    handle.PlaySound(Symbol("SOUND_FIRST"), origin);
    EXPECT_TRUE(heard.empty());
    sounds.Update(Timestep(16));
    EXPECT_EQ(heard, (std::vector<std::string> { "SOUND_FIRST" }));
    sounds.Update(Timestep(16));
    EXPECT_EQ(heard, (std::vector<std::string> { "SOUND_FIRST", "SOUND_SECOND" }));
    sounds.Update(Timestep(16));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(handle.GetSound(), Symbol("SOUND_SECOND")) << "an ended sound stays the handle's";
}

TEST(GameSoundManager, AStoppedReplacedOrGoneHandleHearsNoEnd)
{
    const Vectormath::Aos::Point3 origin(0.0f, 0.0f, 0.0f);
    GameSoundManager& sounds = GameSoundManager::GetInstance();
    int ends = 0;
    GameSoundManager::AutoSoundHandle stopped;
    stopped.SetSoundCompleteCallback([&ends] { ++ends; });
    stopped.PlaySound(Symbol("SOUND_A"), origin);
    stopped.Stop();
    auto gone = std::make_unique<GameSoundManager::AutoSoundHandle>();
    gone->SetSoundCompleteCallback([&ends] { ++ends; });
    gone->PlaySound(Symbol("SOUND_B"), origin);
    gone.reset();
    // Playing again replaces the sound: one end, the new sound's.
    GameSoundManager::AutoSoundHandle replaced;
    replaced.SetSoundCompleteCallback([&ends] { ++ends; });
    replaced.PlaySound(Symbol("SOUND_C"), origin);
    replaced.PlaySound(Symbol("SOUND_D"), origin);
    // A copy plays nothing of the original's.
    const GameSoundManager::AutoSoundHandle copy(replaced);
    sounds.Update(Timestep(16));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(copy.GetSound(), Symbol("SOUND_D"));
}

} // namespace
} // namespace qf::app::sound
