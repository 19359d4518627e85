// The dev services' more-games page as the panel's tests and runs control
// it: the page, a page that reports "HTTP ERROR", a failure, and the service
// offline with its images.
#include "DevServicesRouter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(PVQViewServices, ThePanelPageAnswersAsControlled)
{
    const std::string answers = zt::MakeTempDir("panel-page-routes");
    std::filesystem::create_directories(answers + "/moregames");
    std::filesystem::create_directories(answers + "/assets/moregames");
    // The router fills in {base} from the Host header of the request, so the address expected
    // below repeats the host that `get` sends.
    zt::WriteFile(answers + "/moregames/moregames.html", "<img src=\"{base}/assets/moregames/boat.png\">");
    zt::WriteFile(answers + "/assets/moregames/boat.png", "boat");
    // Lies outside the more-games folder, to show that the "offline" variant closes that folder's
    // images and no others.
    zt::WriteFile(answers + "/assets/other.png", "other");
    zt::DevServicesRouter router(answers);
    // Both helpers call the router directly, so no port is opened and the answer's `m_Close` flag
    // can be read as it is.
    auto get = [&](const std::string& target) {
        zt::HttpRequest sent;
        sent.m_Method = "GET";
        sent.m_Target = target;
        sent.m_Headers = {{"Host", "127.0.0.1:8079"}};
        return router.Route(sent);
    };
    auto control = [&](const std::string& body) {
        zt::HttpRequest sent;
        sent.m_Method = "POST";
        sent.m_Target = "/_control/moregames";
        sent.m_Body = body;
        return router.Route(sent).m_Status;
    };
    // `pageClosed` and `imageClosed` say whether the connection is dropped instead of answered.
    // For a dropped page the status is not compared.
    struct Case {
        const char* variant;
        int pageStatus;
        bool pageClosed;
        const char* pageHolds;
        bool imageClosed;
    };
    const Case cases[] = {
        {"ok", 200, false, "http://127.0.0.1:8079/assets/moregames/boat.png", false},
        {"http-error", 200, false, "HTTP ERROR", false},
        {"fail", 500, false, "", false},
        {"offline", 200, true, "", true},
    };
    // One router serves all the rows, so each control request also has to undo the variant set
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_EQ(control(std::string("page=") + c.variant), 204);
        const zt::HttpAnswer page = get("/tarnix-iphone-gameframe/moregames.jsp?gameid=7&cat=you");
        EXPECT_EQ(page.m_Close, c.pageClosed);
        if (!c.pageClosed) {
            EXPECT_EQ(page.m_Status, c.pageStatus);
        }
        EXPECT_NE(page.m_Body.find(c.pageHolds), std::string::npos) << page.m_Body;
        const zt::HttpAnswer image = get("/assets/moregames/boat.png");
        EXPECT_EQ(image.m_Close, c.imageClosed);
        if (!c.imageClosed) {
            EXPECT_EQ(image.m_Body, "boat");
        }
        // The other services' assets stay.
        EXPECT_EQ(get("/assets/other.png").m_Body, "other");
    }
    // An unknown variant is refused with 400, while the same address accepts a setting other than
    // the page.
    EXPECT_EQ(control("page=sometimes"), 400);
    EXPECT_EQ(control("login=close"), 204);
}

} // namespace
