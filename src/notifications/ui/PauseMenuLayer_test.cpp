// The pause menu over layouts written in code: pages coming in after the old
// one has gone (the newest request winning), taps passing only during
// transitions, the root page's buttons, the currency store's refusals and
// callback, resuming, the back key, the cloud-save pages, restoring purchases and the legal
// pages in one web view at a time (web addresses only).
#include "notifications/ui/PauseMenuLayer.h"

#include "PauseMenuTestSupport.h"
#include "qf/Event.h"
#include "qf/HostInputEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::PauseMenuTestApplication;
using test::RecordingWebView;

class PauseMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::RegisterPauseMenuTestLayouts();
        m_Stack.SetSize(480, 320);
        RecordingWebView::Made().clear();
        IWebView::InstallFactory(&RecordingWebView::Create);
    }
    void TearDown() override
    {
        m_Stack.Remove(m_Pause);
        IWebView::InstallFactory(nullptr);
        RecordingWebView::Made().clear();
    }

    // Updates until the menu's state is `state` with no page waiting; false
    // after many frames without.
    bool UpdateUntil(int32_t state)
    {
        for (int frame = 0; frame < 200; ++frame) {
            if (m_Pause->GetState() == state && !m_Pause->GetNextPage())
                return true;
            m_Stack.OnUpdate(Timestep(16));
        }
        return m_Pause->GetState() == state && !m_Pause->GetNextPage();
    }
    // The shown page's node of that name.
    std::shared_ptr<UIButton> Button(const char* name)
    {
        return m_Pause->GetCurrentPage() ? m_Pause->GetCurrentPage()->GetCastNodeNoCreate<UIButton>(name) : nullptr;
    }
    void Click(const char* name)
    {
        auto button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        button->OnClick();
    }
    void Open()
    {
        m_Pause->SetupRootMenu();
        m_Stack.Push(m_Pause);
        ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    }

    PauseMenuTestApplication m_Application;
    test::PauseMenuSettings m_Settings;
    LayerStack m_Stack;
    std::shared_ptr<PauseMenuLayer> m_Pause = std::make_shared<PauseMenuLayer>();
};

// The root page comes in over the background, its "MG" hidden; a page
// change runs the old page out, then the new one in.
TEST_F(PauseMenuTest, ThePagesComeInOneAfterTheOther)
{
    m_Pause->SetupRootMenu();
    ASSERT_NE(m_Pause->GetNextPage(), nullptr);
    EXPECT_FALSE(m_Pause->GetNextPage()->GetNode(CString("MG"))->GetVisible());
    m_Stack.Push(m_Pause);
    m_Stack.OnUpdate(Timestep(16));
    EXPECT_EQ(m_Pause->GetState(), PauseMenuLayer::PageStateTransitionIn);
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    const std::shared_ptr<MenuWidget> root = m_Pause->GetCurrentPage();
    EXPECT_EQ(root->GetParent(), m_Pause->GetLayoutRoot().get());
    EXPECT_EQ(m_Pause->GetLayoutRoot()->GetChildren().size(), 2u) << "the background below the page";

    Click("BTN_OPTIONS");
    m_Stack.OnUpdate(Timestep(16));
    EXPECT_EQ(m_Pause->GetState(), PauseMenuLayer::PageStateTransitionOut);
    EXPECT_EQ(m_Pause->GetCurrentPage(), root);
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_NE(std::dynamic_pointer_cast<MainMenuOptions>(m_Pause->GetCurrentPage()), nullptr);
    EXPECT_EQ(root->GetMenuState(), MenuWidget::MenuStateHidden);

    // Back to the root page: "MG" is hidden on the new page too.
    Click("BTN_BACK");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    ASSERT_NE(m_Pause->GetCurrentPage(), root);
    EXPECT_FALSE(m_Pause->GetCurrentPage()->GetNode(CString("MG"))->GetVisible());
}

// Pages asked for while the old one goes out: the newest comes in, once.
TEST_F(PauseMenuTest, TheNewestPageRequestWins)
{
    Open();
    Click("BTN_OPTIONS");
    m_Stack.OnUpdate(Timestep(16));
    ASSERT_EQ(m_Pause->GetState(), PauseMenuLayer::PageStateTransitionOut);
    m_Pause->SetupHelp();
    m_Pause->SetupInfo();
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_NE(Button("RESTOREPURCHASES"), nullptr) << "the information page";
    EXPECT_EQ(m_Pause->GetLayoutRoot()->GetChildren().size(), 2u);
}

// Presses and moves reach the layers below only while a page comes in or
// goes out.
TEST_F(PauseMenuTest, TapsPassThroughOnlyDuringTransitions)
{
    m_Pause->SetupRootMenu();
    m_Stack.Push(m_Pause);
    m_Stack.OnUpdate(Timestep(16));
    ASSERT_EQ(m_Pause->GetState(), PauseMenuLayer::PageStateTransitionIn);
    EXPECT_FALSE(m_Pause->OnEvent(PointerPressEvent(10.0f, 10.0f, 0)));
    EXPECT_FALSE(m_Pause->OnEvent(PointerMoveEvent(12.0f, 10.0f, 0)));
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_TRUE(m_Pause->OnEvent(PointerPressEvent(10.0f, 10.0f, 0)));
    EXPECT_TRUE(m_Pause->OnEvent(PointerMoveEvent(12.0f, 10.0f, 0)));
    m_Pause->SetupInfo();
    m_Stack.OnUpdate(Timestep(16));
    ASSERT_EQ(m_Pause->GetState(), PauseMenuLayer::PageStateTransitionOut);
    EXPECT_FALSE(m_Pause->OnEvent(PointerPressEvent(10.0f, 10.0f, 0)));
}

// The root page's buttons lead to the account screen and the information
// page, whose back leads to the root page.
TEST_F(PauseMenuTest, TheRootPageLeadsToTheAccountsAndTheInformation)
{
    Open();
    Click("BTN_LOGIN");
    EXPECT_EQ(m_Application.m_Calls, (std::vector<std::string>{"accounts"}));
    Click("INFO");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    Click("ABOUT");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_NE(std::dynamic_pointer_cast<MainMenuAboutWidget>(m_Pause->GetCurrentPage()), nullptr);
    Click("BTN_RETURN");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_NE(Button("BTN_LOGIN"), nullptr) << "the root page";
    Click("INFO");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    Click("USAGESHARING");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_NE(std::dynamic_pointer_cast<UsageSharingWidget>(m_Pause->GetCurrentPage()), nullptr);
    Click("BTN_BACK");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    // The pause menu's first restore asks for the catalogue first.
    Click("RESTOREPURCHASES");
    EXPECT_EQ(m_Application.m_Calls, (std::vector<std::string>{"accounts", "fetch catalogue"}));
    Click("BTN_BACK");
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_NE(Button("BTN_LOGIN"), nullptr);
}

// The back key leaves each page as its own back button does (the help
// page's leads to the information page, the others' to the root page), and
// on the root page it resumes the game.
TEST_F(PauseMenuTest, TheBackKeyLeavesEachPageAsItsBackButtonDoesAndResumesAtTheRoot)
{
    Open();
    int resumed = 0;
    m_Pause->SetOnResume([&] { ++resumed; });
    struct Case {
        const char* m_Open;
        // A button of each page the back key leads to, in turn.
        std::vector<const char*> m_Backs;
    };
    const Case cases[] = {
        {"BTN_OPTIONS", {"BTN_LOGIN"}},
        {"INFO", {"BTN_LOGIN"}},
        {"BTN_HELP", {"RESTOREPURCHASES", "BTN_LOGIN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Open);
        Click(c.m_Open);
        ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
        ASSERT_EQ(Button("BTN_LOGIN"), nullptr);
        for (const char* shown : c.m_Backs) {
            EXPECT_TRUE(m_Pause->OnEvent(BackEvent()));
            ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
            EXPECT_NE(Button(shown), nullptr) << shown;
        }
    }
    EXPECT_EQ(resumed, 0);
    EXPECT_TRUE(m_Pause->OnEvent(BackEvent()));
    EXPECT_EQ(resumed, 1);
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateNone));
}

// The store page only on a menu without a page; its callback becomes the
// resume action all the same and runs before the menu closes.
TEST_F(PauseMenuTest, TheCurrencyStoreKeepsAnOpenPageAndResumesThroughItsCallback)
{
    std::vector<std::string> order;
    m_Settings.Engine().SetPendingSceneChange(true);
    m_Pause->SetupMTXCurrency(CString("HUD"), Symbol());
    EXPECT_EQ(m_Pause->GetNextPage(), nullptr) << "a scene change is pending";
    m_Settings.Engine().SetPendingSceneChange(false);
    m_Pause->SetupMTXCurrency(CString("HUD"), Symbol());
    auto store = std::dynamic_pointer_cast<MenuMTXCurrencyWidget>(m_Pause->GetNextPage());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetContext(), CString("HUD"));
    m_Pause->SetOnResume([&] { order.push_back("store callback"); });
    m_Stack.Push(m_Pause);
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    m_Pause->SetupMTXCurrency(CString("Action Progress"), Symbol());
    EXPECT_EQ(m_Pause->GetNextPage(), nullptr) << "a page is shown";
    m_Pause->SetOnResume([&] { order.push_back("second callback"); });

    Click("BTN_BACK");
    EXPECT_EQ(order, (std::vector<std::string>{"second callback"}));
    EXPECT_FALSE(m_Pause->HasOnResume());
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateNone));
    EXPECT_EQ(m_Pause->GetCurrentPage()->GetMenuState(), MenuWidget::MenuStateHidden);
}

// The cloud-save controller's pages come in; its back goes to the root page
// and drops it, its resume closes the menu.
TEST_F(PauseMenuTest, TheCloudSavePagesComeFromTheirController)
{
    Open();
    m_Application.m_CloudPage = UILayoutFactory::CreateLayoutOfType<MenuWidget>(CString("menu_cloudsave"));
    Click("BTN_CLOUDSAVE");
    EXPECT_EQ(m_Application.m_Calls, (std::vector<std::string>{"cloud save"}));
    EXPECT_EQ(m_Application.m_CloudOwner.use_count(), 2) << "held by the menu";
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_EQ(m_Pause->GetCurrentPage(), m_Application.m_CloudPage);
    m_Application.m_CloudBack(nullptr, 0);
    EXPECT_EQ(m_Application.m_CloudOwner.use_count(), 1) << "dropped by the root page";
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateShown));
    EXPECT_NE(Button("BTN_LOGIN"), nullptr);

    int resumed = 0;
    m_Pause->SetOnResume([&] { ++resumed; });
    m_Application.m_CloudResume(nullptr, 0);
    EXPECT_EQ(resumed, 1);
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateNone));
}

// One web view at a time, for web addresses only; it goes once done.
TEST_F(PauseMenuTest, TheLegalPagesOpenInOneWebViewAtATime)
{
    Open();
    m_Pause->SetupPrivacy();
    EXPECT_TRUE(RecordingWebView::Made().empty()) << "a file address is refused";
    EXPECT_EQ(m_Pause->GetWebView(), nullptr);

    m_Pause->SetupEULA();
    ASSERT_EQ(RecordingWebView::Made().size(), 1u);
    EXPECT_EQ(RecordingWebView::Made()[0]->m_URL, String(L"https://127.0.0.1/legal/eula.html"));
    EXPECT_EQ(m_Pause->GetWebView(), RecordingWebView::Made()[0]);
    m_Pause->SetupTOS();
    EXPECT_EQ(RecordingWebView::Made().size(), 1u) << "one is open";

    RecordingWebView::Made()[0]->m_Done = true;
    m_Stack.OnUpdate(Timestep(16));
    EXPECT_EQ(m_Pause->GetWebView(), nullptr);
    m_Pause->SetupTOS();
    ASSERT_EQ(RecordingWebView::Made().size(), 2u);
    EXPECT_EQ(RecordingWebView::Made()[1]->m_URL, String(L"http://127.0.0.1/legal/terms.html"));
}

// The game layer leaving the menu mode drops a waiting page and sends the
// shown one out.
TEST_F(PauseMenuTest, TransitionOutDropsTheWaitingPage)
{
    Open();
    m_Pause->SetupInfo();
    m_Pause->TransitionOut();
    EXPECT_EQ(m_Pause->GetNextPage(), nullptr);
    EXPECT_EQ(m_Pause->GetState(), PauseMenuLayer::PageStateTransitionOut);
    ASSERT_TRUE(UpdateUntil(PauseMenuLayer::PageStateNone));
    EXPECT_EQ(m_Pause->GetCurrentPage()->GetMenuState(), MenuWidget::MenuStateHidden);
}

} // namespace
} // namespace qf::app
