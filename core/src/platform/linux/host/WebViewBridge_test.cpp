// The web view over the host's panel: what the bridge answers, pages handed
// over headless, the visit ending even when there is no page, requests from
// another thread, and file URLs for virtual paths.
#include "platform/linux/host/WebViewBridge.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Drives web views through the IWebView factory, with WebViewBridge installed behind it for the
// length of each test. Requests made on the main thread take effect before the call returns, so
// those tests check IsDone straight away. Requests and releases from another thread stay queued
// until the test pumps the main thread's queue. Where the interface does not tell enough, the
// tests reach the panel itself through the view handle.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        // The tests rely on this thread being the main one, both for requests that run at once and
        // for pumping the queue.
        ASSERT_TRUE(qf::Platform::IsMainThread());
        ASSERT_TRUE(qf::PlatformSettings::Get().m_Headless);
        // As the host does when it starts.
        qf::IWebView::InstallFactory(&qf::WebViewBridge::Create);
    }
    // The factory is global, so it is taken out again before other tests run.
    void TearDown() override { qf::IWebView::InstallFactory(nullptr); }
};

TEST_F(WebViewTest, ANewWebViewBelongsToTheDeviceScreenAndIsNotDone)
{
    std::shared_ptr<qf::IWebView> view = qf::IWebView::CreateWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetScreenID(), 0);
    EXPECT_EQ(view->GetListener(), nullptr);
    EXPECT_EQ(view->GetContentScale(), 1);
    EXPECT_EQ(view->GetWidth(), qf::PlatformSettings::Get().m_ScreenWidth);
    EXPECT_EQ(view->GetHeight(), qf::PlatformSettings::Get().m_ScreenHeight);
    EXPECT_NE(view->GetViewHandle().m_View, nullptr);
    EXPECT_FALSE(view->IsDone());
}

// Each case ends with IsDone true, whatever became of the page. The refused script URL still
// counts as one page shown, while the empty URL counts as none.
TEST_F(WebViewTest, APageIsHandedOverAndTheVisitEnds)
{
    struct Case {
        const wchar_t* url;
        int32_t pagesShown;
        const char* logged;
    };
    const Case cases[] = {
        {L"https://example.org/a", 1, "Platform::OpenURL https://example.org/a\n"},
        {L"javascript:alert(1)", 1, "refused"},
        {L"", 0, "PlatQFWebView: no page to show\n"},
    };
    for (const Case& c : cases) {
        // A new view for each case, so the panel's count starts from zero.
        std::shared_ptr<qf::IWebView> view = qf::IWebView::CreateWebView();
        zt::StderrCapture capture;
        view->SetURL(c.url);
        const std::string logged = capture.Finish();
        EXPECT_TRUE(view->IsDone()) << logged;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        // The handle carries an untyped pointer; the cast holds because the factory builds its
        // bridge over a PlatQFWebView.
        auto* panel = static_cast<PlatQFWebView*>(view->GetViewHandle().m_View);
        EXPECT_EQ(panel->GetPagesShown(), c.pagesShown) << logged;
    }
}

TEST_F(WebViewTest, ARequestFromAnotherThreadWaitsForTheMainThread)
{
    std::shared_ptr<qf::IWebView> view = qf::IWebView::CreateWebView();
    std::thread update([&] { view->SetURL(L"https://example.org/b"); });
    // Joined before the queue is pumped, so the request is certainly posted and IsDone can only be
    // false because nothing has run it.
    update.join();
    EXPECT_FALSE(view->IsDone());
    zt::StderrCapture capture;
    // At least one, since the queue may hold other tasks too.
    EXPECT_GE(qf::Platform::PumpMainThreadQueue(), 1u);
    capture.Finish();
    EXPECT_TRUE(view->IsDone());

    // A bridge dropped on another thread lets go of its panel on the main
    // thread only.
    std::weak_ptr<PlatQFWebView> panel;
    {
        auto made = std::make_shared<PlatQFWebView>(10, 10);
        panel = made;
        auto bridge = std::make_shared<qf::WebViewBridge>(std::move(made));
        // The bridge moves into the thread's lambda and `made` was moved into the bridge, so the
        // reset there drops the last bridge. The panel then lives on only in the queued task,
        // which is why the weak pointer expires after the pump and not before.
        std::thread([b = std::move(bridge)]() mutable { b.reset(); }).join();
    }
    EXPECT_FALSE(panel.expired());
    qf::Platform::PumpMainThreadQueue();
    EXPECT_TRUE(panel.expired());
}

TEST_F(WebViewTest, OnlyFilesOfThePlatformsOwnFileSystemHaveURLs)
{
    const std::string folder = zt::MakeTempDir("web page");
    ASSERT_TRUE(zt::WriteFile(folder + "/caf\xc3\xa9 #1.html", "<p>hi</p>"));
    qf::VFS* vfs = qf::VFS::GetVFS();
    ASSERT_NE(vfs, nullptr);
    vfs->Mount(qf::Platform::GetFileSystem(), folder.c_str(), "/webpages");
    // Same folder, but another file system object than the platform's, so its paths must give no
    // URL.
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), folder.c_str(), "/elsewhere");

    // Escapes spaces only, which is enough as long as the rest of the temporary path needs no
    // escaping.
    const std::string escapedFolder = [&] {
        std::string out;
        for (char c : folder)
            out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    }();
    struct Case {
        const char* path;
        std::string url;
    };
    // The é is two UTF-8 bytes, C3 and A9, so it becomes %C3%A9; the space becomes %20 and '#'
    // becomes %23, which would otherwise start a fragment.
    const Case cases[] = {
        {"/webpages/caf\xc3\xa9 #1.html", "file://" + escapedFolder + "/caf%C3%A9%20%231.html"},
        {"/elsewhere/caf\xc3\xa9 #1.html", ""},
        {"/mounted/nowhere.html", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(qf::WebViewBridge::PathToURL(c.path).c_str()), c.url) << c.path;
    // With a leading '@' the native path needs no mount. x.html was never written: the URL comes
    // from the path, not from a file that exists.
    EXPECT_EQ(std::string(qf::WebViewBridge::PathToURL(("@" + folder + "/x.html").c_str()).c_str()),
              "file://" + escapedFolder + "/x.html");

    std::shared_ptr<qf::IWebView> view = qf::IWebView::CreateWebView();
    auto* panel = static_cast<PlatQFWebView*>(view->GetViewHandle().m_View);
    zt::StderrCapture capture;
    view->SetFile("/elsewhere/caf\xc3\xa9 #1.html");
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(panel->GetPagesShown(), 0);
    // A view that is already done takes a further request, and the count goes from 0 to 1.
    view->SetFile("/webpages/caf\xc3\xa9 #1.html");
    capture.Finish();
    EXPECT_EQ(panel->GetPagesShown(), 1);
}

} // namespace
