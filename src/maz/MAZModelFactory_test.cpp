// Tests of the appearance model factory as the owner of "maz_modifications",
// and of what it lists as unlocked by an event.
#include "maz/MAZModelFactory.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/DataUpdater.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The factory gets no databases, so only the registry and the list of received paths are under
// test. The factory is registered by pointer under the data set's name, fetched back as an
// Updatable, and handed two paths through that base class.
TEST(MAZModelFactory, RecordsEveryUpdateHandedThroughTheRegistry)
{
    qf::app::MAZModelFactory factory;
    const qf::CString name = qf::app::MAZModelFactory::kModificationsName;
    EXPECT_EQ(name, "maz_modifications");
    qf::app::DataUpdater::RegisterUpdatable(name, &factory);

    // at() throws for a name that isn't registered, and the ASSERT stops the test before a wrong
    // or null owner is called through.
    qf::app::Updatable* owner = qf::app::DataUpdater::s_Updatables.at(name);
    ASSERT_EQ(owner, &factory);
    owner->ApplyDatabaseUpdate(qf::app::DataUpdater::GetUpdatePath(name));
    // A second, different path shows that paths are appended oldest first and that the later one
    // doesn't replace the earlier.
    owner->ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    const vnstl::vector<qf::CString> expected = { "/updates/maz_modifications.sb",
                                                      "/published/data/maz_modifications.sb" };
    EXPECT_EQ(factory.GetAppliedPaths(), expected);
    // The registry holds the address of a local, so the entry has to let go of it before the
    // factory is destroyed. The key itself stays with a null value; at() on the next line would
    // throw if it had been erased.
    qf::app::DataUpdater::DeregisterUpdatable(name);
    EXPECT_EQ(qf::app::DataUpdater::s_Updatables.at(name), nullptr);
}

// Appearance items written below a "/published" of the test's own, some of
// them unlocked by events.
class MAZUnlockFactory : public testing::Test {
public:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("mazunlock");
        std::filesystem::create_directories(m_Root + "/data");
        // The file system is shared by the whole process, so mounts left by an earlier test are
        // dropped before "/published" is pointed at this test's directory.
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()), "/published");
    }
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    std::string m_Root;
};

// Builds a database in memory, saves it below the mounted "/published", and lets the factory load
// it by its usual route, so the query runs on data that has been written and read back.
TEST_F(MAZUnlockFactory, AnEventsThumbnailsAreItsPartsColoursThenItsOutfits)
{
    using qf::app::Symbol;
    namespace serialization = qf::serialization;
    const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
    serialization::Database database;
    serialization::Struct torso = database.CreateStruct("Torso");
    torso.AddField("basemodel", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    torso.AddField("name", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    torso.AddField("unlock_event", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    torso.AddField("colors", objects);
    struct Part {
        const char* name;
        const char* event;
        std::vector<const char*> colours;
    };
    const Part parts[] = {
        {"tee", "EVENT_TEST_CHEF", {"red", "blue"}},
        {"cap", "EVENT_TEST_CHEF", {}},
        {"vest", "EVENT_TEST_OTHER", {"green"}},
        {"jeans", "", {"black"}},
    };
    serialization::Array partArray = database.GetRoot().GetOrCreateArray("parts", objects, 0);
    for (const Part& given : parts) {
        serialization::Object part = database.CreateObject(torso);
        part.Set("basemodel", Symbol("adult_female"));
        part.Set("name", Symbol(given.name));
        part.Set("unlock_event", Symbol(given.event));
        // Sized up front to the number of colours. For "cap" that is 0, so the loop doesn't run
        // and the part keeps an empty array.
        serialization::Array colours = part.GetOrCreateArray("colors", objects, int(given.colours.size()));
        for (size_t i = 0; i < given.colours.size(); ++i) {
            serialization::Object colour = database.CreateObject();
            colour.Set("name", Symbol(given.colours[i]));
            // Part and colour together make the path, so "tee" with "red" gives "tee_red.png" and
            // a mix-up between parts would show.
            colour.Set("thumbnail", qf::CString((std::string(given.name) + "_" + given.colours[i] + ".png").c_str()));
            colour.Set("description", Symbol((std::string("STRING_TEST_") + given.colours[i]).c_str()));
            colours.Set(int(i), colour);
        }
        // Appends by growing the array by one and filling the last slot: the first part goes to
        // index 0 of a size 1 array, the fourth to index 3.
        partArray.Resize(partArray.Size() + 1);
        partArray.Set(partArray.Size() - 1, part);
    }
    serialization::Array outfits = database.GetRoot().GetOrCreateArray("outfits", objects, 3);
    const char* const outfitEvents[] = {"", "EVENT_TEST_CHEF", "EVENT_TEST_OTHER"};
    for (int i = 0; i < 3; ++i) {
        serialization::Object outfit = database.CreateObject();
        // The sex has to be set because it appears twice in the expected picture path, in the
        // directory and in the file name.
        outfit.Set("sex", Symbol("female"));
        outfit.Set("unlock_event", Symbol(outfitEvents[i]));
        outfits.Set(i, outfit);
    }
    // AddDatabases looks for a fixed list of file names below "/published/data", so the file has
    // to carry one of those names.
    ASSERT_TRUE(database.Save("/published/data/maz_adult_female.sb"));
    qf::app::MAZModelFactory factory;
    factory.AddDatabases();
    // Builds the part and outfit lists from the database just added. No modifications file was
    // written at this path, so no price changes.
    factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    using Thumbnails = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* event;
        Thumbnails thumbnails;
    };
    const Case cases[] = {
        // A part without colours gives nothing; the outfit's list index names
        // its picture.
        {"EVENT_TEST_CHEF",
         {{"tee_red.png", "STRING_TEST_red"},
          {"tee_blue.png", "STRING_TEST_blue"},
          {"images_maz_adult_female/maz_female_outfits_1.tif", ""}}},
        {"EVENT_TEST_OTHER",
         {{"vest_green.png", "STRING_TEST_green"}, {"images_maz_adult_female/maz_female_outfits_2.tif", ""}}},
        {"EVENT_TEST_NOTHING", {}},
        // The empty event is no event, though parts and an outfit carry it.
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The query appends to its output, so each case needs a fresh vector.
        vnstl::vector<qf::app::MAZModelFactory::Thumbnail> found;
        factory.GetThumbnailsByUnlockEvent(Symbol(c.event), found);
        Thumbnails shown;
        for (const auto& [path, text] : found)
            shown.emplace_back(path.c_str(), int(text) != 0 ? text.c_str() : "");
        // Compares whole vectors, so the order (colours first, outfits after) and the absence of
        // extra entries are checked too.
        EXPECT_EQ(shown, c.thumbnails);
    }
}

} // namespace
