// The panel page's offline copy: images named by the MD5 of their address,
// pointed at their files only once those are on disc, scripts and handlers
// left out, and any bytes read without harm.
#include "zorb/store/panelui/PVQPageCopy.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using zorb::MakePageCopy;
using zorb::PVQImageFileName;

// Runs MakePageCopy on small pages built in the tests and looks for text in the copy it returns.
// The isSaved callback is replaced by fixed answers, from SavedAre for chosen names or from the
// two constants for none and all, so no image file is needed on disc. The tests go from the file
// names, through images and scripts, to malformed and very large pages.
std::function<bool(const std::string&)> SavedAre(std::set<std::string> names)
{
    return [names = std::move(names)](const std::string& name) { return names.count(name) > 0; };
}

const auto kNothingSaved = [](const std::string&) { return false; };
const auto kAllSaved = [](const std::string&) { return true; };

TEST(PVQViewPageCopy, ImageNamesAreTheUpperCaseMD5OfTheAddress)
{
    struct Case {
        std::string address;
        std::string name;
    };
    // RFC 1321's own test suite, and an address.
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PVQImageFileName(c.address), c.name) << c.address;
    // No digest is spelled out for this address; only the form is checked, 32 characters from the
    // upper-case hexadecimal set.
    const std::string name = PVQImageFileName("http://127.0.0.1:8079/assets/moregames/game_boat.png");
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(PVQViewPageCopy, SavedImagesPointAtTheirFilesAndOthersKeepTheirAddress)
{
    const std::string boat = "http://games.test/boat.png";
    // Written here with a plain "&" while the page below has "&amp;": the list must hold the
    // decoded address.
    const std::string garden = "http://games.test/garden.png?size=2&kind=icon";
    // The quotes are part of the address as CSS names it, so they count in its file name as well.
    const std::string banner = "'http://games.test/banner.png'";
    const std::string page = "<html><head><style>.top{background-image:url(" + banner +
                             ")}</style></head><body><img src=\"" + boat + "\"><img src=\"" +
                             "http://games.test/garden.png?size=2&amp;kind=icon\"><img src=\"local.png\">"
                             "<img src=\"" + boat + "\"></body></html>";

    const zorb::PVQPageCopy none = MakePageCopy(page, kNothingSaved);
    ASSERT_TRUE(none.parsed);
    // Four images carry "http" but the boat appears twice, so three remain; "local.png" is not
    // listed. The banner leads because background images are gathered before the tree is walked.
    ASSERT_EQ(none.images.size(), 3u);
    EXPECT_EQ(none.images[0].address, banner);
    EXPECT_EQ(none.images[1].address, boat);
    EXPECT_EQ(none.images[2].address, garden);
    for (const zorb::PVQPageImage& image : none.images)
        EXPECT_EQ(image.fileName, PVQImageFileName(image.address));
    // Not on disc: the copy keeps every remote address.
    EXPECT_NE(none.html.find(boat), std::string::npos);
    EXPECT_NE(none.html.find(banner), std::string::npos);
    EXPECT_EQ(none.html.find("images/"), std::string::npos);

    // Only two of the three are saved, so one copy must show both outcomes: boat and banner
    // repointed, garden still remote.
    const zorb::PVQPageCopy some = MakePageCopy(page, SavedAre({PVQImageFileName(boat), PVQImageFileName(banner)}));
    // Both boat elements must change, although the image is listed only once.
    EXPECT_EQ(some.html.find(boat), std::string::npos) << some.html;
    EXPECT_NE(some.html.find("src=\"images/" + PVQImageFileName(boat) + "\""), std::string::npos) << some.html;
    // The file name is made from the quoted address, and the replacement brings its own quotes, so
    // the CSS still has one pair.
    EXPECT_NE(some.html.find("url('images/" + PVQImageFileName(banner) + "')"), std::string::npos) << some.html;
    EXPECT_NE(some.html.find("garden.png"), std::string::npos);
    // An address without "http" is the page's own.
    EXPECT_NE(some.html.find("src=\"local.png\""), std::string::npos);

    const zorb::PVQPageCopy all = MakePageCopy(page, kAllSaved);
    EXPECT_EQ(all.html.find("games.test"), std::string::npos) << all.html;
}

TEST(PVQViewPageCopy, ScriptsAndHandlersAreLeftOut)
{
    // The page mixes upper and lower case and puts one script inside a paragraph, so the walk must
    // match names in any case and go on to what follows a removed node.
    const std::string page = "<html><head><script>steal()</script><SCRIPT src=\"http://x.test/a.js\"></SCRIPT></head>"
                             "<body onload=\"run()\"><p OnClick=\"go()\" class=\"keep\">Games<script>deep()</script>"
                             "</p><a href=\"http://x.test/?p=1\" onmouseover=\"x()\">Boat</a>"
                             "<b>after</b></body></html>";
    const zorb::PVQPageCopy copy = MakePageCopy(page, kNothingSaved);
    ASSERT_TRUE(copy.parsed);
    // "onclick" is sought beside "OnClick" because the parser may write names in lower case;
    // either one would mean the handler stayed.
    for (const char* gone : {"script", "SCRIPT", "steal", "deep", "onload", "OnClick", "onclick", "onmouseover", "run()"})
        EXPECT_EQ(copy.html.find(gone), std::string::npos) << gone << " in " << copy.html;
    // Removal must spare the neighbours: the other attributes of a stripped element, the text
    // before a script and the elements after it.
    for (const char* kept : {"class=\"keep\"", "Games", "href=\"http://x.test/?p=1\"", "Boat", "<b>after</b>"})
        EXPECT_NE(copy.html.find(kept), std::string::npos) << kept << " not in " << copy.html;
}

TEST(PVQViewPageCopy, OddPagesGiveACopyOrNoneButNeverHarm)
{
    const std::string deep = std::string(20000, '<') + "div>";
    std::string nested;
    // With 5000 open elements around the image, a walk that called itself for each level would use
    // stack for all of them.
    for (int i = 0; i < 5000; ++i)
        nested += "<div>";
    nested += "<img src=\"http://x.test/deep.png\">";
    // The byte string is given its length of 4, since its first zero would otherwise end it at
    // once. Other rows leave an address unclosed, put a zero character reference in a source, or
    // place the image behind 300000 characters.
    const std::string cases[] = {
        "",
        std::string("\0\0\xff\xfe", 4),
        "background-image:url(",
        "background-image:url(http://a.test/1.png background-image:url(http://a.test/2.png)",
        "<img src=\"http://a.test/&#x0;\">",
        deep,
        nested,
        std::string(300000, 'x') + "<img src=http://a.test/big.png>",
    };
    for (const std::string& page : cases) {
        const zorb::PVQPageCopy copy = MakePageCopy(page, kAllSaved);
        // Only the empty page must fail. For the others either result is accepted, as long as the
        // call returns and lists nothing without "http".
        if (page.empty()) {
            EXPECT_FALSE(copy.parsed);
        }
        for (const zorb::PVQPageImage& image : copy.images)
            EXPECT_NE(image.address.find("http"), std::string::npos);
    }
    // The first address of two runs only up to its own piece of the page.
    const zorb::PVQPageCopy two = MakePageCopy(cases[3], kNothingSaved);
    // The first marker's nearest ")" lies beyond the second marker, so that address is dropped and
    // only 2.png is listed.
    ASSERT_EQ(two.images.size(), 1u);
    EXPECT_EQ(two.images[0].address, "http://a.test/2.png");
}

} // namespace
