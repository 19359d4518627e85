// The career row keeps the set-up and Zeb it is given; a hobby's row opens
// the collectibles browser of the Zeb's current hobby from its trophy button.
#include "contextmenus/ui/CareerItem.h"

#include "definitions/ZebObjectTestSupport.h"
#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/serialization/Database.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

class CareerItemApplication final : public IGameApplication {
public:
    CareerItemApplication() { RegisterApplication(this); }
    ~CareerItemApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }

    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();
};

std::vector<std::string> Kinds(const NotificationDirector& director)
{
    std::vector<std::string> kinds;
    for (const NotificationDirector::Request& request : director.GetQueue())
        kinds.push_back(request.m_Kind);
    return kinds;
}

TEST(CareerItem, TheHobbySetupBindsTheTrophyToTheCurrentHobbysCollectibles)
{
    CareerItemApplication application;
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zeb = database->CreateObject();
    zeb.Set("zebid", Symbol("ZEB_TEST_TWEEN"));
    auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
    record->AddHobby(Symbol("HOBBY_TEST_KNIT"));
    record->SetCurrentHobby(Symbol("HOBBY_TEST_KNIT"));
    test::FakeZebObject tween(Symbol("ZEB_TEST_TWEEN"), record.get());
    test::FakeZebObject noRecord(Symbol("ZEB_TEST_ADULT"));

    struct Case {
        const char* name;
        const ICareerItemSetup& setup;
        IZebObject* zeb;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"hobby", CareerItem::s_ItemSetupForHobby, &tween, {"HobbyCollectiblesDialog HOBBY_TEST_KNIT "}},
        {"career", CareerItem::s_ItemSetupForCareer, &tween, {}},
        {"hobby without a record", CareerItem::s_ItemSetupForHobby, &noRecord, {}},
        {"hobby without a Zeb", CareerItem::s_ItemSetupForHobby, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        application.m_Director = std::make_shared<NotificationDirector>();
        CareerItem item(Symbol("ZEB_TEST_TWEEN"), nullptr);
        // A row set up again for a career forgets the hobby it showed.
        item.Setup(CareerItem::s_ItemSetupForHobby, &tween);
        item.Setup(c.setup, c.zeb);
        EXPECT_EQ(item.GetSetup(), &c.setup);
        EXPECT_EQ(item.GetZeb(), c.zeb);
        item.OnTrophyButtonPressed();
        EXPECT_EQ(Kinds(*application.m_Director), c.requests);
    }
    EXPECT_TRUE(CareerItem::s_ItemSetupForHobby.IsHobby());
    EXPECT_FALSE(CareerItem::s_ItemSetupForCareer.IsHobby());
}

} // namespace
} // namespace qf::app
