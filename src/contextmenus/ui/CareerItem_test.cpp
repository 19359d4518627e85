// A hobby's career row opens the collectibles browser of the Zeb's current
// hobby from its trophy button; a career's row and a row without a hobby open
// nothing.
#include "contextmenus/ui/CareerItem.h"
#include "contextmenus/ui/CareerGoToWorkButton.h"

#include "definitions/ZebObjectTestSupport.h"
#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "tests/RecordingDialogsDirector.h"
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
    // A new recording director in place of the last; returns it.
    RecordingDialogsDirector& NewDirector()
    {
        auto director = std::make_shared<RecordingDialogsDirector>();
        m_Director = director;
        return *director;
    }

    std::shared_ptr<NotificationDirector> m_Director;
};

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
        const RecordingDialogsDirector& director = application.NewDirector();
        CareerItem item(Symbol("ZEB_TEST_TWEEN"), nullptr);
        // A row set up again for a career forgets the hobby it showed.
        item.Setup(CareerItem::s_ItemSetupForHobby, &tween);
        item.Setup(c.setup, c.zeb);
        item.OnTrophyButtonPressed();
        EXPECT_EQ(director.m_Dialogs, c.requests);
    }
    EXPECT_TRUE(CareerItem::s_ItemSetupForHobby.IsHobby());
    EXPECT_FALSE(CareerItem::s_ItemSetupForCareer.IsHobby());
}

TEST(CareerGoToWorkButton, HoldsTheZebItIsToldByItsIdAndNoneForNoZeb)
{
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zeb = database->CreateObject();
    zeb.Set("zebid", Symbol("ZEB_TEST_ADULT"));
    auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
    test::FakeZebObject adult(Symbol("ZEB_TEST_ADULT"), record.get());
    test::FakeZebObject noRecord(Symbol("ZEB_TEST_NONE"));
    auto button = std::make_shared<CareerGoToWorkButton>(nullptr);
    ICareerGoToWorkButton& asTheHUDSeesIt = *button;
    asTheHUDSeesIt.SetZeb(&adult);
    EXPECT_EQ(button->GetZebID(), Symbol("ZEB_TEST_ADULT"));
    EXPECT_EQ(button->GetZeb(), nullptr) << "without a game scene";
    for (IZebObject* none : {static_cast<IZebObject*>(&noRecord), static_cast<IZebObject*>(nullptr)}) {
        asTheHUDSeesIt.SetZeb(&adult);
        asTheHUDSeesIt.SetZeb(none);
        EXPECT_EQ(button->GetZebID(), Symbol());
    }
}

} // namespace
} // namespace qf::app
