// The intro's save selection: when it is done it asks its owner once to
// remove it, even when that drops the owner's last reference to it; taps
// while a page comes or goes are left to the layers below; a restore's pages
// replace the root page, and back from a failed download returns to it.
#include "network/ui/SelectSaveLayer.h"

#include "CloudSaveTestSupport.h"
#include "network/ui/CloudSaveMenuWidget.h"
#include "network/ui/CloudsaveMenu.h"
#include "qf/Event.h"
#include "qf/PointerEvent.h"
#include "qf/layer/LayerStack.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Tests the layer alone and then inside a LayerStack. The first two tests call Finish directly and
// watch the handler. The fixture's tests push the layer, step it in 16 ms frames so that its pages
// go through their transitions, and click buttons by name. The online download stays pending until
// a test completes it, which fixes the moment at which the cloud page can follow.
TEST(SelectSaveLayer, FinishAsksTheOwnerOnceToRemoveIt)
{
    struct Case {
        const char* m_Name;
        bool m_HasHandler;
        int m_Finishes;
        int m_Removals;
    };
    // Without a handler Finish still marks the layer finished. In the last row two calls give one
    // removal, because the second returns early on m_Finished.
    const Case cases[] = {
        { "no owner", false, 1, 0 },
        { "finished once", true, 1, 1 },
        { "finished twice", true, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        auto layer = std::make_shared<SelectSaveLayer>();
        EXPECT_STREQ(layer->GetName(), "SelectSaveLayer");
        EXPECT_FALSE(layer->IsFinished());
        int removals = 0;
        if (c.m_HasHandler)
            layer->SetDoneHandler([&removals](SelectSaveLayer&) { ++removals; });
        for (int i = 0; i < c.m_Finishes; ++i)
            layer->Finish();
        EXPECT_TRUE(layer->IsFinished());
        EXPECT_EQ(removals, c.m_Removals);
    }
}

TEST(SelectSaveLayer, OwnerMayDropItsLastReferenceWhileRemovingIt)
{
    // The owner's removal releases the screen from inside its own Finish.
    std::shared_ptr<SelectSaveLayer> owned = std::make_shared<SelectSaveLayer>();
    // Watches the layer without keeping it alive.
    std::weak_ptr<SelectSaveLayer> watch = owned;
    SelectSaveLayer* removed = nullptr;
    // The reset destroys the layer while its handler runs. That works because Finish has moved the
    // handler into a local first, so the running function is not destroyed with the layer.
    owned->SetDoneHandler([&](SelectSaveLayer& layer) {
        removed = &layer;
        owned.reset();
    });
    // A second shared_ptr here would keep the layer alive and make the expiry check fail.
    SelectSaveLayer* raw = owned.get();
    raw->Finish();
    EXPECT_NE(removed, nullptr);
    EXPECT_TRUE(watch.expired());
}

class SelectSaveScreenTest : public test::CloudSaveScreensTest {
protected:
    void SetUp() override
    {
        CloudSaveScreensTest::SetUp();
        // The size comes before the push, because the insert event builds the background with a
        // box of the layer's width and height.
        m_Stack.SetSize(480, 320);
        m_Stack.Push(m_Layer);
    }
    void TearDown() override
    {
        // Teardown reverses the setup: the layer leaves the stack and is released before the base
        // class takes its world down.
        m_Stack.Remove(m_Layer);
        m_Layer.reset();
        CloudSaveScreensTest::TearDown();
    }
    // Updates until the layer's page is `page`, fully shown, with none
    // pending; false after many frames without.
    bool UpdateUntilShown(const std::function<bool(MenuWidget&)>& page)
    {
        // 200 frames of 16 ms are 3.2 seconds of simulated time, so a page that never arrives
        // fails the test instead of hanging it.
        for (int frame = 0; frame < 200; ++frame) {
            const std::shared_ptr<MenuWidget>& current = m_Layer->GetCurrentMenu();
            if (current && page(*current) && current->GetMenuState() == MenuWidget::MenuStateShown &&
                !m_Layer->GetPendingMenu())
                return true;
            m_Stack.OnUpdate(Timestep(16));
        }
        return false;
    }
    // The button alone does not decide: a cloud page that also has a BTN_1 is ruled out by its
    // type.
    static bool IsRootPage(MenuWidget& page) { return page.GetNode(CString("BTN_1")) && !IsCloudPage(page); }
    static bool IsCloudPage(MenuWidget& page) { return dynamic_cast<CloudSaveMenuWidget*>(&page); }
    // Clicks the button without a pointer event, so the layer's check for transitions plays no
    // part. A missing button ends only this helper, not the calling test.
    void Press(const char* name)
    {
        const std::shared_ptr<UIButton> button =
            m_Layer->GetCurrentMenu()->GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_NE(button, nullptr) << name;
        button->OnClick();
    }

    LayerStack m_Stack;
    std::shared_ptr<SelectSaveLayer> m_Layer = std::make_shared<SelectSaveLayer>();
};

TEST_F(SelectSaveScreenTest, TapsWhileAPageComesOrGoesAreNotTaken)
{
    EXPECT_TRUE(m_Layer->IsOpaque());
    // With no current page, the first update makes the pending root page current at once and
    // starts its way in.
    m_Stack.OnUpdate(Timestep(16));
    ASSERT_NE(m_Layer->GetCurrentMenu(), nullptr);
    ASSERT_EQ(m_Layer->GetCurrentMenu()->GetMenuState(), MenuWidget::MenuStateTransitionIn);
    EXPECT_FALSE(m_Layer->OnEvent(PointerPressEvent(10.0f, 10.0f, 0)));
    EXPECT_FALSE(m_Layer->OnEvent(PointerMoveEvent(12.0f, 10.0f, 0)));
    ASSERT_TRUE(UpdateUntilShown(&IsRootPage));
    EXPECT_TRUE(m_Layer->OnEvent(PointerPressEvent(10.0f, 10.0f, 0)));
    EXPECT_TRUE(m_Layer->OnEvent(PointerMoveEvent(12.0f, 10.0f, 0)));
    // The restore's first page sends the root page out.
    Press("BTN_2");
    // This update finds the root page shown and only sends it out; the cloud page stays pending,
    // so the root is still the current page.
    m_Stack.OnUpdate(Timestep(16));
    ASSERT_EQ(m_Layer->GetCurrentMenu()->GetMenuState(), MenuWidget::MenuStateTransitionOut);
    EXPECT_FALSE(m_Layer->OnEvent(PointerPressEvent(10.0f, 10.0f, 0)));
}

TEST_F(SelectSaveScreenTest, BackOnAFailedDownloadReturnsToTheIntrosRootPage)
{
    ASSERT_TRUE(UpdateUntilShown(&IsRootPage));
    // Holding the old page keeps its address from being reused, so the later comparison really
    // tells the two root pages apart.
    const std::shared_ptr<MenuWidget> root = m_Layer->GetCurrentMenu();
    // Set before the click, since the click starts the download.
    CloudInfo().m_Exists = false;
    Press("BTN_2");
    ASSERT_NE(m_Layer->GetCloudsaveMenu(), nullptr);
    EXPECT_FALSE(m_Layer->GetCloudsaveMenu()->IsRootMode());
    ASSERT_EQ(m_Online->Pending(), "download");
    // The action itself succeeds; the message "none" comes from the missing cloud copy.
    ASSERT_TRUE(m_Online->Complete(OnlineAction_Result_Succeeded));
    ASSERT_TRUE(UpdateUntilShown(&IsCloudPage));
    const auto failed = std::dynamic_pointer_cast<CloudSaveMenuWidget>(m_Layer->GetCurrentMenu());
    EXPECT_EQ(std::string(StringToCString(failed->GetMessageText()->GetText()).c_str()), "none");
    // Back drops the cloud-save menu within the click, so the next check needs no update, although
    // the page itself still has to go out.
    Press("BTN_BACK");
    EXPECT_EQ(m_Layer->GetCloudsaveMenu(), nullptr) << "the cloud-save pages are gone";
    ASSERT_TRUE(UpdateUntilShown(&IsRootPage));
    EXPECT_NE(m_Layer->GetCurrentMenu(), root) << "a new root page";
    EXPECT_FALSE(m_Layer->IsFinished());
}

} // namespace
} // namespace qf::app
