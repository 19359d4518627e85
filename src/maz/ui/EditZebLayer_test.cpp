// The editor screens' state: the telemetry context keeps its end, each
// screen keeps what it was opened for, and a shown character-creation screen
// waits for the player while its ending hands the game back to a load from
// the save.
#include "maz/ui/EditZebLayer.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZSalonLayer.h"

#include "game/IGameApplication.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

TEST(EditZebLayer, TelemetryContextKeepsItsLastTwentyCharacters)
{
    struct Case {
        const wchar_t* m_Context;
        const wchar_t* m_Kept;
    };
    const std::vector<Case> cases = {
        { L"", L"" },
        { L"salon", L"salon" },
        { L"abcdefghijklmnopqrst", L"abcdefghijklmnopqrst" },
        { L"abcdefghijklmnopqrstu", L"bcdefghijklmnopqrstu" },
        { L"0123456789abcdefghijklmnopqrstuvwxyz", L"ghijklmnopqrstuvwxyz" },
    };
    for (const Case& c : cases) {
        MAZLayer editor(nullptr, nullptr, 2);
        editor.SetTelemetryContext(String(c.m_Context));
        EXPECT_EQ(editor.GetTelemetryContext(), String(c.m_Kept)) << "context of length " << String(c.m_Context).size();
    }
}

TEST(EditZebLayer, ScreensKeepWhatTheyWereOpenedFor)
{
    MAZLayer editor(nullptr, nullptr, 3);
    EXPECT_EQ(editor.GetMode(), 3);
    EXPECT_STREQ(editor.GetName(), "MAZLayer");
    MAZSalonLayer salon(Symbol("SHOP_SALON"), nullptr);
    EXPECT_EQ(salon.GetShopId(), Symbol("SHOP_SALON"));
    EXPECT_EQ(salon.GetZebRecord(), nullptr);
    EXPECT_STREQ(salon.GetName(), "EditZebLayer");
}

// An application whose loads are refused a given number of times, then
// start; it counts what it was asked.
class StandInApplication : public IGameApplication {
public:
    explicit StandInApplication(int refusals) : m_Refusals(refusals) { RegisterApplication(this); }
    ~StandInApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    bool LoadGame(bool resetData, bool useDownloadedSave) override
    {
        EXPECT_FALSE(resetData);
        EXPECT_FALSE(useDownloadedSave);
        ++m_Asked;
        if (m_Refusals > 0) {
            --m_Refusals;
            return false;
        }
        ++m_Started;
        return true;
    }
    int m_Refusals;
    int m_Asked = 0;
    int m_Started = 0;
};

TEST(EditZebLayer, AShownEditorWaitsForThePlayerAndItsEndingHandsBackToALoadOfTheSave)
{
    struct Case {
        const char* m_Name;
        int m_Mode;
        bool m_ZebDiscarded;
    };
    const std::vector<Case> cases = {
        { "the ZEB button's clothes shop", MAZLayer::kModeFromGame | MAZLayer::kModeClothesOnly, false },
        { "an edit of a Zeb's looks", MAZLayer::kModeFromGame, false },
        { "a Zeb new to the game", MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb, true },
        { "the first Zeb of a new game", MAZLayer::kModeFirstZeb, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A load under way refuses the first ask.
        StandInApplication application(1);
        // A new game from the published template, its first Zeb being made.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        auto save = std::make_shared<SaveGame>();
        VFS::GetVFS()->Clear();
        ASSERT_TRUE(save->IsLoaded());
        save->SetExistence(SaveGame::kMAZCreate);
        auto database = std::make_shared<serialization::Database>();
        serialization::Object object = database->CreateObject();
        object.Set("zebid", Symbol("ZEB_TEST_EDITED"));
        auto zeb = std::make_shared<ZebRecord>(nullptr, database, object);
        auto editor = std::make_shared<MAZLayer>(save, zeb, c.m_Mode);
        std::vector<std::string> callbacks;
        editor->SetOnAcceptCallback([&callbacks] { callbacks.emplace_back("accept"); });
        editor->SetOnAbandonCallback([&callbacks] { callbacks.emplace_back("abandon"); });

        // Shown, the screen answers nothing by itself however long it shows.
        LayerStack stack;
        stack.Push(editor);
        for (int frame = 0; frame < 30; ++frame)
            stack.OnUpdate(Timestep(16));
        EXPECT_TRUE(editor->IsShown());
        EXPECT_EQ(application.m_Asked, 0) << "the screen ended without the player";
        EXPECT_FALSE(editor->IsReloadRequested());
        EXPECT_EQ(save->GetExistence(), SaveGame::kMAZCreate);
        EXPECT_FALSE(zeb->IsDead());
        EXPECT_TRUE(callbacks.empty());

        // The player leaves: the refused load is asked again on the next
        // update, never after it started.
        editor->ExitMAZ();
        for (int frame = 0; frame < 3; ++frame)
            stack.OnUpdate(Timestep(16));
        EXPECT_EQ(application.m_Asked, 2) << "asked again after the refusal, never after the start";
        EXPECT_EQ(application.m_Started, 1);
        EXPECT_TRUE(editor->HasReloadStarted());
        EXPECT_EQ(save->GetExistence(), SaveGame::kMAZCreate);
        EXPECT_EQ(zeb->IsDead(), c.m_ZebDiscarded);
        EXPECT_EQ(callbacks, std::vector<std::string> { "abandon" });
    }
}

} // namespace
} // namespace qf::app
