// The tutorial help over a small help database built for the test: which
// entry an event runs and when, the effects in data order, guides set up for
// build mode, and tutorial dialogs shown once per save game.
#include "notifications/ui/HelpManager.h"

#include "DatabaseBuilder.h"
#include "RecordingDialogsDirector.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::CString;
using qf::VFS;
using qf::app::GameLayer;
using qf::app::HelpGuideWidget;
using qf::app::HelpLayer;
using qf::app::HelpManager;
using qf::app::IHelpManager;
using qf::app::INotificationDirector;
using qf::app::SaveGame;
using qf::app::Symbol;

// The enum's order differs from the positions a reader might assume, so
// that only integers taken from the data give the right occurrences:
// Always = 0 (also the default), Never = 1, NeverButEnabledByEvent = 2.
constexpr const char* kHelpData = R"({
  "structs": [
    {"name": "GameGuideEffect", "fields": [{"name": "guideID", "type": "TYPE_SYMBOL"}, {"name": "arg1", "type": "TYPE_SYMBOL"}, {"name": "argCat", "type": "TYPE_INT32"}, {"name": "argCat_ext", "type": "TYPE_INT32"}]},
    {"name": "EnableTutorialEffect", "fields": [{"name": "triggerEventID", "type": "TYPE_SYMBOL"}]},
    {"name": "ResetTutorialEffect", "fields": [{"name": "triggerEventID", "type": "TYPE_SYMBOL"}]},
    {"name": "DisableTutorialEffect", "fields": [{"name": "triggerEventID", "type": "TYPE_SYMBOL"}]},
    {"name": "MAZHighlightEnableEffect", "fields": [{"name": "entityid", "type": "TYPE_STRING"}, {"name": "enable", "type": "TYPE_BOOL"}]},
    {"name": "FutureEffect", "fields": [{"name": "triggerEventID", "type": "TYPE_SYMBOL"}]}
  ],
  "enums": [
    {"name": "TutorialOccurrence", "values": 1},
    {"name": "BuyCategory", "values": 4},
    {"name": "BuyCategoryExt", "values": 5}
  ],
  "objects": [
    {"kind": "object", "fields": [
      {"name": "tutorials", "type": "TYPE_OBJECT", "value": 2},
      {"name": "dialogs", "type": "TYPE_OBJECT", "value": 3}
    ]},
    {"kind": "array", "type": "TYPE_STRING", "elements": ["Always", "Never", "NeverButEnabledByEvent"]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [6, 8, 10, 12, 14, 16, 18, 20]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [35, 36]},
    {"kind": "array", "type": "TYPE_STRING", "elements": ["Specials", "Kitchen"]},
    {"kind": "array", "type": "TYPE_STRING", "elements": ["Inventory"]},
    {"kind": "object", "fields": [
      {"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": "EV_ARMED"},
      {"name": "occurrence", "type": "TYPE_INT32", "value": 2},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 7}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [22]},
    {"kind": "object", "fields": [
      {"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": "EV_NEVER"},
      {"name": "occurrence", "type": "TYPE_INT32", "value": 1},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 9}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [23]},
    {"kind": "object", "fields": [
      {"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": "EV_ALWAYS"},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 11}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [24]},
    {"kind": "object", "fields": [
      {"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": "EV_ALWAYS"},
      {"name": "occurrence", "type": "TYPE_INT32", "value": 0},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 13}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [25]},
    {"kind": "object", "fields": [
      {"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": "EV_ORDER"},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 15}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [26, 27, 28, 29, 30, 31]},
    {"kind": "object", "fields": [
      {"name": "occurrence", "type": "TYPE_INT32", "value": 0},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 17}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [32]},
    {"kind": "object", "fields": [
      {"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": "EV_RESET"},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 19}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [33]},
    {"kind": "object", "fields": [
      {"name": "triggerEvent", "type": "TYPE_SYMBOL", "value": "EV_ENABLE"},
      {"name": "effects", "type": "TYPE_OBJECT", "value": 21}
    ]},
    {"kind": "array", "type": "TYPE_OBJECT", "elements": [34]},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "G_ARMED", "arg1": "NODE_A", "argCat": 0, "argCat_ext": 0}},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "G_NEVER", "arg1": "NODE_N", "argCat": 0, "argCat_ext": 0}},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "G_ALWAYS", "arg1": "NODE_W", "argCat": 2, "argCat_ext": 1}},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "G_SECOND", "arg1": "NODE_S", "argCat": 0, "argCat_ext": 0}},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "G_FIRST", "arg1": "NODE_1", "argCat": 0, "argCat_ext": 0}},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "", "arg1": "", "argCat": 0, "argCat_ext": 0}},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "G_LAST", "arg1": "NODE_2", "argCat": 0, "argCat_ext": 0}},
    {"kind": "struct", "struct": "FutureEffect", "values": {"triggerEventID": "EV_NEVER"}},
    {"kind": "struct", "struct": "DisableTutorialEffect", "values": {"triggerEventID": "EV_ALWAYS"}},
    {"kind": "struct", "struct": "MAZHighlightEnableEffect", "values": {"entityid": "HEAD_NODE", "enable": true}},
    {"kind": "struct", "struct": "GameGuideEffect", "values": {"guideID": "G_NOEVENT", "arg1": "NODE_X", "argCat": 0, "argCat_ext": 0}},
    {"kind": "struct", "struct": "ResetTutorialEffect", "values": {"triggerEventID": "EV_ARMED"}},
    {"kind": "struct", "struct": "EnableTutorialEffect", "values": {"triggerEventID": "EV_ARMED"}},
    {"kind": "object", "fields": [
      {"name": "dialogID", "type": "TYPE_SYMBOL", "value": "DLG_ONE"},
      {"name": "layoutID", "type": "TYPE_STRING", "value": "layout_one"}
    ]},
    {"kind": "object", "fields": [
      {"name": "dialogID", "type": "TYPE_SYMBOL", "value": "DLG_ONE"},
      {"name": "layoutID", "type": "TYPE_STRING", "value": "layout_shadowed"}
    ]}
  ]
})";

std::shared_ptr<qf::serialization::Database> BuildHelpData()
{
    auto database = std::make_shared<qf::serialization::Database>();
    std::string error;
    const std::string json = kHelpData;
    EXPECT_TRUE(zdb::DatabaseBuilder::Build(json.data(), json.size(), *database, error)) << error;
    return database;
}

// A help over the test data with a game layer holding a help layer, a save
// game and a recording director registered.
class HelpManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        const std::string root = zt::MakeTempDir("help-manager");
        std::filesystem::create_directories(root + "/savegames");
        VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), CString((root + "/savegames").c_str()),
                             "/savegames");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        INotificationDirector::Register(&m_Director);
        m_Game = std::make_shared<GameLayer>();
        m_Game->SetHelpLayer(m_HelpLayer);
        m_Help = std::make_unique<HelpManager>(BuildHelpData());
        IHelpManager::Register(m_Help.get());
        HelpManager::SetCharacterHighlight(
            [this](const CString& entity, bool visible) { m_Highlights.emplace_back(entity.c_str(), visible); });
    }
    void TearDown() override
    {
        HelpManager::SetCharacterHighlight(nullptr);
        IHelpManager::Deregister(m_Help.get());
        m_Help.reset();
        m_Game.reset();
        INotificationDirector::Deregister(&m_Director);
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        SaveGame::ReopenSafeSaveFile();
        VFS::GetVFS()->Clear();
    }

    // The ids of the help layer's guides, in order.
    std::vector<std::string> Guides()
    {
        std::vector<std::string> ids;
        for (const HelpGuideWidget::GuideWidget& guide : m_HelpLayer->GetOrCreateGuideWidget()->GetGuides())
            ids.emplace_back(guide.m_GuideID.c_str());
        return ids;
    }
    // Runs the event, and whether its entry put its guide up.
    bool Runs(const char* event, const char* guide)
    {
        m_HelpLayer->GetOrCreateGuideWidget()->ClearGuides();
        m_Help->NotifyCompleteEvent(Symbol(event));
        return m_HelpLayer->GetOrCreateGuideWidget()->HasGuide(Symbol(guide));
    }

    qf::app::TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    qf::app::RecordingDialogsDirector m_Director;
    std::shared_ptr<GameLayer> m_Game;
    std::shared_ptr<HelpLayer> m_HelpLayer = std::make_shared<HelpLayer>();
    std::unique_ptr<HelpManager> m_Help;
    std::vector<std::pair<std::string, bool>> m_Highlights;
};

TEST_F(HelpManagerTest, OccurrencesDecideWhetherAnEntryRuns)
{
    ASSERT_TRUE(m_Help->IsLoaded());
    // The armed entry runs once, then is "Never" until armed again.
    EXPECT_TRUE(Runs("EV_ARMED", "G_ARMED"));
    EXPECT_FALSE(Runs("EV_ARMED", "G_ARMED"));
    EXPECT_FALSE(Runs("EV_ENABLE", "G_ARMED"));
    EXPECT_TRUE(Runs("EV_ARMED", "G_ARMED"));
    // Reset disarms an armed entry; on "Never" or "Always" it changes nothing.
    m_Help->EnableTutorialEffect(Symbol("EV_ARMED"));
    m_Help->NotifyCompleteEvent(Symbol("EV_RESET"));
    EXPECT_FALSE(Runs("EV_ARMED", "G_ARMED"));
    const int never = m_Help->GetOccurrence(Symbol("EV_NEVER"));
    const int always = m_Help->GetOccurrence(Symbol("EV_ALWAYS"));
    m_Help->ResetTutorialEffect(Symbol("EV_NEVER"));
    m_Help->ResetTutorialEffect(Symbol("EV_ALWAYS"));
    EXPECT_EQ(m_Help->GetOccurrence(Symbol("EV_NEVER")), never);
    EXPECT_EQ(m_Help->GetOccurrence(Symbol("EV_ALWAYS")), always);
    // Enabling an "Always" entry leaves it "Always".
    m_Help->EnableTutorialEffect(Symbol("EV_ALWAYS"));
    EXPECT_EQ(m_Help->GetOccurrence(Symbol("EV_ALWAYS")), always);

    // "Never" never runs; "Always" (here the default) runs every time, and
    // only the first entry of an event is used.
    EXPECT_FALSE(Runs("EV_NEVER", "G_NEVER"));
    EXPECT_TRUE(Runs("EV_ALWAYS", "G_ALWAYS"));
    EXPECT_TRUE(Runs("EV_ALWAYS", "G_ALWAYS"));
    EXPECT_FALSE(Runs("EV_ALWAYS", "G_SECOND"));
    // An entry without an event, and events without entries, never run.
    EXPECT_FALSE(Runs("", "G_NOEVENT"));
    EXPECT_FALSE(Runs("EV_UNKNOWN", "G_NOEVENT"));
    EXPECT_EQ(m_Help->GetOccurrence(Symbol("EV_UNKNOWN")), -1);
}

TEST_F(HelpManagerTest, EffectsRunInDataOrderAndMarksOfTheSaveStopAnEntry)
{
    m_Help->NotifyCompleteEvent(Symbol("EV_ORDER"));
    // The clear between the two guides took the first one away; the effect
    // of an unknown kind did nothing.
    EXPECT_EQ(Guides(), std::vector<std::string>({"G_LAST"}));
    EXPECT_EQ(m_Help->GetOccurrence(Symbol("EV_NEVER")), 1);
    EXPECT_EQ(m_Highlights, (std::vector<std::pair<std::string, bool>> {{"HEAD_NODE", true}}));
    // The disable effect marked the "Always" tutorial done and asked for a save.
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol("EV_ALWAYS")));
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
    EXPECT_FALSE(Runs("EV_ALWAYS", "G_ALWAYS"));

    // The guide's category is decoded through the data's category names.
    m_Save->DisableTutorial(Symbol("EV_ORDER"));
    HelpGuideWidget widget;
    m_Help->SetupHelpGuide(Symbol("EV_ALWAYS"), &widget);
    ASSERT_NE(widget.GetGuide(Symbol("G_ALWAYS")), nullptr);
    EXPECT_EQ(widget.GetGuide(Symbol("G_ALWAYS"))->m_Target, Symbol("NODE_W"));
    EXPECT_EQ(widget.GetGuide(Symbol("G_ALWAYS"))->m_Category,
              qf::app::BuyCategory(qf::app::BuyCategory::Kitchen) | qf::app::BuyCategory(qf::app::BuyCategory::Inventory));
}

TEST_F(HelpManagerTest, SetupHelpGuideShowsAnEntrysGuidesWhateverItsOccurrence)
{
    HelpGuideWidget widget;
    widget.AddGuide(Symbol("G_OLD"), Symbol("NODE_OLD"));
    m_Help->SetupHelpGuide(Symbol("EV_NEVER"), &widget);
    ASSERT_EQ(widget.GetGuides().size(), 1u);
    EXPECT_EQ(widget.GetGuides()[0].m_GuideID, Symbol("G_NEVER"));
    // Only the guide effects apply: the order entry's disable and highlight
    // do not run, and an event without an entry leaves the widget cleared.
    m_Help->SetupHelpGuide(Symbol("EV_ORDER"), &widget);
    EXPECT_EQ(widget.GetGuides().size(), 1u);
    EXPECT_TRUE(m_Highlights.empty());
    EXPECT_FALSE(m_Save->IsTutorialDisabled(Symbol("EV_ALWAYS")));
    m_Help->SetupHelpGuide(Symbol("EV_UNKNOWN"), &widget);
    EXPECT_TRUE(widget.GetGuides().empty());
    m_Help->SetupHelpGuide(Symbol("EV_NEVER"), nullptr);
}

TEST_F(HelpManagerTest, RemoveGameGuideEffectRemovesEveryGuideOfTheId)
{
    HelpGuideWidget* guides = m_HelpLayer->GetOrCreateGuideWidget();
    guides->AddGuide(Symbol("G_A"), Symbol("NODE_1"));
    guides->AddGuide(Symbol("G_B"), Symbol("NODE_2"));
    guides->AddGuide(Symbol("G_A"), Symbol("NODE_3"));
    m_Help->RemoveGameGuideEffect(Symbol("G_A"));
    EXPECT_EQ(Guides(), std::vector<std::string>({"G_B"}));
    // Without a help layer nothing is made or touched.
    m_Game->SetHelpLayer(nullptr);
    m_Help->RemoveGameGuideEffect(Symbol("G_B"));
    m_Help->NotifyCompleteEvent(Symbol("EV_ALWAYS"));
    EXPECT_EQ(Guides(), std::vector<std::string>({"G_B"}));
}

TEST_F(HelpManagerTest, TutorialDialogsShowOncePerSaveGame)
{
    EXPECT_TRUE(m_Help->TryShowTutorialDialog(Symbol("DLG_ONE")));
    EXPECT_FALSE(m_Help->TryShowTutorialDialog(Symbol("DLG_ONE")));
    // An id without an entry still reaches the director, with an empty entry.
    EXPECT_TRUE(m_Help->TryShowTutorialDialog(Symbol("DLG_MISSING")));
    EXPECT_EQ(m_Director.m_Dialogs,
              (std::vector<std::string> {"TutorialDialog DLG_ONE layout_one", "TutorialDialog  "}));

    // The marks are the save game's: a new save shows the dialog again,
    // and without a save nothing is shown.
    m_Save = std::make_shared<SaveGame>();
    m_Engine.SetSaveGame(m_Save);
    EXPECT_TRUE(m_Help->TryShowTutorialDialog(Symbol("DLG_ONE")));
    m_Engine.SetSaveGame(nullptr);
    EXPECT_FALSE(m_Help->TryShowTutorialDialog(Symbol("DLG_ONE")));
    EXPECT_EQ(m_Director.m_Dialogs.size(), 3u);
}

TEST(HelpManager, BadOrMissingDataKnowsNoEntries)
{
    // Missing enum: no value matches, so occurrence 0 is neither "Never"
    // nor armed and the entry runs as the data says nothing else; missing
    // arrays: no entries at all.
    HelpManager empty(std::make_shared<qf::serialization::Database>());
    EXPECT_EQ(empty.GetTutorialCount(), 0);
    empty.NotifyCompleteEvent(Symbol("EV_ANY"));
    HelpGuideWidget widget;
    empty.SetupHelpGuide(Symbol("EV_ANY"), &widget);
    EXPECT_TRUE(widget.GetGuides().empty());
    HelpManager none(nullptr);
    EXPECT_EQ(none.GetTutorialCount(), 0);
}

} // namespace
