// The document viewer: a server's document shown on a clear web view, its
// links by scheme (web links to the system browser in any case, jumps within
// the page kept, everything else ignored), the done button, and a second
// viewer showing the next document.
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zorb::HTMLDocumentViewController;

// Replaces the shared link opener with one that records addresses, so no test starts a browser.
class DocumentViewer : public testing::Test {
public:
    void SetUp() override
    {
        // The lambda captures this fixture but is stored in a static that outlives it, hence the
        // reset in TearDown.
        HTMLDocumentViewController::setLinkOpener([this](const std::string& url) {
            m_Opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { HTMLDocumentViewController::setLinkOpener({}); }

    // Makes each text show as its own key name, which is what lets the done button's title be
    // compared with a key below.
    zorb::test::KeyNameStrings m_Strings;
    std::vector<std::string> m_Opened;
};

TEST_F(DocumentViewer, ATappedLinkLeavesForTheBrowserOnlyWhenItIsAWebAddress)
{
    struct Row {
        const char* href;
        // Loaded inside the viewer, handed to the system browser.
        bool stays;
        bool opened;
    };
    // No row sets both flags, since a link that is handed to the browser must not load in the
    // viewer as well. The rows with neither flag are the ignored links. Mixed-case schemes appear
    // on both sides, so a case-sensitive check would fail here.
    const Row rows[] = {
        {"http://example.com/terms", false, true},
        {"HTTPS://Example.com/Privacy", false, true},
        {"HtTp://example.com/", false, true},
        {"#section-2", true, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"JavaScript:alert(1)", false, false},
        {"mailto:legal@example.com", false, false},
        {"vnvelora://profile/myprofile", false, false},
        {"data:text/html,<p>x</p>", false, false},
        {"other-page.html", false, false},
        {"ftp://example.com/file", false, false},
    };
    // All the links go into one document in row order, so link i of the page belongs to rows[i].
    std::string html;
    for (const Row& row : rows)
        html += std::string("<p><a href=\"") + row.href + "\">link</a></p>";
    auto viewer = HTMLDocumentViewController::initFromNib();
    viewer->displayHTML(html);
    auto& page = *viewer->m_wbvWebView();
    // An assertion that stops the test: with fewer links than rows, the indexing in the loop would
    // run past the end.
    ASSERT_EQ(page.links().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.href);
        // Cleared for each row, or an address opened by an earlier row would be counted again.
        m_Opened.clear();
        // Read afresh for each row because a followed link changes it: after "#section-2" the
        // later rows must keep that address, not the first one.
        const std::string before = page.requestAddress();
        EXPECT_EQ(page.tapLink(i), row.stays);
        EXPECT_EQ(page.requestAddress(), row.stays ? page.links()[i].address : before);
        // Comparing whole lists also catches a link that was opened twice.
        EXPECT_EQ(m_Opened, row.opened ? std::vector<std::string>{page.links()[i].address} : std::vector<std::string>{});
    }
}

TEST_F(DocumentViewer, TheDocumentLoadsOnAClearViewAndDoneTakesTheViewerAway)
{
    auto screen = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, 320, 480));
    auto first = HTMLDocumentViewController::initFromNib();
    EXPECT_TRUE(first->m_isVisible());
    EXPECT_EQ(zorb::KOTAN_Utf8(first->m_btnDone()->titleForState(qf::ui::ControlState::Normal)),
              "KOTAN_GMAIL_DONE_STR");
    screen->addSubview(first->view());
    first->displayHTML("<h1>Terms</h1><p>Play fair.</p>");
    // The heading and the paragraph come out as separate lines with their tags gone, which shows
    // that the HTML was parsed.
    EXPECT_EQ(first->m_wbvWebView()->text(), "Terms\nPlay fair.");
    first->actionOk();
    // Closing detaches the view but does not unload it, so view() still returns it, now without a
    // parent.
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_FALSE(first->m_isVisible());

    // The first viewer is still alive here, so this also shows that two viewers keep separate web
    // views and texts.
    auto second = HTMLDocumentViewController::initFromNib();
    screen->addSubview(second->view());
    second->displayHTML("<p>Privacy.</p>");
    EXPECT_EQ(second->m_wbvWebView()->text(), "Privacy.");
    second->setUserInteractionEnabled(false);
    EXPECT_FALSE(second->m_wbvWebView()->isUserInteractionEnabled());
}

} // namespace
