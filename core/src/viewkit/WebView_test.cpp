// The web view: a page's text and links as a reader sees them, every load
// decided by the delegate, and the blocks laid out one under the other.
#include "viewkit/WebView.h"

#include "viewkit/Button.h"
#include "viewkit/ScrollView.h"

#include "qf/scene2dnew/TextTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::ui::HtmlLink;
using qf::ui::HtmlPage;
using qf::ui::MakeRect;
using qf::ui::WebView;
using qf::ui::WebViewNavigationType;

// The closing slash matters: "tos.html" resolves below docs/, while "/kotan/logo.png" replaces the
// whole path after the port.
const char* const kBase = "http://127.0.0.1:8080/kotan/docs/";

TEST(ViewKitWebView, APageReadsAsItsTextAndAbsoluteLinks)
{
    struct Case {
        const char* html;
        const char* base;
        const char* text;
        std::vector<std::pair<std::string, std::string>> links;
    };
    // Runs of spaces and line breaks shrink to one space, even across a tag: "big</b>\n\n   world"
    // reads as "big world". Blocks, list items and br are parted by one newline, and pages without
    // visible text read as empty.
    const Case cases[] = {
        {"<p>Hello <b>big</b>\n\n   world</p><p>Second</p>", kBase, "Hello big world\nSecond", {}},
        {"<p>Read the <a href=\"tos.html\">terms  of\nservice</a> now.</p>", kBase, "Read the terms of service now.",
         {{"terms of service", "http://127.0.0.1:8080/kotan/docs/tos.html"}}},
        {"<a href=\"/kotan/logo.png\">logo</a> and <a href=\"mailto:a@b.c\">mail</a>", kBase, "logo and mail",
         {{"logo", "http://127.0.0.1:8080/kotan/logo.png"}, {"mail", "mailto:a@b.c"}}},
        // Without a base address a link stays as written.
        {"<a href=\"#top\">Top</a>", "", "Top", {{"Top", "#top"}}},
        // What a browser does not show is left out.
        {"<html><head><title>T</title><style>p{color:red}</style></head>"
         "<body><script>run()</script>Body<!-- note --></body></html>",
         kBase, "Body", {}},
        {"one<br>two<ul><li>three</li><li>four</li></ul>", kBase, "one\ntwo\nthree\nfour", {}},
        // HTML's own entities only; a declared outside document is not read.
        {"<!DOCTYPE html SYSTEM \"http://127.0.0.1:9/page.dtd\"><p>&amp; &lt;b&gt; &eacute;</p>", kBase,
         "& <b> \xc3\xa9", {}},
        {"", kBase, "", {}},
        {"   \n\t ", kBase, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        bool parsed = false;
        const HtmlPage page = HtmlPage::Parse(c.html, c.base, &parsed);
        EXPECT_EQ(page.text(), c.text);
        // Flattened to pairs of text and address so that one comparison covers number, order and
        // content.
        std::vector<std::pair<std::string, std::string>> links;
        for (const HtmlLink& link : page.links)
            links.emplace_back(link.text, link.address);
        EXPECT_EQ(links, c.links);
    }
}

TEST(ViewKitWebView, DamagedAndDeepPagesReadWithoutFailing)
{
    // libxml2 stops at its depth limit; what came before stays.
    std::string deep = "start";
    // Opens 40000 elements, a div and a link each time, and closes none of them.
    for (int i = 0; i < 20000; ++i)
        deep += "<div><a href=x>";
    deep += "end";
    // The inputs cover bytes that are not valid UTF-8, an address with an unclosed bracket and a
    // table left open. The explicit length on the text with a zero byte keeps what follows that
    // byte, which a plain literal would lose.
    const std::string cases[] = {
        deep,
        std::string("\xff\xfe<p>\xc3(x</p>", 10),
        std::string("<p>a\0b</p>", 10),
        "<a href=\"http://[::1\">broken</a><table><tr><td>cell",
    };
    for (const std::string& html : cases) {
        // Plain runs carry a negative link and pass the check. For the others the bound matters,
        // because the web view indexes its link buttons with this number without checking it.
        const HtmlPage page = HtmlPage::Parse(html, kBase);
        for (const auto& block : page.blocks)
            for (const auto& run : block)
                EXPECT_LT(run.link, static_cast<int>(page.links.size()));
    }
    // A search from the end limited to position 0 finds the word only at the very beginning, so
    // this tests for a prefix.
    EXPECT_EQ(HtmlPage::Parse(deep, kBase).text().rfind("start", 0), 0u);
}

// Records every load it is asked about and answers as told.
class Decider : public qf::ui::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequest(WebView&, const std::string& address,
                                           WebViewNavigationType type) override
    {
        // Noted before the answer is given, so refused loads are in the list as well.
        asked.emplace_back(address, type);
        return allow;
    }
    void webViewDidFinishLoad(WebView&) override { ++finished; }

    std::vector<std::pair<std::string, WebViewNavigationType>> asked;
    bool allow = true;
    // Counts pages that were laid out; neither a refused page nor a tapped link raises it.
    int finished = 0;
};

TEST(ViewKitWebView, TheDelegateDecidesThePageAndEveryTappedLink)
{
    WebView view(MakeRect(0, 0, 200, 300));
    // Set before the first load, because the font is applied during layout and the buttons need a
    // real size to be touched later.
    view.setFont(std::make_shared<qf::text_test::MetricFont>());
    Decider decider;
    view.setDelegate(&decider);

    view.loadHTMLString("<p>First <a href=\"next.html\">next</a></p>", kBase);
    view.loadHTMLString("<p>No base</p>", "");
    EXPECT_EQ(view.text(), "No base");
    EXPECT_EQ(view.requestAddress(), WebView::kBlankAddress);
    view.loadHTMLString("<a href=\"http://127.0.0.1:8080/a\">A</a> <a href=\"#b\">B</a>", kBase);
    decider.allow = false;
    view.loadHTMLString("<p>Refused</p>", kBase);
    EXPECT_EQ(view.text(), "A B") << "a refused page leaves the page shown";
    // Three of the four loads were allowed; the refused one must not report a finish.
    EXPECT_EQ(decider.finished, 3);

    EXPECT_FALSE(view.tapLink(0));
    // The refused tap leaves the request at the address of the page still shown.
    EXPECT_EQ(view.requestAddress(), kBase);
    decider.allow = true;
    // A finger lifted on the second link's button taps it.
    ASSERT_EQ(view.linkViews().size(), 2u);
    auto button = std::static_pointer_cast<qf::ui::Button>(view.linkViews()[1]);
    // Takes a point just inside the button's corner to window coordinates. Press and release share
    // it, so the finger is lifted inside the button.
    const qf::ui::Touch touch{button->convertPointToView(qf::ui::Point{1, 1}, nullptr), 0};
    button->touchesBegan(touch);
    button->touchesEnded(touch);
    EXPECT_EQ(view.requestAddress(), "http://127.0.0.1:8080/kotan/docs/#b");
    // The page has links 0 and 1, so index 2 fails before the delegate is asked and adds nothing
    // to its record.
    EXPECT_FALSE(view.tapLink(2));
    // A link's button kept past its view taps nothing.
    {
        // Lives only to the end of this block, while the shared pointer to its button outlasts it.
        auto kept = std::make_unique<WebView>(MakeRect(0, 0, 200, 300));
        kept->setFont(std::make_shared<qf::text_test::MetricFont>());
        kept->setDelegate(&decider);
        kept->loadHTMLString("<a href=\"gone\">Gone</a>", kBase);
        button = std::static_pointer_cast<qf::ui::Button>(kept->linkViews()[0]);
    }
    // Taken after the short-lived view's own load, so only a question caused by the orphaned
    // button could raise the count.
    const size_t asked = decider.asked.size();
    button->touchesBegan(qf::ui::Touch{button->convertPointToView(qf::ui::Point{1, 1}, nullptr), 0});
    button->touchesEnded(qf::ui::Touch{button->convertPointToView(qf::ui::Point{1, 1}, nullptr), 0});
    EXPECT_EQ(decider.asked.size(), asked);
    // Drops the last entry, the load of the short-lived view, leaving the six questions the first
    // view asked.
    decider.asked.resize(asked - 1);

    using Type = WebViewNavigationType;
    // Four page loads, the refused one included, then two taps: the refused tap on A and the
    // allowed one on B.
    const std::vector<std::pair<std::string, Type>> expected = {
        {kBase, Type::Other},
        {WebView::kBlankAddress, Type::Other},
        {kBase, Type::Other},
        {kBase, Type::Other},
        {"http://127.0.0.1:8080/a", Type::LinkClicked},
        {"http://127.0.0.1:8080/kotan/docs/#b", Type::LinkClicked},
    };
    EXPECT_EQ(decider.asked, expected);
}

TEST(ViewKitWebView, BlocksAndLinksStackInTheScrollView)
{
    // Every character 20 points wide, lines 20 points high: 10 characters a line.
    auto font = std::make_shared<qf::text_test::MetricFont>();
    WebView view(MakeRect(0, 0, 200, 50));
    view.setFont(font);
    view.loadHTMLString("<p>abcd efghij klm</p><p>See <a href=\"x\">here</a></p>", kBase);
    // A reference to the view's own pointer; it stays good across the second load because a load
    // refills the scroll view and does not replace it.
    const auto& scroll = view.scrollView();
    ASSERT_EQ(view.subviews().front(), scroll);
    struct Row {
        float y;
        float height;
        bool link;
    };
    // The first text breaks into "abcd" and "efghij klm", the latter exactly 10 characters, so it
    // is 40 high. "See " and its link belong to one block but still get a row each, at 40 and 60.
    const std::vector<Row> rows = {{0, 40, false}, {40, 20, false}, {60, 20, true}};
    // The loop below indexes the subviews by row, so a wrong count has to end the test first.
    ASSERT_EQ(scroll->subviews().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& line = scroll->subviews()[i];
        EXPECT_FLOAT_EQ(line->frame().origin.y, rows[i].y);
        EXPECT_FLOAT_EQ(line->frame().size.height, rows[i].height);
        EXPECT_EQ(line->isUserInteractionEnabled(), rows[i].link);
    }
    EXPECT_EQ(view.linkViews()[0], scroll->subviews()[2]);
    // The rows add up to 40 + 20 + 20 = 80, more than the view's height of 50, so there is
    // something to scroll.
    EXPECT_FLOAT_EQ(scroll->contentSize().height, 80);
    // A new page replaces the old one's lines.
    view.loadHTMLString("<p>x</p>", kBase);
    EXPECT_EQ(scroll->subviews().size(), 1u);
    // The old page's buttons must go from the link list too, not only from the scroll view.
    EXPECT_TRUE(view.linkViews().empty());
}

} // namespace
