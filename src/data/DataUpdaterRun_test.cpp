// The data update run against the loopback server through the real back-end
// client: which files are stored and applied, which are dropped and why, that
// names from the manifest never leave "/updates", and that a failed write
// leaves the old copy whole.
#include "data/DataUpdaterTask.h"
#include "data/HouseTemplateData.h"
#include "definitions/ActionFactory.h"
#include "symbols/DataFileImageTestSupport.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"
#include "symbols/ZebSymbol.h"

#include "LoopbackHttpServer.h"
#include "TestProcess.h"
#include "qf/IInputStream.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/Object.h"
#include "qf/VFS.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/URLResource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

using qf::CString;
using qf::MemoryBuffer;
using qf::Ref;
using qf::app::DataUpdater;
using qf::app::test::DataSetFolders;
using qf::app::test::MakeDataFileImage;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;
using qf::ruckus::URLResource;
using zt::FailingFileSystem;
using zt::LoopbackHttpServer;
using Versions = DataUpdater::Versions;
using Clock = std::chrono::steady_clock;

// One entry of the test manifests. Without `m_FileName` the "filename" field is left out, and the
// file is then requested under the data set's own name. With it, the request uses the file name
// while the stored copy keeps the data set's name.
struct UpdaterManifestEntry {
    std::string m_Name;
    std::optional<std::string> m_FileName;
    int32_t m_StreamVersion;
    int32_t m_Version;
};

// Serializes the database into memory and returns the bytes with their length, so zero bytes
// inside the image survive. A failed save gives an empty string.
std::string UpdaterSaveImage(qf::serialization::Database& database)
{
    MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Builds the bytes of a manifest: a root array "files" with one object for each entry, in the
// given order. Order and repeats are kept on purpose, since tests here check how a run treats
// duplicates and which entries it reads first.
std::string UpdaterMakeManifestImage(const std::vector<UpdaterManifestEntry>& entries)
{
    using namespace qf::serialization;
    Database database;
    Array files = database.CreateArray(FieldType(TYPE_OBJECT, 0), int(entries.size()));
    // The array goes under the root before it is filled, so the later `files.Set` calls must act
    // on the database's own array and not on a separate copy.
    database.GetRoot().Set("files", files);
    for (size_t i = 0; i < entries.size(); ++i) {
        Object entry = database.CreateObject();
        entry.Set("name", entries[i].m_Name.c_str());
        if (entries[i].m_FileName)
            entry.Set("filename", entries[i].m_FileName->c_str());
        entry.Set<int32_t>("streamVersion", entries[i].m_StreamVersion);
        entry.Set<int32_t>("version", entries[i].m_Version);
        files.Set(int(i), entry);
    }
    return UpdaterSaveImage(database);
}

// A tuning file carrying one value besides its versions.
std::string UpdaterMakeTweaksImage(int32_t version, int32_t gameTimeRatio)
{
    qf::serialization::Database database;
    qf::serialization::Object root = database.GetRoot();
    root.Set<int32_t>("stream_version", 1);
    root.Set<int32_t>("version", version);
    // The end-to-end test reads this value back through `Tweaks::GAME_TIME_RATIO` to see that the
    // file was applied and not just stored.
    root.Set<int32_t>("GAME_TIME_RATIO", gameTimeRatio);
    return UpdaterSaveImage(database);
}

// A house template file holding one template.
// A data file whose root array `arrayKey` holds one record with `idKey` set
// to `id`.
std::string UpdaterMakeRecordImage(int32_t version, const char* arrayKey, const char* idKey, const char* id)
{
    using namespace qf::serialization;
    Database database;
    Object root = database.GetRoot();
    root.Set<int32_t>("stream_version", 1);
    root.Set<int32_t>("version", version);
    Array records = database.CreateArray(FieldType(TYPE_OBJECT, 0), 1);
    root.Set(arrayKey, records);
    Object record = database.CreateObject();
    // The id is stored as a symbol, unlike the names in a manifest, which are stored as plain
    // strings.
    record.Set(idKey, qf::Symbol(id));
    records.Set(0, record);
    return UpdaterSaveImage(database);
}

// A house template file with a single house, so a test can tell by that one id which version is
// loaded.
std::string UpdaterMakeHousesImage(int32_t version, const char* houseId)
{
    return UpdaterMakeRecordImage(version, "houses", "houseid", houseId);
}

std::string UpdaterMakeActionsImage(int32_t version, const char* actionId)
{
    return UpdaterMakeRecordImage(version, "actions", "actionid", actionId);
}

// Wraps image bytes with their explicit length, so an image is not cut at its first zero byte.
MemoryBuffer UpdaterBufferOf(const std::string& bytes)
{
    return MemoryBuffer(bytes.data(), bytes.size());
}

// Runs the update as the clock does, on this thread, until it is over or a
// deadline passes.
bool UpdaterRunUntilFinished(DataUpdater& updater)
{
    // A steady clock is not moved by changes to the system time, and the limit turns a run that
    // never ends into a failed test instead of a hang.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        // Both calls are needed in each round: `TryParseManifest` turns an arrived manifest into
        // download requests, and `IsFinished` is more than a query, as it also stores and applies
        // the downloads that have settled.
        updater.TryParseManifest();
        if (updater.IsFinished())
            return true;
        std::this_thread::yield();
    }
    return false;
}

// Every file below the test process's root, with its bytes.
std::map<std::string, std::string> UpdaterFilesOfTheTestRoot()
{
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(zt::TempRoot()))
        if (item.is_regular_file())
            files[item.path().string()] = zt::ReadFile(item.path().string());
    return files;
}

// The files that appeared or changed since `before`, by the last two parts of their path.
std::set<std::string> UpdaterChangedFiles(const std::map<std::string, std::string>& before)
{
    // Walks only the files that exist now, so a deleted file is not reported, and neither is one
    // rewritten with the same bytes.
    std::set<std::string> changed;
    for (const auto& [path, bytes] : UpdaterFilesOfTheTestRoot()) {
        auto found = before.find(path);
        if (found == before.end() || found->second != bytes) {
            std::filesystem::path file(path);
            // The log capture's own file.
            if (file.parent_path().filename().string().rfind("stderr", 0) == 0)
                continue;
            // A path ending in "updates/tweaks.sb" is reported as just that, whatever the test
            // root is called. Files that share their last two parts become one item of the set.
            changed.insert(file.parent_path().filename().string() + "/" + file.filename().string());
        }
    }
    return changed;
}

// An owner that records each path it is handed and the thread it ran on.
class UpdaterRecordingOwner : public qf::app::Updatable {
public:
    void ApplyDatabaseUpdate(const CString& path) override
    {
        m_Paths.push_back(path.c_str());
        m_Threads.push_back(std::this_thread::get_id());
    }
    // Filled in step with `m_Threads`: the items at one index belong to the same call.
    std::vector<std::string> m_Paths;
    std::vector<std::thread::id> m_Threads;
};

// Checks the name rule on both sides of its length limit, 64 characters accepted and 65 refused,
// and with separators, dots, spaces, non-ASCII bytes and an embedded zero.
TEST(DataUpdaterRun, NamesFromTheManifestAreOneTo64SafeCharacters)
{
    struct Case {
        std::string m_Name;
        bool m_Safe;
    };
    // The last name is built with an explicit length of 3, because a plain literal would end at
    // its zero byte and be tested as the acceptable name "a".
    const Case cases[] = {
        {"tweaks", true},
        {"social_gifts", true},
        {"Az09_-", true},
        {std::string(64, 'n'), true},
        {std::string(65, 'n'), false},
        {"", false},
        {"../x", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"a.b", false},
        {"a b", false},
        {"caf\xc3\xa9", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The size is passed along so that the whole name is judged, including what follows a zero
        // byte.
        EXPECT_EQ(DataUpdater::IsSafeFileName(CString(c.m_Name.data(), c.m_Name.size())), c.m_Safe);
    }
    EXPECT_EQ(std::string(DataUpdater::MakeURI("manifest").c_str()), "tolvane/data/manifest.sb");
}

// Ships version 1 of several data sets, serves a manifest with one entry for each outcome, and
// compares the files on disk, the owners' state, the server's request counts and the log after a
// single run.
TEST(DataUpdaterRun, EndToEndAgainstTheLoopbackServer)
{
    DataSetFolders& folders = DataSetFolders::Get();
    folders.Reset();
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());

    // What the device ships.
    ASSERT_TRUE(folders.WriteShipped("tweaks", UpdaterMakeTweaksImage(1, 60)));
    // The shipped and the served file hold different ids, so the checks below can tell replaced
    // contents from merged ones.
    ASSERT_TRUE(folders.WriteShipped("houses", UpdaterMakeHousesImage(1, "HOUSE_UPDATE_TEST_OLD")));
    ASSERT_TRUE(folders.WriteShipped("actions", UpdaterMakeActionsImage(1, "ACTION_UPDATE_TEST_OLD")));
    for (const char* name : {"social_gifts", "e2e_recorded", "e2e_plain", "e2e_other_stream",
                             "e2e_missing", "e2e_mismatch", "e2e_truncated", "e2e_dropped"})
        ASSERT_TRUE(folders.WriteShipped(name, MakeDataFileImage(1, 1, "shipped")));

    // The owners the run hands files to.
    qf::app::Tweaks::GAME_TIME_RATIO = 60;
    qf::app::HouseTemplateData houses;
    houses.ApplyDatabaseUpdate(DataUpdater::GetOriginalPath("houses"));
    // The global instances are pointed at local objects for this test, so the earlier pointers are
    // kept to be put back at the end.
    qf::app::HouseTemplateData* previousHouses = qf::app::HouseTemplateData::m_Instance;
    qf::app::HouseTemplateData::m_Instance = &houses;
    qf::app::ActionFactory actions;
    actions.ApplyDatabaseUpdate(DataUpdater::GetOriginalPath("actions"));
    qf::app::ActionFactory* previousActions = qf::app::ActionFactory::m_Instance;
    qf::app::ActionFactory::m_Instance = &actions;
    UpdaterRecordingOwner recorded;
    // Registers a pointer to a local object, which is why the test deregisters the name before it
    // returns.
    DataUpdater::RegisterUpdatable("e2e_recorded", &recorded);
    // An owner that ignores updates: its file is stored for the next start.
    qf::app::UpdatableDatabase plain("e2e_plain");

    // A complete, valid image that is cut in half when served. Its HTTP answer is a proper 200, so
    // only the check of the file's contents can reject it.
    const std::string truncated = MakeDataFileImage(1, 2, "new");
    const std::string unsafeLong(65, 'u');
    // Eleven entries have acceptable names; ten of these lead to a request and one offers another
    // stream. The last five have a bad name or file name. Those carry stream -1, the value read
    // for a data set without a local copy, so the version check would let them through and only
    // the name check can stop them.
    server.SetResponse("/tolvane/data/manifest.sb", 200,
                       UpdaterMakeManifestImage({
                           {"tweaks", std::nullopt, 1, 2},
                           {"houses", std::nullopt, 1, 2},
                           {"actions", std::string("actions_v2"), 1, 2},
                           {"social_gifts", std::nullopt, 1, 2},
                           {"e2e_recorded", std::nullopt, 1, 2},
                           {"e2e_plain", std::nullopt, 1, 2},
                           {"e2e_other_stream", std::nullopt, 2, 5},
                           {"e2e_missing", std::nullopt, 1, 2},
                           {"e2e_mismatch", std::nullopt, 1, 2},
                           {"e2e_truncated", std::nullopt, 1, 2},
                           {"e2e_dropped", std::nullopt, 1, 2},
                           {"../x", std::nullopt, -1, 1},
                           {"a/b", std::nullopt, -1, 1},
                           {"", std::string("empty_name"), -1, 1},
                           {unsafeLong, std::nullopt, -1, 1},
                           {"e2e_safe_name", std::string("../../x"), -1, 1},
                       }));
    server.SetResponse("/tolvane/data/tweaks.sb", 200, UpdaterMakeTweaksImage(2, 77));
    server.SetResponse("/tolvane/data/houses.sb", 200, UpdaterMakeHousesImage(2, "HOUSE_UPDATE_TEST_NEW"));
    // Served under the manifest's file name "actions_v2", yet expected on disk as
    // "updates/actions.sb".
    server.SetResponse("/tolvane/data/actions_v2.sb", 200, UpdaterMakeActionsImage(2, "ACTION_UPDATE_TEST_NEW"));
    server.SetResponse("/tolvane/data/social_gifts.sb", 200, MakeDataFileImage(1, 2, "new"));
    server.SetResponse("/tolvane/data/e2e_recorded.sb", 200, MakeDataFileImage(1, 2, "new"));
    server.SetResponse("/tolvane/data/e2e_plain.sb", 200, MakeDataFileImage(1, 2, "new"));
    // A valid answer is ready although nobody should ask for it. If the stream check failed, the
    // file would be stored and both the file list and the request count would show it.
    server.SetResponse("/tolvane/data/e2e_other_stream.sb", 200, MakeDataFileImage(2, 5, "new"));
    // The manifest offers version 2 but the file says version 3. The file is well formed, so it is
    // dropped for the mismatch alone.
    server.SetResponse("/tolvane/data/e2e_mismatch.sb", 200, MakeDataFileImage(1, 3, "new"));
    server.SetResponse("/tolvane/data/e2e_truncated.sb", 200, truncated.substr(0, truncated.size() / 2));
    // The connection breaks in the middle of the body, so here the transfer itself fails, unlike
    // the truncated file, whose transfer succeeds.
    LoopbackHttpServer::Response dropped;
    dropped.m_Body = MakeDataFileImage(1, 2, "new");
    dropped.m_Behaviour = LoopbackHttpServer::Behaviour::DropMidBody;
    server.SetResponse("/tolvane/data/e2e_dropped.sb", dropped);

    // Taken after the shipped files are written and before the run starts, so the comparison shows
    // only what the run wrote.
    const std::map<std::string, std::string> before = UpdaterFilesOfTheTestRoot();
    RuckusSettings settings;
    settings.m_GameAssetBase = server.GetBaseURL();
    zt::StderrCapture log;
    DataUpdater updater;
    updater.Begin(std::make_shared<RuckusSession>(settings));
    ASSERT_TRUE(UpdaterRunUntilFinished(updater));
    const std::string logged = log.Finish();

    // Stored: exactly the newer, valid files, under their data-set names, and
    // no temporary file; nothing else anywhere below the test's root.
    EXPECT_EQ(UpdaterChangedFiles(before),
              (std::set<std::string> {"updates/tweaks.sb", "updates/houses.sb", "updates/actions.sb",
                                      "updates/social_gifts.sb", "updates/e2e_recorded.sb", "updates/e2e_plain.sb"}));
    // Applied in place.
    EXPECT_EQ(qf::app::Tweaks::GAME_TIME_RATIO, 77);
    EXPECT_TRUE(houses.HasHouseWithID(qf::app::Symbol("HOUSE_UPDATE_TEST_NEW")));
    // A newer house file replaces the old set of templates, so the old id must be gone. Actions
    // behave differently, as checked next.
    EXPECT_FALSE(houses.HasHouseWithID(qf::app::Symbol("HOUSE_UPDATE_TEST_OLD")));
    // Actions the newer file no longer lists stay defined.
    EXPECT_NE(actions.GetAction(qf::app::Symbol("ACTION_UPDATE_TEST_NEW")), nullptr);
    EXPECT_NE(actions.GetAction(qf::app::Symbol("ACTION_UPDATE_TEST_OLD")), nullptr);
    // Owner calls happen on the thread that polls the updater.
    EXPECT_EQ(recorded.m_Paths, std::vector<std::string> {"/updates/e2e_recorded.sb"});
    EXPECT_EQ(recorded.m_Threads, std::vector<std::thread::id> {std::this_thread::get_id()});
    // The copy rule now picks the downloaded files.
    EXPECT_EQ(DataUpdater::GetLatestVersionsFor("social_gifts").m_Version, 2);
    // This data set's owner ignores the update, yet the stored file already counts as the latest
    // copy.
    EXPECT_EQ(DataUpdater::GetLatestVersionsFor("e2e_plain").m_Version, 2);

    // One request each, and none for another stream or an unsafe name.
    EXPECT_EQ(server.GetRequestCount("/tolvane/data/manifest.sb"), 1);
    EXPECT_EQ(server.GetRequestCount("/tolvane/data/e2e_other_stream.sb"), 0);
    // One manifest and ten files: the eleven entries with acceptable names less the one for
    // another stream. Failed downloads count too, and a retry would raise the number.
    EXPECT_EQ(server.GetRequestCount(), 1 + 10);

    // One line for each dropped file, one warning for each unsafe entry.
    for (const char* name : {"e2e_missing", "e2e_mismatch", "e2e_truncated", "e2e_dropped"})
        EXPECT_NE(logged.find(std::string("dropped \"") + name + "\""), std::string::npos) << name << "\n" << logged;
    // Counts the occurrences by searching on from one character past the last match. The five
    // expected are "../x", "a/b", the empty name, the 65-character name and the entry whose file
    // name is "../../x".
    size_t warnings = 0;
    for (size_t at = logged.find("skipped manifest entry"); at != std::string::npos;
         at = logged.find("skipped manifest entry", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 5u) << logged;
    // Comes from "e2e_missing", the one requested file for which the server was given no answer.
    EXPECT_NE(logged.find("HTTP status 404"), std::string::npos) << logged;

    // The registered owner and both instances are locals of this test, so the global references to
    // them are taken back before they go out of scope.
    DataUpdater::DeregisterUpdatable("e2e_recorded");
    qf::app::HouseTemplateData::m_Instance = previousHouses;
    qf::app::ActionFactory::m_Instance = previousActions;
}

} // namespace

namespace {

// Reads a file through the virtual file system; nullopt when it does not open.
std::optional<std::string> UpdaterReadVirtual(const char* path)
{
    // A file that does not open gives nullopt, which keeps it apart from an empty file. The checks
    // for leftover temporary files depend on this difference.
    std::unique_ptr<qf::IInputStream> stream = qf::VFS::GetVFS()->OpenInputStream(path);
    if (!stream)
        return std::nullopt;
    qf::ByteVector bytes = stream->Read();
    return std::string(bytes.begin(), bytes.end());
}

// However often a manifest lists a data set, and however many data sets
// name one file, each file is requested once; each data set still gets its
// own copy, and the repetition is one line in the log.
TEST(DataUpdaterRun, EachListedFileIsFetchedOnceHoweverOftenItIsListed)
{
    DataSetFolders& folders = DataSetFolders::Get();
    folders.Reset();
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    for (const char* name : {"timed_events", "once_a", "once_b"})
        ASSERT_TRUE(folders.WriteShipped(name, MakeDataFileImage(1, 1, "shipped")));
    // 512 equal entries plus the two below make 514, which stays under the limit of 1024, so the
    // entry limit plays no part in the result.
    std::vector<UpdaterManifestEntry> entries(512, UpdaterManifestEntry {"timed_events", std::nullopt, 1, 2});
    // Two data sets name the same file, so one download has to serve both and be stored twice,
    // once under each data set's name.
    entries.push_back({"once_a", std::string("once_shared"), 1, 2});
    entries.push_back({"once_b", std::string("once_shared"), 1, 2});
    server.SetResponse("/tolvane/data/manifest.sb", 200, UpdaterMakeManifestImage(entries));
    server.SetResponse("/tolvane/data/timed_events.sb", 200, MakeDataFileImage(1, 2, "new"));
    server.SetResponse("/tolvane/data/once_shared.sb", 200, MakeDataFileImage(1, 2, "shared"));

    RuckusSettings settings;
    settings.m_GameAssetBase = server.GetBaseURL();
    zt::StderrCapture log;
    DataUpdater updater;
    updater.Begin(std::make_shared<RuckusSession>(settings));
    ASSERT_TRUE(UpdaterRunUntilFinished(updater));
    const std::string logged = log.Finish();

    EXPECT_EQ(server.GetRequestCount("/tolvane/data/timed_events.sb"), 1);
    EXPECT_EQ(server.GetRequestCount("/tolvane/data/once_shared.sb"), 1);
    // The manifest, "timed_events" and "once_shared": 514 entries lead to two file requests.
    EXPECT_EQ(server.GetRequestCount(), 3);
    EXPECT_EQ(UpdaterReadVirtual("/updates/timed_events.sb"), MakeDataFileImage(1, 2, "new"));
    EXPECT_EQ(UpdaterReadVirtual("/updates/once_a.sb"), MakeDataFileImage(1, 2, "shared"));
    EXPECT_EQ(UpdaterReadVirtual("/updates/once_b.sb"), MakeDataFileImage(1, 2, "shared"));
    const std::string line = "the manifest lists \"timed_events\" 512 times; it is fetched at most once";
    const size_t at = logged.find(line);
    EXPECT_NE(at, std::string::npos) << logged;
    // Searching again behind the first match shows that the repetition is logged once for the data
    // set and not for each extra entry.
    EXPECT_EQ(logged.find(line, at + 1), std::string::npos) << logged;
    // Two data sets sharing a file are not a repeated listing, so neither is reported.
    EXPECT_EQ(logged.find("lists \"once_"), std::string::npos) << logged;
}

// Hands file data straight to the updater, without a session, and makes one step of the write fail
// in each round. After each failure the old bytes, the missing temporary file and the silent owner
// are checked.
TEST(DataUpdaterRun, AFailedWriteLeavesTheOldCopyWholeAndAppliesNothing)
{
    DataSetFolders& folders = DataSetFolders::Get();
    FailingFileSystem& files = folders.GetFileSystem();
    const std::string oldCopy = MakeDataFileImage(1, 1, "old");
    const std::string newCopy = MakeDataFileImage(1, 2, "new");
    UpdaterRecordingOwner owner;
    DataUpdater::RegisterUpdatable("write_case", &owner);
    const FailingFileSystem::Operation operations[] = {
        FailingFileSystem::Operation::Open,  FailingFileSystem::Operation::Write,
        FailingFileSystem::Operation::Flush, FailingFileSystem::Operation::Close,
        FailingFileSystem::Operation::Sync,  FailingFileSystem::Operation::Rename,
    };
    DataUpdater updater;
    for (FailingFileSystem::Operation operation : operations) {
        SCOPED_TRACE(int(operation));
        folders.Reset();
        ASSERT_TRUE(folders.WriteShipped("write_case", oldCopy));
        ASSERT_TRUE(folders.WriteDownloaded("write_case", oldCopy));
        // Set only after both old copies are in place, so the failure hits the update's own write
        // and not the preparation.
        files.FailCall(operation, 1);
        zt::StderrCapture log;
        updater.HandleFileData("write_case", Versions(1, 2), UpdaterBufferOf(newCopy));
        EXPECT_NE(log.Finish().find("dropped \"write_case\": it could not be written"), std::string::npos);
        // Shows that the write really reached the failing step. Otherwise a round could pass
        // without testing that step.
        EXPECT_TRUE(files.HasFailed());
        EXPECT_EQ(UpdaterReadVirtual("/updates/write_case.sb"), oldCopy);
        EXPECT_EQ(UpdaterReadVirtual("/updates/write_case.sb.tmp"), std::nullopt);
        // The list is never cleared between rounds, so it also shows that no earlier round told
        // the owner.
        EXPECT_TRUE(owner.m_Paths.empty());
        files.Reset();
    }
    // The same write without a failure replaces the copy and tells the owner.
    folders.Reset();
    ASSERT_TRUE(folders.WriteShipped("write_case", oldCopy));
    updater.HandleFileData("write_case", Versions(1, 2), UpdaterBufferOf(newCopy));
    EXPECT_EQ(UpdaterReadVirtual("/updates/write_case.sb"), newCopy);
    EXPECT_EQ(UpdaterReadVirtual("/updates/write_case.sb.tmp"), std::nullopt);
    // Exactly one path over the whole test: the six failed rounds added none and the successful
    // write added one.
    EXPECT_EQ(owner.m_Paths, std::vector<std::string> {"/updates/write_case.sb"});
    // A name that is not safe opens nothing at all.
    files.Reset();
    EXPECT_FALSE(DataUpdater::WriteToDisk("../write_case", UpdaterBufferOf(newCopy)));
    // The name is refused before the file system is touched, so not even a temporary file is
    // tried. The reset above sets the count back to zero first.
    EXPECT_EQ(files.GetCallCount(), 0);
    DataUpdater::DeregisterUpdatable("write_case");
}

// A back-end client that answers from memory when the test says so.
class UpdaterManualSession : public RuckusSession {
public:
    Ref<URLResource> GetGameAsset(const std::string& path) override
    {
        Ref<URLResource> request(new URLResource("memory:" + path));
        // The test keeps a reference to the same request the updater receives, which lets `Answer`
        // settle it later. Requests are listed in the order asked for, with the manifest at index
        // 0.
        m_Requests.push_back(request);
        return request;
    }
    // Settles the `index`th request (in the order asked for).
    void Answer(size_t index, bool succeeded, const std::string& body)
    {
        // The body goes in before the request settles, so a reader that sees it settled finds the
        // data complete. An index that was never requested throws through `at`.
        m_Requests.at(index)->GetBufferForTransfer().Append(body.data(), body.size());
        m_Requests.at(index)->Settle(succeeded, succeeded ? 200 : 404, succeeded ? "" : "HTTP status 404");
    }
    std::vector<Ref<URLResource>> m_Requests;
};

// Drives a run step by step with requests that stay open until answered, so the state between the
// steps can be checked without threads or timing.
TEST(DataUpdaterRun, DocumentedBehavioursOfARun)
{
    DataSetFolders& folders = DataSetFolders::Get();
    folders.Reset();
    ASSERT_TRUE(folders.WriteShipped("doc_twice", MakeDataFileImage(1, 1, "shipped")));
    ASSERT_TRUE(folders.WriteShipped("doc_same", MakeDataFileImage(1, 4, "shipped")));
    auto session = std::make_shared<UpdaterManualSession>();
    DataUpdater updater;
    // An updater that was never started counts as finished.
    EXPECT_TRUE(updater.IsFinished());
    updater.Begin(session);
    ASSERT_EQ(session->m_Requests.size(), 1u);
    EXPECT_EQ(session->m_Requests[0]->GetURL(), "memory:tolvane/data/manifest.sb");
    // Calling this before the manifest has arrived is harmless: the run stays open and can be
    // polled again.
    updater.TryParseManifest();
    EXPECT_FALSE(updater.IsFinished());
    // A data set listed twice is fetched once, as its first newer entry
    // offers it. The same version as the local copy downloads nothing.
    session->Answer(0, true,
                    UpdaterMakeManifestImage({{"doc_twice", std::nullopt, 1, 2},
                                       {"doc_same", std::nullopt, 1, 4},
                                       {"doc_twice", std::nullopt, 1, 3}}));
    updater.TryParseManifest();
    // The manifest and one file. "doc_twice" is requested for its first entry, 1 to 2, and its
    // later offer of version 3 is ignored; "doc_same" is at version 4 on both sides.
    ASSERT_EQ(session->m_Requests.size(), 2u);
    EXPECT_FALSE(updater.IsFinished());
    // Begin while downloads are pending fetches no new manifest.
    auto other = std::make_shared<UpdaterManualSession>();
    updater.Begin(other);
    EXPECT_TRUE(other->m_Requests.empty());
    session->Answer(1, true, MakeDataFileImage(1, 2, "first"));
    // No other updater call comes between the answer and this one, so this `IsFinished` call
    // itself stores the file that is read next.
    EXPECT_TRUE(updater.IsFinished());
    EXPECT_EQ(UpdaterReadVirtual("/updates/doc_twice.sb"), MakeDataFileImage(1, 2, "first"));

    // A failed manifest download still ends the run.
    updater.Begin(other);
    // The earlier run is over, so the same session that was ignored before is now asked for the
    // manifest.
    ASSERT_EQ(other->m_Requests.size(), 1u);
    other->Answer(0, false, "");
    updater.TryParseManifest();
    EXPECT_TRUE(updater.IsFinished());
    // The developer menu's lines have no effect in this build.
    updater.RefreshCheats();
    EXPECT_TRUE(updater.IsFinished());
}

TEST(DataUpdaterRun, TheDevServicesManifestLoadsAndOffersOnlyTheLiveEventsUpdate)
{
    // The manifest that the loopback dev services serve to a running game.
    const std::string image =
        zt::ReadFile(std::string(ZT_PUBLISHED_CONTENT_DIR) + "/../server/assets/tolvane/data/manifest.sb");
    ASSERT_FALSE(image.empty());
    MemoryBuffer buffer = UpdaterBufferOf(image);
    qf::MemoryBufferStream stream(buffer);
    qf::serialization::Database manifest(stream);
    ASSERT_TRUE(manifest.IsValid());
    const qf::serialization::Array files = manifest.GetRoot().GetArray("files");
    ASSERT_TRUE(files.IsValid());
    ASSERT_EQ(files.Size(), 1);
    const qf::serialization::Object entry = files.GetObject(0);
    // The defaults given to these getters differ from the expected values, so a missing field
    // fails the check instead of passing by chance.
    EXPECT_STREQ(entry.Get("name", ""), "timed_events");
    EXPECT_EQ(entry.Get<int32_t>("streamVersion", 0), 1);
    EXPECT_EQ(entry.Get<int32_t>("version", 0), 2);

    // Leaves no local copy of "timed_events", so its versions read (-1, -1) while the manifest
    // offers stream 1.
    DataSetFolders::Get().Reset();
    auto session = std::make_shared<UpdaterManualSession>();
    DataUpdater updater;
    updater.Begin(session);
    ASSERT_EQ(session->m_Requests.size(), 1u);
    session->Answer(0, true, image);
    updater.TryParseManifest();
    // Without a local copy of the live events the offered stream is not
    // the game's own, so nothing is fetched.
    EXPECT_EQ(session->m_Requests.size(), 1u) << "nothing to download";
    EXPECT_TRUE(updater.IsFinished());
}

// An owner that settles another download while it takes its own file, as
// the worker thread may at any moment.
class UpdaterSettlingOwner : public qf::app::Updatable {
public:
    // Runs the stored action once and then clears it, so a later update of this owner does not
    // settle the same request again.
    void ApplyDatabaseUpdate(const CString&) override
    {
        if (m_Then)
            m_Then();
        m_Then = nullptr;
    }
    std::function<void()> m_Then;
};

// Uses the order of the walk: the first download is still open when it is passed, the second is
// settled, and applying the second settles the first. An updater that dropped its whole list after
// the walk would lose the first file.
TEST(DataUpdaterRun, ADownloadThatSettlesDuringTheWalkIsHandledNotDropped)
{
    DataSetFolders::Get().Reset();
    UpdaterSettlingOwner owner;
    DataUpdater::RegisterUpdatable("race_second", &owner);
    auto session = std::make_shared<UpdaterManualSession>();
    DataUpdater updater;
    updater.Begin(session);
    session->Answer(0, true,
                    UpdaterMakeManifestImage({{"race_first", std::nullopt, -1, 1}, {"race_second", std::nullopt, -1, 1}}));
    updater.TryParseManifest();
    ASSERT_EQ(session->m_Requests.size(), 3u);
    const std::string first = MakeDataFileImage(-1, 1, "first");
    // Index 1 is "race_first", as index 0 is the manifest. The lambda captures locals by
    // reference, which is fine because it runs inside `IsFinished` below while they still exist.
    owner.m_Then = [&] { session->Answer(1, true, first); };
    session->Answer(2, true, MakeDataFileImage(-1, 1, "second"));
    // The first download settles after the walk passed it.
    EXPECT_FALSE(updater.IsFinished());
    // The second poll finds the first download settled and stores it, which the next check reads
    // back.
    EXPECT_TRUE(updater.IsFinished());
    EXPECT_EQ(UpdaterReadVirtual("/updates/race_first.sb"), first);
    DataUpdater::DeregisterUpdatable("race_second");
}

TEST(DataUpdaterRun, AtMost1024ManifestEntriesAreRead)
{
    DataSetFolders::Get().Reset();
    std::vector<UpdaterManifestEntry> entries;
    // No local copy reads (-1, -1), so each of these asks for a download.
    for (int i = 0; i < DataUpdater::kMaxManifestEntries + 6; ++i)
        entries.push_back({"cap_" + std::to_string(i), std::nullopt, -1, 1});
    auto session = std::make_shared<UpdaterManualSession>();
    DataUpdater updater;
    updater.Begin(session);
    session->Answer(0, true, UpdaterMakeManifestImage(entries));
    updater.TryParseManifest();
    ASSERT_EQ(session->m_Requests.size(), size_t(1 + DataUpdater::kMaxManifestEntries));
    // The manifest holds 1030 entries, "cap_0" to "cap_1029". The last request is for "cap_1023",
    // so the first 1024 are read and the six at the end are ignored.
    EXPECT_EQ(session->m_Requests.back()->GetURL(), "memory:tolvane/data/cap_1023.sb");
    // Starts at 1 because the manifest at index 0 is already answered. Each file has to settle,
    // even as a failure, before the run can end.
    for (size_t i = 1; i < session->m_Requests.size(); ++i)
        session->Answer(i, false, "");
    EXPECT_TRUE(updater.IsFinished());
}

// Runs the same update twice against a TLS server, first without and then with the test's own
// certificate authority. Both runs must end, but only the second may store the file.
TEST(DataUpdaterRun, TheManifestComesOnlyOverVerifiedTls)
{
    LoopbackHttpServer server(true);
    ASSERT_TRUE(server.IsRunning());
    DataSetFolders::Get().Reset();
    server.SetResponse("/tolvane/data/manifest.sb", 200, UpdaterMakeManifestImage({{"tls_set", std::nullopt, -1, 1}}));
    server.SetResponse("/tolvane/data/tls_set.sb", 200, MakeDataFileImage(-1, 1, "sealed"));
    struct Case {
        const char* m_Name;
        bool m_WithTestAuthority;
    };
    // The order matters: the folders are not reset between the cases, so a file stored by the
    // accepted case would still be there for the refused one.
    for (const Case& c : {Case {"the system's store", false}, Case {"the test's authority file", true}}) {
        SCOPED_TRACE(c.m_Name);
        RuckusSettings settings;
        settings.m_GameAssetBase = server.GetBaseURL();
        if (c.m_WithTestAuthority)
            settings.m_CAFile = server.GetCAFilePath();
        DataUpdater updater;
        updater.Begin(std::make_shared<RuckusSession>(settings));
        ASSERT_TRUE(UpdaterRunUntilFinished(updater));
        EXPECT_EQ(UpdaterReadVirtual("/updates/tls_set.sb").has_value(), c.m_WithTestAuthority);
    }
    // The single request belongs to the second case. In the first the run ends without ever asking
    // for the file.
    EXPECT_EQ(server.GetRequestCount("/tolvane/data/tls_set.sb"), 1);
}

} // namespace
