// The what's-new notice over the published content: one page per item, its
// toggles and title following the page, offered once per content name, and
// nothing offered or shown without data.
#include "RecordingNotificationDirector.h"
#include "goals/live/WhatsNew.h"

#include "LayoutFactoryTestSupport.h"
#include "TestAppEngine.h"
#include "goals/ui/PagedRewardNotification.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIListItem.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// Runs WhatsNew against the published layouts, strings and database, with a recording director and
// in-memory settings in place of the running application. The first test follows one notice from
// offer through queue to removal, which is the step that marks it seen. The others cover skipping
// and the cases where data or settings are absent. The fixture installs the settings in the engine
// and registers the director before a test makes its WhatsNew, because that class finds both
// through global lookups.
constexpr const char* kPublishedWhatsNew = "/published/data/whats_new.sb";

class WhatsNewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Drops mounts left by other tests, so "/published" is the only one; the layouts and
        // strings below are read through it and must come after.
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // Reloads the strings from the new mount, since Localized supplies the expected titles.
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        m_Engine.SetSettings(&m_Settings);
        INotificationDirector::Register(&m_Director);
    }
    void TearDown() override
    {
        // The director is a member of this fixture, so the global registration must not outlive
        // it.
        INotificationDirector::Deregister(&m_Director);
        VFS::GetVFS()->Clear();
    }

    // Does not check the lookup: the widget must have a text node named "TITLE", or this
    // dereferences null.
    String TitleOf(const std::shared_ptr<LayoutWidget>& widget) const
    {
        return widget->GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE"))->GetText();
    }
    static String Localized(const char* id) { return StringHelper::GetInstance().GetLocalizedString(Symbol(id)); }

    // Maps the type names used in the layouts to widget classes, so that the typed lookups in the
    // tests, such as the one for UIToggle, find nodes of the expected class.
    LayoutFactoryTestApplication m_Application{
        {"PagedScrollH", &UILayoutFactory::CreateWidgetOfType<PagedScrollList>},
        {"ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem>},
        {"UIToggleGroup", &UILayoutFactory::CreateWidgetOfType<UIToggleGroup>},
        {"UIToggle", &UILayoutFactory::CreateWidgetOfType<UIToggle>},
        {"Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail>},
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>}};
    TestAppEngine m_Engine;
    AppSettings m_Settings;
    RecordingNotificationDirector m_Director;
};

TEST_F(WhatsNewTest, TheContentsNoticeHasAPagePerItemAndIsOfferedUntilItIsSeen)
{
    WhatsNew whatsNew(kPublishedWhatsNew);
    ASSERT_TRUE(whatsNew.HasData());
    const Symbol name = whatsNew.GetName();
    EXPECT_EQ(name, Symbol("WHATS_NEW_WINTER"));
    EXPECT_TRUE(whatsNew.ShouldShow());

    whatsNew.ShowNotification();
    ASSERT_EQ(m_Director.GetQueue().size(), 1u);
    // The queue holds the base notification type; the cast also proves that the layout made a
    // paged notice.
    auto notice = std::dynamic_pointer_cast<PagedRewardNotification>(m_Director.GetQueue().front().m_Notification);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetNotificationType(), WhatsNew::kNotificationType);
    EXPECT_EQ(notice->GetTexturePack().GetPackID(), CString(WhatsNew::kTexturePack));
    ASSERT_NE(notice->GetScroller(), nullptr);
    ASSERT_NE(notice->GetToggles(), nullptr);
    // One item a page, as the first draw packs them.
    notice->GetScroller()->Repack();
    // Three items at one a page give three pages, while the layout has four toggles.
    EXPECT_EQ(notice->GetScroller()->GetPageCount(), 3);

    // Each item's toggle shows with the item's picture from the pack; the
    // fourth toggle has no item and stays hidden.
    for (const char* page : {"ITEM_1", "ITEM_2", "ITEM_3", "ITEM_4"}) {
        SCOPED_TRACE(page);
        auto toggle = notice->GetToggles()->GetCastNodeNoCreate<UIToggle>(CString(page));
        ASSERT_NE(toggle, nullptr);
        const bool used = std::string_view(page) != "ITEM_4";
        EXPECT_EQ(toggle->GetVisible(), used);
        auto thumbnail = toggle->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
        ASSERT_NE(thumbnail, nullptr);
        // The icon node exists on all four toggles; only its image tells a used toggle from the
        // spare one.
        ASSERT_NE(thumbnail->GetIcon(), nullptr);
        EXPECT_EQ(thumbnail->GetIcon()->GetImage() != nullptr, used);
    }
    // The pages carry their items' texts; the notice's title follows the page.
    auto third = notice->GetScroller()->GetCastNodeNoCreate<UIListItem>(CString("ITEM_3"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(TitleOf(third), Localized("STRING_WHATS_NEW_FISH_TITLE"));
    // Page numbers start at 0, so moving from 0 to 2 lands on the third page, ITEM_3. The handler
    // is called directly, without scrolling.
    notice->OnPageChanged(0, 2);
    EXPECT_EQ(TitleOf(notice), Localized("STRING_WHATS_NEW_FISH_TITLE"));

    // Not offered while it shows, nor once it has been seen.
    EXPECT_FALSE(whatsNew.ShouldShow());
    // Separates the two reasons for a refusal: at this point only the notice in the director
    // blocks the offer, as the settings would still allow it.
    EXPECT_TRUE(m_Settings.ShouldShowWhatsNew(name)) << "shown is not yet seen";
    // Removal runs the action set by ShowNotification, which records the name as seen.
    ASSERT_TRUE(m_Director.RemoveActiveNotification());
    EXPECT_FALSE(m_Settings.ShouldShowWhatsNew(name));
    // With the notice gone from the director, the refusal now comes from the settings.
    EXPECT_FALSE(whatsNew.ShouldShow());
}

TEST_F(WhatsNewTest, SkippingPassesOverThatContentOnly)
{
    WhatsNew whatsNew(kPublishedWhatsNew);
    // Skipping needs no notice: the name goes straight to the settings and the queue stays empty.
    whatsNew.SkipCurrent();
    EXPECT_FALSE(whatsNew.ShouldShow());
    EXPECT_TRUE(m_Director.GetQueue().empty());
    // The settings remember names, so content with another name is still offered.
    EXPECT_TRUE(m_Settings.ShouldShowWhatsNew(Symbol("WHATS_NEW_SPRING")));
}

TEST_F(WhatsNewTest, WithoutDataOrSettingsNothingIsOfferedOrShown)
{
    struct Case {
        const char* m_Path;
        bool m_Settings;
    };
    // The first two cases have settings but no data, the last has data but no settings; either
    // lack alone must stop the offer.
    const Case cases[] = {
        {"/published/data/missing_whats_new.sb", true},
        // A database without a "data" object.
        {"/published/data/unlock_data.sb", true},
        // Nothing could remember the notice as seen.
        {kPublishedWhatsNew, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Path);
        m_Engine.SetSettings(c.m_Settings ? &m_Settings : nullptr);
        // Made afresh for each case, after the settings are switched, and destroyed at the end of
        // the pass.
        WhatsNew whatsNew(c.m_Path);
        EXPECT_FALSE(whatsNew.ShouldShow());
        // Must do nothing in all three cases: the first two return for want of data, the last
        // finds no settings to write to.
        whatsNew.SkipCurrent();
        // The last case does have data, so ShowNotification would go on to build a notice and the
        // checks below would not apply.
        if (whatsNew.HasData())
            continue;
        whatsNew.ShowNotification();
        EXPECT_TRUE(m_Director.GetQueue().empty());
        EXPECT_EQ(whatsNew.GetName(), Symbol());
        EXPECT_TRUE(m_Settings.ShouldShowWhatsNew(Symbol("WHATS_NEW_SPRING"))) << "nothing was marked skipped";
    }
}

} // namespace
} // namespace qf::app
