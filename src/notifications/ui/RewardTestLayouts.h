// Test support for the reward dialog and the reward list entries: their
// layouts written in code (a 200 x 100 dialog with a 0.2 s TRANSITION_IN and
// IDLE and a 1 s TRANSITION_OUT, the same without IDLE, an entry with a 0.2 s
// clip per currency, an unlocked-item entry with a thumbnail), a factory
// that knows the thumbnail, and number formats that name their currency.
#pragma once

#include "TestStringTable.h"
#include "game/IGameApplication.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app::test {

inline constexpr const char* kRewardDialogLayout = "test_reward_dialog";
inline constexpr const char* kRewardDialogWithoutIdleLayout = "test_reward_dialog_without_idle";
inline constexpr const char* kRewardEntryLayout = "test_reward_entry";
inline constexpr const char* kUnlockedItemLayout = "test_unlocked_item";

inline void RegisterRewardTestLayouts()
{
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            db.AddEntity(parent, id, content).Set("visible", true);
        };
        for (const char* name : { kRewardDialogLayout, kRewardDialogWithoutIdleLayout }) {
            serialization::Object dialog = db.AddLayout(name);
            dialog.Set("widget_class", "Auto");
            dialog.Set("default_size", db.MakeSize(200, 100));
            db.AddClip(dialog, "TRANSITION_IN", 20.0f, 0, 4);
            db.AddClip(dialog, "TRANSITION_OUT", 20.0f, 5, 25);
            if (name == kRewardDialogLayout)
                db.AddClip(dialog, "IDLE", 20.0f, 26, 30);
            shown(dialog, "EVENT_TEXT", db.MakeText("", "STRING_TEST_REWARD_LAYOUT"));
            shown(dialog, "ICON_REPLACE", db.MakeImage(""));
        }

        serialization::Object entry = db.AddLayout(kRewardEntryLayout);
        entry.Set("widget_class", "Auto");
        entry.Set("default_size", db.MakeSize(60, 20));
        int frame = 0;
        for (const char* clip : { "XP", "ZEBCOINS", "LIFEPOINTS", "CURRENCY3" }) {
            db.AddClip(entry, clip, 20.0f, frame, frame + 4);
            frame += 5;
        }
        shown(entry, "VALUE", db.MakeText("", ""));

        db.AddLayout("test_unlocked_thumbnail").Set("widget_class", "Thumbnail");
        serialization::Object item = db.AddLayout(kUnlockedItemLayout);
        item.Set("widget_class", "Auto");
        item.Set("default_size", db.MakeSize(80, 80));
        shown(item, "TITLE", db.MakeText("", "STRING_TEST_REWARD_LAYOUT"));
        shown(item, "THUMBNAIL", db.MakeSubLayout("test_unlocked_thumbnail"));

        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "reward_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// Formats that tell the currencies apart, and a text for the entries' titles.
inline void LoadRewardTestStrings()
{
    static const bool s_Loaded = [] {
        LoadTestStringTable({
            { "STRING_NUMBER_FORMAT", "#{0}" },      { "STRING_HUD_ZEBCOINS", "{0} ZC" },
            { "STRING_HUD_LIFEPOINTS", "{0} LP" },   { "STRING_HUD_THIRD_CURRENCY", "{0} C3" },
            { "STRING_TEST_REWARD_TEXT", "A cake" }, { "STRING_TEST_REWARD_LAYOUT", "From the layout" },
        }, "reward_strings.sb");
        return true;
    }();
    (void)s_Loaded;
}

// After a save game's test has cleared the file system: the layout tests'
// folder is shown again and the string tables read from their paths again,
// so that the reward fixtures' layouts and texts of this process are found.
inline void RestoreRewardTestFiles()
{
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                         "/layouttest");
    StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
}

// Registers a factory that makes the thumbnail while it lives.
class RewardTestApplication final : public IGameApplication {
public:
    RewardTestApplication() : m_Factory({ { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> } })
    {
        RegisterRewardTestLayouts();
        LoadRewardTestStrings();
        RegisterApplication(this);
    }
    ~RewardTestApplication() { DeregisterApplication(this); }
    RewardTestApplication(const RewardTestApplication&) = delete;
    RewardTestApplication& operator=(const RewardTestApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }

private:
    UILayoutFactory m_Factory;
};

} // namespace qf::app::test
