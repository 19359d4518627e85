// A career row's trophy button opens the collectibles browser of the Zeb's
// current hobby when that hobby has a collection; the go-to-work button holds
// its Zeb by id.
#include "contextmenus/ui/CareerItem.h"
#include "contextmenus/ui/CareerGoToWorkButton.h"

#include "definitions/ZebObjectTestSupport.h"
#include "goals/Collectibles.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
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

// Tests, without a game scene, that the trophy press requests the right collectibles dialog and
// that the go-to-work button keeps its Zeb's id. The application object registers itself for its
// lifetime, which lets the row's handler reach a recording director. The trophy test puts
// collectibles loaded from a fixture in place of the shared instance, runs a table of set-ups and
// Zebs against it, and restores the former instance at the end.
class CareerItemApplication final : public IGameApplication {
public:
    CareerItemApplication() { RegisterApplication(this); }
    ~CareerItemApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    // A new recording director in place of the last; returns it.
    RecordingDialogsDirector& NewDirector()
    {
        // The application's member keeps the director alive, so the returned reference is good
        // until the next call or the end of the application.
        auto director = std::make_shared<RecordingDialogsDirector>();
        m_Director = director;
        return *director;
    }

    std::shared_ptr<NotificationDirector> m_Director;
};

TEST(CareerItem, TheTrophyOpensTheCollectiblesOfTheZebsHobbyWhenItHasACollection)
{
    CareerItemApplication application;
    // The fixture's collectibles hold a collection for fishing only.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                         CString((std::string(ZT_FIXTURES_DIR) + "/collectibles-1").c_str()), "/careeritemfixture");
    Collectibles* before = Collectibles::m_Instance;
    Collectibles collectibles;
    // Asserted before the swap below: a failed load leaves the test while the former instance is
    // still in place.
    ASSERT_TRUE(collectibles.Reload("/careeritemfixture/data/collectibles.sb"));
    Collectibles::m_Instance = &collectibles;
    auto database = std::make_shared<serialization::Database>();
    // Builds a record with a single hobby, which is added first and then made the current one.
    const auto tweenWith = [&database](const char* id, const char* hobby) {
        serialization::Object zeb = database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
        record->AddHobby(Symbol(hobby));
        record->SetCurrentHobby(Symbol(hobby));
        return record;
    };
    const std::shared_ptr<ZebRecord> fisher = tweenWith("ZEB_TEST_FISHER", "HOBBY_FISHING");
    const std::shared_ptr<ZebRecord> knitter = tweenWith("ZEB_TEST_KNITTER", "HOBBY_TEST_KNIT");
    test::FakeZebObject fishing(Symbol("ZEB_TEST_FISHER"), fisher.get());
    test::FakeZebObject knitting(Symbol("ZEB_TEST_KNITTER"), knitter.get());
    // Has no record, so the row finds neither an id nor a hobby for it.
    test::FakeZebObject noRecord(Symbol("ZEB_TEST_ADULT"));

    struct Case {
        const char* name;
        const ICareerItemSetup& setup;
        IZebObject* zeb;
        // What the director must have recorded after the press; empty when no dialog may open.
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"hobby", CareerItem::s_ItemSetupForHobby, &fishing, {"HobbyCollectiblesDialog HOBBY_FISHING "}},
        {"the trophy follows the hobby on a career's row too", CareerItem::s_ItemSetupForCareer, &fishing,
         {"HobbyCollectiblesDialog HOBBY_FISHING "}},
        {"a hobby without a collection", CareerItem::s_ItemSetupForHobby, &knitting, {}},
        {"hobby without a record", CareerItem::s_ItemSetupForHobby, &noRecord, {}},
        {"hobby without a Zeb", CareerItem::s_ItemSetupForHobby, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh director for each case keeps the requests of earlier cases out of the
        // comparison.
        const RecordingDialogsDirector& director = application.NewDirector();
        CareerItem item(Symbol("ZEB_TEST_TWEEN"), nullptr);
        // A row set up again forgets the hobby it showed.
        item.Setup(CareerItem::s_ItemSetupForHobby, &fishing);
        item.Setup(c.setup, c.zeb);
        // The row is made from a null layout entity, so the handler is called directly and not
        // through a tap on a trophy node.
        item.OnTrophyButtonPressed();
        EXPECT_EQ(director.m_Dialogs, c.requests);
    }
    EXPECT_TRUE(CareerItem::s_ItemSetupForHobby.IsHobby());
    EXPECT_FALSE(CareerItem::s_ItemSetupForCareer.IsHobby());
    // Has to happen before the local collectibles are destroyed, or the static pointer would
    // dangle.
    Collectibles::m_Instance = before;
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
    // SetZeb is called through the interface, so the test also covers the virtual call.
    ICareerGoToWorkButton& asTheHUDSeesIt = *button;
    asTheHUDSeesIt.SetZeb(&adult);
    EXPECT_EQ(button->GetZebID(), Symbol("ZEB_TEST_ADULT"));
    EXPECT_EQ(button->GetZeb(), nullptr) << "without a game scene";
    for (IZebObject* none : {static_cast<IZebObject*>(&noRecord), static_cast<IZebObject*>(nullptr)}) {
        // Gives the button a real Zeb first in each round, so that an id left over from it would
        // fail the check below.
        asTheHUDSeesIt.SetZeb(&adult);
        asTheHUDSeesIt.SetZeb(none);
        EXPECT_EQ(button->GetZebID(), Symbol());
    }
}

} // namespace
} // namespace qf::app
