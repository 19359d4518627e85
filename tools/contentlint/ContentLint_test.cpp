// The content lint on copies of the published tree, each damaged in one way:
// the lint's output names the damaged file and the broken rule. Also the
// grey-box layout stubs, read back through the layout cache, and the count of
// placeholders that the string rule relies on.
#include "ContentLint.h"
#include "ContractFiles.h"
#include "DatabaseTexts.h"
#include "LayoutStubs.h"

#include "BinxObjectBuilder.h"
#include "BinxWriter.h"
#include "DatabaseBuilder.h"
#include "ModelRecipe.h"
#include "SceneGraphWriter.h"
#include "microedition/m3g/Group.h"
#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "qf/sound/kit/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zt::content {
namespace {

namespace fs = std::filesystem;

// A copy of a folder that a test damages, put back as the folder is by
// copying again only what changed: a row of a table damages a file or two of
// a tree of hundreds, and copying the whole tree again for every row took
// more time than the checks. Every file of the copy carries one time long
// past, so that any write to it, however soon after, shows.
class FolderCopy {
public:
    // The copying happens here, at construction: the target folder is filled, then walked once to
    // note its folders and the size of each file, and each file is stamped with one shared time.
    // Restore later compares against these notes, so the object has to exist before a test touches
    // the copy. The stamp lies a full day back, so a write made straight afterwards gets a
    // different time even where the file system keeps times coarsely.
    FolderCopy(const fs::path& source, const fs::path& copy)
        : m_Source(source), m_Copy(copy), m_Time(fs::file_time_type::clock::now() - std::chrono::hours(24))
    {
        fs::copy(source, copy, fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(copy)) {
            // Paths are kept relative to the copy's root, so that one key serves on both sides:
            // "models/door_basic.m3g" names the file in the source, in the copy and in any later
            // walk. An absolute path could not be joined to the other root.
            const std::string relative = entry.path().lexically_relative(copy).string();
            if (entry.is_directory()) {
                m_Folders.insert(relative);
            } else {
                // The size alone would miss a write that keeps the length, such as one number in a
                // database replaced by another of the same width. The stamp shows that one.
                fs::last_write_time(entry.path(), m_Time);
                m_Sizes[relative] = entry.file_size();
            }
        }
    }

    // Removes what was added, and copies again each file that was written,
    // removed or replaced.
    void Restore() const
    {
        // This walk collects and removes nothing, because deleting entries below a running
        // recursive iterator leaves it open what the iterator visits next. A path ends in one of
        // three ways: known and untouched goes to kept, known but touched is left out of kept and
        // so is copied again below, and unknown goes to added.
        std::vector<fs::path> added;
        std::set<std::string> kept;
        for (auto item = fs::recursive_directory_iterator(m_Copy); item != fs::recursive_directory_iterator();
             ++item) {
            const std::string relative = item->path().lexically_relative(m_Copy).string();
            // The path's present kind picks the table it is looked up in, so a path whose kind
            // changed counts as unknown. A folder made where a file stood is sought among the
            // folders, is not found and goes to added; the file itself is missing from kept and
            // comes back in the last loop.
            if (item->is_directory() ? m_Folders.count(relative) != 0 : m_Sizes.count(relative) != 0) {
                // Untouched means that both the size and the stamp are as the constructor left
                // them. No bytes are read, which keeps a row cheap in a tree of hundreds of files.
                // The price is a rule for seeding steps: one that rewrites a file at the same
                // length must not set its time back to the stamp, or the damage would stay.
                if (!item->is_directory() && item->is_regular_file() && item->file_size() == m_Sizes.at(relative) &&
                    item->last_write_time() == m_Time)
                    kept.insert(relative);
                continue;
            }
            // An unknown folder is noted as one path and not entered, since removing it takes its
            // contents along and its children need no entries of their own.
            added.push_back(item->path());
            if (item->is_directory())
                item.disable_recursion_pending();
        }
        // The additions go first because a foreign entry may stand at the very path where a known
        // folder or file belongs. The folders follow, so that one without files comes back too,
        // and the files are last.
        for (const fs::path& path : added)
            fs::remove_all(path);
        for (const std::string& folder : m_Folders)
            fs::create_directories(m_Copy / folder);
        // The loop runs over the noted files and not over what the walk found, so a deleted file
        // is met here as well: it has no entry in kept, just like a changed one, and both are
        // restored by the same steps.
        for (const auto& [relative, size] : m_Sizes) {
            if (kept.count(relative))
                continue;
            const fs::path path = m_Copy / relative;
            // Without an overwrite option copy_file fails when its target exists, so a changed
            // file is removed before it is copied. For a deleted file there is nothing to remove,
            // and remove_all then reports zero and goes on.
            fs::remove_all(path);
            fs::create_directories(path.parent_path());
            fs::copy_file(m_Source / relative, path);
            // The fresh copy would carry the time of the copying. Without the stamp the next
            // Restore would take the file for damaged and copy it once more, in each row from here
            // on.
            fs::last_write_time(path, m_Time);
        }
    }

    // The relative paths of the files and folders that differ between the
    // copy and the folder, or that only one of them has.
    std::set<std::string> Differences() const
    {
        // Index 0 is the source and 1 the copy, so "1 - side" below is the other one of the two.
        // The contents of both trees are held in memory whole and compared byte by byte, which
        // makes this much dearer than Restore. The table test calls it after its last row, not
        // between rows.
        std::map<std::string, std::string> files[2];
        std::set<std::string> folders[2];
        const fs::path roots[2] = {m_Source, m_Copy};
        for (int side = 0; side < 2; ++side) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(roots[side])) {
                const std::string relative = entry.path().lexically_relative(roots[side]).string();
                if (entry.is_directory())
                    folders[side].insert(relative);
                else
                    files[side][relative] = ReadFile(entry.path().string());
            }
        }
        std::set<std::string> differences;
        // Both directions are needed. From side 0 the loop finds what the copy has lost, from side
        // 1 what the copy has in excess. A file whose bytes differ is found from both sides, and
        // the set keeps its name once. Folders are compared by name, as their files are compared
        // on their own.
        for (int side = 0; side < 2; ++side) {
            for (const auto& [relative, bytes] : files[side]) {
                const auto other = files[1 - side].find(relative);
                if (other == files[1 - side].end() || other->second != bytes)
                    differences.insert(relative);
            }
            for (const std::string& folder : folders[side])
                if (!folders[1 - side].count(folder))
                    differences.insert(folder);
        }
        return differences;
    }

private:
    fs::path m_Source;
    fs::path m_Copy;
    // Restore compares this with ==, so a file system that rounds times when storing them would
    // make untouched files look written. They would then be copied again each time, which costs
    // time but still leaves the right contents.
    fs::file_time_type m_Time;
    // File sizes by relative path. The keys double as the list of files the copy must hold, which
    // is how Restore notices a file that is gone.
    std::map<std::string, uintmax_t> m_Sizes;
    // Folders are noted apart from the files: an empty folder has no file whose restoring would
    // bring it back.
    std::set<std::string> m_Folders;
};

// A copy of the published tree and the contracts in the test's temporary root.
// Public: the seeding steps of the case table reach into it.
class ContentLintTest : public ::testing::Test {
public:
    // GoogleTest builds a new fixture for each test and runs this first, so each test of this
    // fixture copies the three trees afresh. The rows of the case table all lie within one test;
    // they share one set of copies and rely on RestoreCopies between them.
    void SetUp() override
    {
        m_Root = MakeTempDir("lint");
        m_Published = m_Root + "/published";
        m_Contracts = m_Root + "/contracts";
        // The phones' layouts beside it, as the build lays them out.
        m_PhonePublished = m_Root + "/published_iphone";
        // Building a FolderCopy in place does the copying on disk. When the vector grows, the
        // earlier elements move to new storage with their notes, and no folder is copied a second
        // time.
        m_Copies.emplace_back(ZT_PUBLISHED_DIR, m_Published);
        m_Copies.emplace_back(ZT_CONTRACTS_DIR, m_Contracts);
        // The phones' tree is found as the sibling of the published one, and its copy is laid
        // beside the copied tree under the same name. The lint is given no path for it, yet one
        // row below expects a failure under "published_iphone", so the two folders have to stay
        // neighbours below m_Root.
        m_Copies.emplace_back(fs::path(ZT_PUBLISHED_DIR).parent_path() / "published_iphone", m_PhonePublished);
    }

    // Undoes what a test did to the copies.
    void RestoreCopies() const
    {
        for (const FolderCopy& copy : m_Copies)
            copy.Restore();
    }

    // Runs the built command as a process of its own with no rule named, so the whole tree is
    // checked. The exit status is dropped here: the caller searches the printed lines, which have
    // the form "file: rule: message". Tests that care about the status run the command themselves.
    std::string Lint() const
    {
        const CommandResult result = RunCommandCapturingOutput(
            std::string(ZT_ZCONTENT_BINARY) + " lint " + m_Published + " " + m_Contracts, "lint");
        return result.m_Output;
    }

    // Replaces a published database with one built from zdb JSON.
    void PublishJson(const std::string& relative, const std::string& json) const
    {
        // The database is built in memory before anything is mounted or saved, so JSON that does
        // not build leaves the published file as it was. A failed ASSERT returns from this helper
        // alone: the seeding step and the row that called it go on, and the row's own expectation
        // is still checked.
        qf::serialization::Database database;
        std::string error;
        ASSERT_TRUE(zdb::DatabaseBuilder::Build(json.data(), json.size(), database, error)) << error;
        MountSeedTree();
        // "/seed" stands for m_Published, so "data/competitions.sb" replaces the published file of
        // that name, while a name the tree does not have, such as "strings/fr/seeded.sb", adds a
        // file. RestoreCopies undoes either.
        ASSERT_TRUE(database.Save(qf::CString(("/seed/" + relative).c_str())));
    }

    // Gives the record of `list` whose `idField` is `id` another id.
    void RenameRecord(const std::string& relative, const char* list, const char* idField, const char* id) const
    {
        // Renaming takes the id away from whoever looks it up and leaves the record and its place
        // in the list alone. A row therefore sees the failure for a missing id and not one for a
        // shorter list or a shifted index.
        MountSeedTree();
        const qf::CString path(("/seed/" + relative).c_str());
        qf::serialization::Database database(path, qf::serialization::Database::kLoadCopy);
        ASSERT_TRUE(database.IsValid());
        const qf::serialization::Array records = database.GetRoot().GetArray(list);
        bool renamed = false;
        // The loop does not stop at a match: if several records carry the id, each is renamed, for
        // one left behind would still answer to it. The flag then holds the result of the last of
        // them, and no match at all leaves it false, which fails the assertion below.
        for (int index = 0; index < records.Size(); ++index) {
            qf::serialization::Object record = records.GetObject(index);
            if (std::string(record.GetSymbol(idField).c_str()) == id)
                renamed = record.Set(idField, "RENAMED_BY_THE_TEST");
        }
        ASSERT_TRUE(renamed);
        ASSERT_TRUE(database.Save(path));
    }

    // Mounting the one file system again is no new mount: a new one over
    // the same folder would show only the files there when it was made.
    void MountSeedTree() const
    {
        qf::VFS::GetVFS()->Mount(m_SeedFiles, qf::CString(m_Published.c_str()), "/seed");
    }

    std::string m_Root;
    std::string m_Published;
    std::string m_Contracts;
    std::string m_PhonePublished;
    // RestoreCopies and the final comparison both run over this list. A tree that a row damages
    // has to be in it, or the damage would leak into the rows that follow.
    std::vector<FolderCopy> m_Copies;
    std::shared_ptr<qf::PosixFileSystem> m_SeedFiles = std::make_shared<qf::PosixFileSystem>();
};

// A competitions database whose one competition has no placings and whose
// only hobby range starts above 0.
std::string SeedCompetitions()
{
    // In this JSON a TYPE_OBJECT value is the position, from 0, of another entry in "objects".
    // Entry 0 is the root: its "competitions" is 1, an array holding 2, the competition without
    // placings; its "hobby_impact_ranges" is 3, an array holding 4, whose range starts at 0.25. An
    // entry put in the middle shifts the ones behind it, and each reference to those must then be
    // raised too.
    return R"({"objects": [
        {"kind": "object", "fields": [{"name": "competitions", "type": "TYPE_OBJECT", "value": 1},
                                      {"name": "hobby_impact_ranges", "type": "TYPE_OBJECT", "value": 3}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [2]},
        {"kind": "object", "fields": [{"name": "id", "type": "TYPE_SYMBOL", "value": "COMPETITION_SEEDED"}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [4]},
        {"kind": "object", "fields": [{"name": "min_hobby_level", "type": "TYPE_FLOAT", "value": 0.25}]}]})";
}

// Live events with one fault of each rule: a reference to a missing library
// key, an event without id, an incomplete end, a one-shot status trigger, a
// notice whose layout and pack are not published.
std::string SeedTimedEvents()
{
    // Entry 0 is the root, with the library at 1, the notifications at 4 and the events at 7. The
    // library holds UI_KEPT and UI_NOTICE, so the reference in entry 6 to UI_GONE finds nothing.
    // Of the events, entry 8 lacks an id and is reported by its position, "event 0". Entry 10,
    // EVENT_SEEDED, carries two faults: its end, entry 12, has a year and a day but no month, and
    // its trigger, entry 14, is one-shot while entry 15 names the same SEEDED_DONE as a status.
    return R"({"structs": [{"name": "MessageBox", "fields": [{"name": "title", "type": "TYPE_SYMBOL"}]},
        {"name": "UILibraryRef", "fields": [{"name": "key", "type": "TYPE_SYMBOL"}]},
        {"name": "CustomNotification", "fields": [{"name": "layout", "type": "TYPE_CSTRING"}, {"name": "texture_pack", "type": "TYPE_CSTRING"}]}],
         "objects": [
        {"kind": "object", "fields": [{"name": "ui_library", "type": "TYPE_OBJECT", "value": 1}, {"name": "notifications", "type": "TYPE_OBJECT", "value": 4}, {"name": "events", "type": "TYPE_OBJECT", "value": 7}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [2, 16]},
        {"kind": "object", "fields": [{"name": "key", "type": "TYPE_SYMBOL", "value": "UI_KEPT"}, {"name": "definition", "type": "TYPE_OBJECT", "value": 3}]},
        {"kind": "struct", "struct": "MessageBox", "values": {"title": "STRING_T"}},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [5]},
        {"kind": "object", "fields": [{"name": "triggered_by", "type": "TYPE_SYMBOL", "value": "T"}, {"name": "definition", "type": "TYPE_OBJECT", "value": 6}]},
        {"kind": "struct", "struct": "UILibraryRef", "values": {"key": "UI_GONE"}},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [8, 10]},
        {"kind": "object", "fields": [{"name": "starts", "type": "TYPE_OBJECT", "value": 9}]},
        {"kind": "object", "fields": [{"name": "year", "type": "TYPE_INT32", "value": 2027}, {"name": "month", "type": "TYPE_INT32", "value": 1}, {"name": "day", "type": "TYPE_INT32", "value": 1}]},
        {"kind": "object", "fields": [{"name": "eventid", "type": "TYPE_SYMBOL", "value": "EVENT_SEEDED"}, {"name": "starts", "type": "TYPE_OBJECT", "value": 11}, {"name": "ends", "type": "TYPE_OBJECT", "value": 12}, {"name": "triggers", "type": "TYPE_OBJECT", "value": 13}, {"name": "event_status", "type": "TYPE_OBJECT", "value": 15}]},
        {"kind": "object", "fields": [{"name": "year", "type": "TYPE_INT32", "value": 2027}, {"name": "month", "type": "TYPE_INT32", "value": 1}, {"name": "day", "type": "TYPE_INT32", "value": 1}]},
        {"kind": "object", "fields": [{"name": "year", "type": "TYPE_INT32", "value": 2027}, {"name": "day", "type": "TYPE_INT32", "value": 9}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [14]},
        {"kind": "object", "fields": [{"name": "triggerid", "type": "TYPE_SYMBOL", "value": "SEEDED_DONE"}, {"name": "days", "type": "TYPE_INT32", "value": -1}, {"name": "oneshot", "type": "TYPE_BOOL", "value": true}]},
        {"kind": "object", "fields": [{"name": "completed", "type": "TYPE_SYMBOL", "value": "SEEDED_DONE"}]},
        {"kind": "object", "fields": [{"name": "key", "type": "TYPE_SYMBOL", "value": "UI_NOTICE"}, {"name": "definition", "type": "TYPE_OBJECT", "value": 17}]},
        {"kind": "struct", "struct": "CustomNotification", "values": {"layout": "seeded_notice", "texture_pack": "/published/texturepacks_ui/seeded.m3g"}}]})";
}

// A dog with a coat but no naked outfit, whose one outfit random dressing
// may pick takes its collar off, and whose base model record names a mesh
// group no appearance database holds.
std::string SeedDogAppearance()
{
    // The root points to the parts at 1, the outfits at 3 and the base models at 5. The one part
    // makes "dog" a base model that has parts, which is what calls for a "naked" outfit; the one
    // outfit is named "bare", so that call fails. The same outfit is random_pickable with its
    // accessory at "none", the second fault, and entry 6 names the mesh group dog_gone, the third.
    return R"({"structs": [{"name": "Skin", "fields": [{"name": "basemodel", "type": "TYPE_SYMBOL"}, {"name": "name", "type": "TYPE_SYMBOL"}]}],
         "objects": [
        {"kind": "object", "fields": [{"name": "parts", "type": "TYPE_OBJECT", "value": 1}, {"name": "outfits", "type": "TYPE_OBJECT", "value": 3}, {"name": "basemodels", "type": "TYPE_OBJECT", "value": 5}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [2]},
        {"kind": "struct", "struct": "Skin", "values": {"basemodel": "dog", "name": "fur_brown"}},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [4]},
        {"kind": "object", "fields": [{"name": "desc_id", "type": "TYPE_SYMBOL", "value": "bare"}, {"name": "age", "type": "TYPE_SYMBOL", "value": "dog"}, {"name": "accessory", "type": "TYPE_SYMBOL", "value": "none"}, {"name": "random_pickable", "type": "TYPE_BOOL", "value": true}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [6]},
        {"kind": "object", "fields": [{"name": "name", "type": "TYPE_SYMBOL", "value": "dog"}, {"name": "mesh_group", "type": "TYPE_SYMBOL", "value": "dog_gone"}]}
    ]})";
}

// A collection whose item is no object type, whose group pays XP twice, and
// whose layout and picture are missing; another whose pack is not published.
std::string SeedCollectibles()
{
    // Group G_SEEDED points to entry 9, which lists the rewards 10, 11 and 12. Their types are 1,
    // 0 and 1, and by the names in entry 7 (0 is Unlock, 1 is XP) that is XP, Unlock, XP: the
    // repeat is found although the two are not neighbours. COLLECTION_SEEDED names a published
    // pack so that its lacking picture can be told; the unpublished pack therefore sits in a
    // second collection, COLLECTION_PACKLESS.
    return R"({"enums": [{"name": "RewardType", "values": 7}],
         "objects": [
        {"kind": "object", "fields": [{"name": "collections", "type": "TYPE_OBJECT", "value": 1}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [2, 8]},
        {"kind": "object", "fields": [{"name": "collectionid", "type": "TYPE_SYMBOL", "value": "COLLECTION_SEEDED"}, {"name": "texturepack", "type": "TYPE_CSTRING", "value": "/published/texturepacks_ui/collectibles.m3g"}, {"name": "collection_dialog", "type": "TYPE_CSTRING", "value": "seeded_browser"}, {"name": "hobby_items", "type": "TYPE_OBJECT", "value": 3}, {"name": "reward_groups", "type": "TYPE_OBJECT", "value": 5}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [4]},
        {"kind": "object", "fields": [{"name": "itemid", "type": "TYPE_SYMBOL", "value": "OBJECT_SEEDED_GONE"}, {"name": "thumbnail", "type": "TYPE_CSTRING", "value": "seeded_picture"}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [6]},
        {"kind": "object", "fields": [{"name": "groupid", "type": "TYPE_SYMBOL", "value": "G_SEEDED"}, {"name": "rewards", "type": "TYPE_OBJECT", "value": 9}]},
        {"kind": "array", "type": "TYPE_STRING", "elements": ["Unlock", "XP"]},
        {"kind": "object", "fields": [{"name": "collectionid", "type": "TYPE_SYMBOL", "value": "COLLECTION_PACKLESS"}, {"name": "texturepack", "type": "TYPE_CSTRING", "value": "/published/texturepacks_ui/seeded.m3g"}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [10, 11, 12]},
        {"kind": "object", "fields": [{"name": "reward_type", "type": "TYPE_ENUM", "value": 1, "parameter": 0}, {"name": "value_data", "type": "TYPE_INT32", "value": 10}]},
        {"kind": "object", "fields": [{"name": "reward_type", "type": "TYPE_ENUM", "value": 0, "parameter": 0}]},
        {"kind": "object", "fields": [{"name": "reward_type", "type": "TYPE_ENUM", "value": 1, "parameter": 0}, {"name": "value_data", "type": "TYPE_INT32", "value": 20}]}]})";
}

// Zeroes the four times of one highlight block of the published tuning values.
void ZeroHighlightCycle(ContentLintTest& test, const std::string& block)
{
    // The four field names are put together from the block's name: EN_ROUTE gives
    // HIGHLIGHT_EN_ROUTE_FADE_IN_TIME and its three fellows. All four have to be zeroed, since the
    // rule speaks of the cycle as a whole and a single time left above 0 would keep the cycle
    // positive.
    test.MountSeedTree();
    qf::serialization::Database tweaks(qf::CString("/seed/data/tweaks.sb"), qf::serialization::Database::kLoadCopy);
    ASSERT_TRUE(tweaks.IsValid());
    for (const char* time : {"FADE_IN_TIME", "HOLD_IN_TIME", "FADE_OUT_TIME", "HOLD_OUT_TIME"})
        ASSERT_TRUE(tweaks.GetRoot().Set(("HIGHLIGHT_" + block + "_" + time).c_str(), int32_t(0)));
    ASSERT_TRUE(tweaks.Save(qf::CString("/seed/data/tweaks.sb")));
}

// Publishes one model file in place of another.
void ReplaceModel(ContentLintTest& test, const std::string& with, const std::string& replaced)
{
    // Both names are relative to the models folder and may be a model or its animation data. One
    // file changes at a time: with "tv_basic.m3g" replaced, "tv_basic.bin" stays as it was. The
    // replacement is itself a well-formed published file, so the lint reads it without trouble and
    // objects to what it holds. The overwrite option is needed because the target exists.
    fs::copy_file(test.m_Published + "/models/" + with, test.m_Published + "/models/" + replaced,
                  fs::copy_options::overwrite_existing);
}

// Gives the first record of `list` whose `idField` is `id` (or, with a
// `phases` index, that phase of it) another `field` value.
// Edits the seed tree's record `id` of the root array `list`: `edit` gets the
// database and the record and says whether it changed it.
void EditRecord(ContentLintTest& test, const std::string& relative, const char* list, const char* idField,
                const char* id,
                const std::function<bool(qf::serialization::Database&, qf::serialization::Object&)>& edit)
{
    // The search ends at the first record whose edit reports success. If the edit returns false
    // for a match, the loop goes on to later records with the same id, and if none succeeds the
    // assertion fails and nothing is saved, so a half-made edit never reaches the tree. An edit
    // should return the result of its last Set for this to work.
    test.MountSeedTree();
    const qf::CString path(("/seed/" + relative).c_str());
    qf::serialization::Database database(path, qf::serialization::Database::kLoadCopy);
    ASSERT_TRUE(database.IsValid());
    const qf::serialization::Array records = database.GetRoot().GetArray(list);
    bool set = false;
    for (int index = 0; index < records.Size() && !set; ++index) {
        qf::serialization::Object record = records.GetObject(index);
        // The id is compared before the edit runs and the loop ends after a success, so an edit
        // may change the id field itself, as the row with two equal tutorial events does.
        if (std::string(record.GetSymbol(idField).c_str()) == id)
            set = edit(database, record);
    }
    ASSERT_TRUE(set);
    ASSERT_TRUE(database.Save(path));
}

// The published event project without the event of that path.
void RemoveSoundEvent(ContentLintTest& test, const char* eventPath)
{
    // The project is read whole, loses one event and is written back in the same format, so that
    // the lint sees a valid project with a gap instead of a file it cannot read.
    const std::string path = test.m_Published + "/sound/sound.fev";
    const std::string bytes = zt::ReadFile(path);
    qf::sound::kit::ProjectData project;
    ASSERT_EQ(qf::sound::kit::ReadProjectFile(bytes.data(), bytes.size(), project), qf::sound::kit::kOK);
    auto& events = project.m_Events;
    const size_t before = events.size();
    std::erase_if(events, [eventPath](const qf::sound::kit::ProjectEvent& event) { return event.m_Path == eventPath; });
    // Exactly one event must have gone. No match means that the path in the row no longer exists
    // and the row would test nothing; two would mean that the path does not tell the events apart.
    ASSERT_EQ(events.size() + 1, before) << eventPath;
    const std::vector<uint8_t> written = qf::sound::kit::WriteProjectFile(project);
    ASSERT_TRUE(zt::WriteFile(path, std::string(written.begin(), written.end())));
}

// Sets a symbol field of the first record of `list` whose `idField` is `id`. A `phase` of 0 or
// more picks that entry of the record's "phases" array instead, and -1 stands for the record
// itself: the row for ACTION_IDLE passes 0 and changes the "anim" of its first phase. The value is
// written as a symbol, so a field that holds plain text goes through EditRecord with a CString, as
// the rows for "layoutID" do.
void SetRecordSymbol(ContentLintTest& test, const std::string& relative, const char* list, const char* idField,
                     const char* id, int phase, const char* field, const char* value)
{
    EditRecord(test, relative, list, idField, id,
               [phase, field, value](qf::serialization::Database&, qf::serialization::Object& record) {
                   qf::serialization::Object target =
                       phase >= 0 ? record.GetArray("phases").GetObject(phase) : record;
                   return target.Set(field, qf::Symbol(value));
               });
}

// ---- the game camera's file ----
// Changes a field of the published camera file's controller `name`.
template <class T>
void SetCameraControllerField(ContentLintTest& test, const char* name, const char* field, T value)
{
    // The controllers name themselves in a text field and not in a symbol, so EditRecord, which
    // compares symbols, cannot find them. The field's type follows from the argument: 0.0f and
    // 1.5f set numbers, while "buildOffsetX" sets a text.
    test.MountSeedTree();
    const qf::CString path("/seed/data/camera.sb");
    qf::serialization::Database database(path, qf::serialization::Database::kLoadCopy);
    ASSERT_TRUE(database.IsValid());
    const qf::serialization::Array controllers = database.GetRoot().GetArray("Controllers");
    bool set = false;
    // The loop ends once a field is set. A row may therefore change "name" itself, which is how a
    // controller is made to go missing while its record stays.
    for (int index = 0; index < controllers.Size() && !set; ++index) {
        qf::serialization::Object controller = controllers.GetObject(index);
        if (std::string(controller.Get<const char*>("name", "")) == name)
            set = controller.Set(field, value);
    }
    ASSERT_TRUE(set);
    ASSERT_TRUE(database.Save(path));
}

// A string table of one pair, in the language folder given.
std::string SeedStringTable(const char* id, const char* text)
{
    // The root, entry 0, leads to 3, whose "stringpairs" is the array 2, which holds the pair in
    // entry 1. The id and the text are pasted between the quotes as they are, so neither may hold
    // a quote or a backslash: the JSON would no longer parse or would mean something else.
    return std::string(R"({"enums": [], "objects": [
        {"kind": "object", "fields": [{"name": "stringdata", "type": "TYPE_OBJECT", "value": 3}]},
        {"kind": "object", "fields": [{"name": "stringid", "type": "TYPE_STRING", "value": ")") +
           id + R"("}, {"name": "string", "type": "TYPE_STRING", "value": ")" + text + R"("}]},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [1]},
        {"kind": "object", "fields": [{"name": "stringpairs", "type": "TYPE_OBJECT", "value": 2}]}]})";
}

TEST_F(ContentLintTest, EachSeededFaultIsReportedWithItsFileAndRule)
{
    // One row of the table: a name for the trace, the step that does the damage, and the start of
    // the line the lint must print. The line is searched for as a substring, so a row may leave
    // off the end of the message, as the one for the arguments file does.
    struct Case {
        const char* m_Fault;
        std::function<void(ContentLintTest&)> m_Seed;
        // A line of the lint's output: the file, the rule and what is wrong.
        const char* m_Expected;
    };
    // Rows are independent of each other, as the copies are restored before each. Those that
    // publish a seeded database share it and look for one line each, so further failures in the
    // output do not disturb them. The second colon of an expected line must be there even where
    // the message is left off, because the loop below cuts the rule's name out between the colons.
    // The last row is also run through the command.
    const Case cases[] = {
        // ---- the game camera's file ----
        {"a camera controller of the modes is missing",
         [](ContentLintTest& test) { SetCameraControllerField(test, "buildOffset", "name", "buildOffsetX"); },
         "data/camera.sb: camera-name: controller buildOffset is missing"},
        {"a camera deceleration is zero",
         [](ContentLintTest& test) { SetCameraControllerField(test, "yawTown", "decellerationFactor", 0.0f); },
         "data/camera.sb: camera-divisor: yawTown's decellerationFactor is not above 0"},
        {"a boom's zoom lies outside [0, 1]",
         [](ContentLintTest& test) { SetCameraControllerField(test, "boomSplineTown", "splineTime", 1.5f); },
         "data/camera.sb: camera-zoom: boomSplineTown's splineTime is 1.5, outside [0, 1]"},
        {"a zoom limit of the tuning lies outside [0, 1]",
         [](ContentLintTest& test) {
             // The tuning values are fields of the root object and not records of a list, so these
             // rows cannot use EditRecord and go the whole way themselves: mount, load, set one
             // field, save to the same path. The value 8.0 is printed as 8 in the expected line.
             test.MountSeedTree();
             qf::serialization::Database tweaks(qf::CString("/seed/data/tweaks.sb"),
                                                qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(tweaks.IsValid());
             ASSERT_TRUE(tweaks.GetRoot().Set("CAMERA_MAX_ZOOM_IPAD", 8.0f));
             ASSERT_TRUE(tweaks.Save(qf::CString("/seed/data/tweaks.sb")));
         },
         "data/tweaks.sb: camera-zoom: CAMERA_MAX_ZOOM_IPAD is 8, outside [0, 1]"},
        {"a goal the code names is missing",
         [](ContentLintTest& test) { test.RenameRecord("data/goals.sb", "goals", "goalid", "GOAL_TUTE_CHECKMAIL"); },
         "data/goals.sb: goal-named: GOAL_TUTE_CHECKMAIL is named by the code but no goal database has it"},
        {"a career a goal asks for is missing",
         [](ContentLintTest& test) { test.RenameRecord("data/careers.sb", "careers", "careerid", "CAREER_TEACHER"); },
         "data/goals.sb: career-named: GOAL_TOWN_TOP_TEACHER asks for CAREER_TEACHER, which no career is"},
        {"a career a goal asks for has one level",
         [](ContentLintTest& test) {
             // The career keeps its id and loses its levels down to one, so the goal still finds
             // it and the rule's second half speaks, the one on fewer than two levels. The row
             // before takes the career away altogether and gets the other message, under the same
             // rule and file.
             EditRecord(test, "data/careers.sb", "careers", "careerid", "CAREER_TEACHER",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            qf::serialization::Array levels = record.GetArray("levels");
                            levels.Resize(1);
                            return levels.Size() == 1;
                        });
         },
         "data/goals.sb: career-named: GOAL_TOWN_TOP_TEACHER asks for CAREER_TEACHER, which has 1 level(s), fewer "
         "than two"},
        {"a career's demotion layout is missing",
         [](ContentLintTest& test) {
             // The field is given the name of a layout that does not exist, so the rule has a name
             // to look up and fails on the lookup. The failure is told of the careers' file, where
             // the name stands, and not of the layouts' file.
             EditRecord(test, "data/careers.sb", "careers", "careerid", "CAREER_TEACHER",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            return record.Set("demotion", qf::CString("demotion_missing"));
                        });
         },
         "data/careers.sb: career-layout: CAREER_TEACHER's demotion names the layout demotion_missing, which is "
         "missing"},
        {"a goal set's sequence comes back to itself",
         [](ContentLintTest& test) {
             // SET_TOWN_2 is sent back to SET_TUTORIAL, but the line speaks of SET_TOWN_1: the
             // loop closes through the sets in between. The row therefore leans on the published
             // order, in which SET_TUTORIAL leads to SET_TOWN_1 and that one on to SET_TOWN_2.
             SetRecordSymbol(test, "data/goals.sb", "goalsets", "setid", "SET_TOWN_2", -1, "sequence_next",
                             "SET_TUTORIAL");
         },
         "data/goals.sb: goal-set-loop: the sequence from SET_TOWN_1 comes back to SET_TOWN_1"},
        {"a sound the code plays has no event",
         [](ContentLintTest& test) { RemoveSoundEvent(test, "sound/ui/generic/buyitem"); },
         "sound/sound.fev: sound-event: SOUND_UI_GENERIC_BUYITEM is played by the code but has no event "
         "sound/ui/generic/buyitem"},
        {"a voice of the audio table has no event",
         [](ContentLintTest& test) { RemoveSoundEvent(test, "sound/zebbish/nice/tween"); },
         "sound/sound.fev: sound-event: SOUND_ZEBBISH_NICE_TWEEN is named by data/audio.sb but has no event "
         "sound/zebbish/nice/tween"},
        {"an ambience of the ambient table has no event",
         [](ContentLintTest& test) { RemoveSoundEvent(test, "sound/ambient/lake/birds"); },
         "sound/sound.fev: sound-event: SOUND_AMBIENT_LAKE_BIRDS is named by data/ambient_sounds.sb but has no "
         "event sound/ambient/lake/birds"},
        {"an event's sound file is not published",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/sound/ui/coin.wav"); },
         "sound/sound.fev: sound-event: names ui/coin.wav, which is not published"},
        {"a listed file is missing",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/data/locations.sb"); },
         "data/locations.sb: published-file: listed in files.txt but not published"},
        {"a divisor of the tuning values is zero",
         [](ContentLintTest& test) {
             // A whole number this time, hence the int32_t. The fault is the value 0 and not a
             // missing field, since the message quotes the value it found.
             test.MountSeedTree();
             qf::serialization::Database tweaks(qf::CString("/seed/data/tweaks.sb"),
                                                qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(tweaks.IsValid());
             ASSERT_TRUE(tweaks.GetRoot().Set("MAX_HAUNTED_CAP", int32_t(0)));
             ASSERT_TRUE(tweaks.Save(qf::CString("/seed/data/tweaks.sb")));
         },
         "data/tweaks.sb: tweak-divisor: MAX_HAUNTED_CAP is 0"},
        {"build mode's scroll threshold reaches 1",
         [](ContentLintTest& test) {
             // The range is half open, [0, 1): the value 1.0 itself is already a fault, and the
             // row tests that upper edge and not some value far beyond it.
             test.MountSeedTree();
             qf::serialization::Database tweaks(qf::CString("/seed/data/tweaks.sb"),
                                                qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(tweaks.IsValid());
             ASSERT_TRUE(tweaks.GetRoot().Set("BUILDMODE_CAMERA_SCROLL_THRESHOLD", 1.0f));
             ASSERT_TRUE(tweaks.Save(qf::CString("/seed/data/tweaks.sb")));
         },
         "data/tweaks.sb: tweak-range: BUILDMODE_CAMERA_SCROLL_THRESHOLD is 1, outside [0, 1)"},
        {"the blocking highlight's fade time is zero",
         [](ContentLintTest& test) {
             test.MountSeedTree();
             qf::serialization::Database tweaks(qf::CString("/seed/data/tweaks.sb"),
                                                qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(tweaks.IsValid());
             ASSERT_TRUE(tweaks.GetRoot().Set("HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_FADE_TIME", int32_t(0)));
             ASSERT_TRUE(tweaks.Save(qf::CString("/seed/data/tweaks.sb")));
         },
         "data/tweaks.sb: tweak-divisor: HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_FADE_TIME is 0"},
        {"a pool's dirt period is zero",
         [](ContentLintTest& test) {
             // The divisors are not all whole numbers. This one is a float, and the message still
             // prints its 0.0 as 0, the same as for the integer rows above.
             test.MountSeedTree();
             qf::serialization::Database tweaks(qf::CString("/seed/data/tweaks.sb"),
                                                qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(tweaks.IsValid());
             ASSERT_TRUE(tweaks.GetRoot().Set("POOL_DIRTY_PERZEB_HOURS", 0.0f));
             ASSERT_TRUE(tweaks.Save(qf::CString("/seed/data/tweaks.sb")));
         },
         "data/tweaks.sb: tweak-divisor: POOL_DIRTY_PERZEB_HOURS is 0"},
        {"the town of the loading screen is missing",
         [](ContentLintTest& test) {
             // The location stays in the file under another id, so the rule fails on its search
             // for LOCATION_BRIARCOMBE and not on a file that is empty or gone.
             test.RenameRecord("data/locations.sb", "locations", "locationid", "LOCATION_BRIARCOMBE");
         },
         "data/locations.sb: location-loading-strings: LOCATION_BRIARCOMBE is missing"},
        {"the empty lot's house is missing",
         [](ContentLintTest& test) {
             test.RenameRecord("data/houses.sb", "houses", "houseid", "HOUSE_EMPTY_LOT");
         },
         "data/houses.sb: house-empty-lot: HOUSE_EMPTY_LOT is missing"},
        {"a competition pays nothing and no hobby range starts at 0",
         [](ContentLintTest& test) {
             // This database carries two faults, and this row looks for the first: a competition
             // with no placings. The next row publishes the same JSON and looks for the second.
             test.PublishJson("data/competitions.sb", SeedCompetitions());
         },
         "data/competitions.sb: competitions: COMPETITION_SEEDED has no placings"},
        {"no hobby range of the competitions starts at 0",
         [](ContentLintTest& test) {
             // The lowest range starts at 0.25, so a hobby level of 0.1 would fall in no range at
             // all. That is the gap the expected line tells of.
             test.PublishJson("data/competitions.sb", SeedCompetitions());
         },
         "data/competitions.sb: competitions: no hobby impact range starts at 0"},
        {"a live event's reference names a key its library lacks",
         [](ContentLintTest& test) { test.PublishJson("data/timed_events.sb", SeedTimedEvents()); },
         "data/timed_events.sb: timed-events: UILibraryRef names \"UI_GONE\", which ui_library does not hold"},
        {"a live event has no id",
         [](ContentLintTest& test) { test.PublishJson("data/timed_events.sb", SeedTimedEvents()); },
         "data/timed_events.sb: timed-events: event 0 has no \"eventid\""},
        {"a live event's end lacks its month",
         [](ContentLintTest& test) { test.PublishJson("data/timed_events.sb", SeedTimedEvents()); },
         "data/timed_events.sb: timed-events: EVENT_SEEDED has a missing or incomplete date"},
        {"a live event's status trigger is one-shot",
         [](ContentLintTest& test) { test.PublishJson("data/timed_events.sb", SeedTimedEvents()); },
         "data/timed_events.sb: timed-events: EVENT_SEEDED's status trigger SEEDED_DONE is set one-shot"},
        {"a live event's notice names a layout that is not published",
         [](ContentLintTest& test) { test.PublishJson("data/timed_events.sb", SeedTimedEvents()); },
         "data/timed_events.sb: timed-events: CustomNotification names the layout \"seeded_notice\", which "
         "layouts/layouts.sb does not hold"},
        {"a live event's notice names a pack that is not published",
         [](ContentLintTest& test) { test.PublishJson("data/timed_events.sb", SeedTimedEvents()); },
         "data/timed_events.sb: timed-events: CustomNotification names the texture pack "
         "\"/published/texturepacks_ui/seeded.m3g\", which is not published"},
        {"an event actor belongs to a trigger that no live event sets",
         [](ContentLintTest& test) {
             // The actor keeps an unlock event, but one that no live event sets. The failure names
             // the actor and the event, and is told of the object types' file even though mending
             // the live events would also cure it.
             SetRecordSymbol(test, "data/objects.sb", "object_types", "typeid", "OBJECT_ALIEN_VISITOR", -1,
                             "unlock_event", "EVENT_NOBODY_SETS");
         },
         "data/objects.sb: event-actor: OBJECT_ALIEN_VISITOR is an event actor of EVENT_NOBODY_SETS, which no live "
         "event sets"},
        // ---- the shops ----
        // ---- the tutorial help ----
        {"a tutorial dialog names a layout that is not published",
         [](ContentLintTest& test) {
             // The dialog is pointed at a layout name that is not in the layouts' database, the
             // first of the two ways to break this rule. The value is a text, hence EditRecord and
             // a CString.
             EditRecord(test, "data/help.sb", "dialogs", "dialogID", "TUTE_DIALOG_NEEDS",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            return record.Set("layoutID", qf::CString("tutorial_gone"));
                        });
         },
         "data/help.sb: help-dialog: dialog TUTE_DIALOG_NEEDS names the layout \"tutorial_gone\", which "
         "layouts/layouts.sb does not hold"},
        {"a tutorial dialog's layout has no continue button",
         [](ContentLintTest& test) {
             // hud_guide is a published layout, so the lookup of the name succeeds and the check
             // goes on to the button. With an unknown name here the row would get the message of
             // the row before.
             EditRecord(test, "data/help.sb", "dialogs", "dialogID", "TUTE_DIALOG_CUPCAKE",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            return record.Set("layoutID", qf::CString("hud_guide"));
                        });
         },
         "data/help.sb: help-dialog: dialog TUTE_DIALOG_CUPCAKE's layout \"hud_guide\" has no BTN_CONTINUE button"},
        {"two tutorial entries share an event",
         [](ContentLintTest& test) {
             // The entry is found by its "triggerEvent" and that same field is changed. The
             // expected line holds the entry's position, 2, and calls the other one earlier, so
             // the row depends on the order of the published tutorials: moving or adding an entry
             // ahead of it changes the number.
             SetRecordSymbol(test, "data/help.sb", "tutorials", "triggerEvent", "HELP_TUTE_STORE", -1, "triggerEvent",
                             "HELP_TUTE_BUILD_DONE");
         },
         "data/help.sb: help-trigger: tutorial 2 has the event HELP_TUTE_BUILD_DONE of an earlier entry"},
        {"a shop names a store layout that is not published",
         [](ContentLintTest& test) {
             // The layout is named by a field for the tablet's store screen, and the message
             // quotes that field, so that the phone's and the tablet's names can be told apart in
             // the output.
             SetRecordSymbol(test, "data/shop_ui.sb", "shops", "buildingid", "OBJECT_MM_SUPERMARKET", -1,
                             "store_layout_ipad", "store_supermarket_gone");
         },
         "data/shop_ui.sb: shop-screen: OBJECT_MM_SUPERMARKET's \"store_layout_ipad\" names the layout "
         "\"store_supermarket_gone\", which layouts/layouts.sb does not hold"},
        {"a shop's tab names a list item layout that is not published and a pack that is not",
         [](ContentLintTest& test) {
             // The two assignments are joined with &&, so the step counts as done when both took
             // hold. The tab is picked by position: entry 1 is the one that the expected line
             // calls TAB_SUPERMARKET_SEEDS. The list item's layout is a second fault of the same
             // rule and the row looks for the line on the pack.
             EditRecord(test, "data/shop_ui.sb", "shops", "buildingid", "OBJECT_MM_SUPERMARKET",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            qf::serialization::Object tab = record.GetArray("tabs").GetObject(1);
                            return tab.Set("list_item_layout", qf::CString("store_item_gone")) &&
                                   tab.Set("texture_pack", qf::CString("/published/texturepacks_thumbnails/gone.m3g"));
                        });
         },
         "data/shop_ui.sb: shop-screen: OBJECT_MM_SUPERMARKET's tab TAB_SUPERMARKET_SEEDS names the texture pack "
         "\"/published/texturepacks_thumbnails/gone.m3g\", which is not published"},
        {"a car the car yard sells has no mesh",
         [](ContentLintTest& test) {
             // The car stays on sale and keeps its record, and just its mesh is taken away. The
             // message names both the car and the building that sells it, so either side can be
             // mended.
             EditRecord(test, "data/objects.sb", "object_types", "typeid", "OBJECT_CAR_HATCHBACK",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            return record.Set("mesh", qf::CString(""));
                        });
         },
         "data/objects.sb: shop-stock: OBJECT_CAR_HATCHBACK is sold by OBJECT_MM_CARYARD but has no mesh"},
        {"a pet the pet shop sells has no look",
         [](ContentLintTest& test) {
             // The look sits one level down, in the object "extra". Its validity is asked first,
             // so a pet type that has no "extra" makes the edit report failure, and the row fails
             // at the seeding and not later with an unclear message.
             EditRecord(test, "data/objects.sb", "object_types", "typeid", "OBJECT_CAT_BLACK",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            qf::serialization::Object extra = record.GetObject("extra");
                            return extra.IsValid() && extra.Unset("description");
                        });
         },
         "data/objects.sb: shop-stock: OBJECT_CAT_BLACK is sold by OBJECT_MM_PETSTORE but its \"extra\" has no "
         "\"description\" (its look)"},
        {"a pet's look is of a base model with no published model",
         [](ContentLintTest& test) {
             // The damage and the report are in different files. The mesh group's path is changed
             // in one database, and the failure appears at the pet in data/objects.sb, because the
             // rule follows the chain from the pet sold, by its look and its base model, to the
             // model file.
             EditRecord(test, "data/maz_mesh_groups.sb", "mesh_groups", "name", "cat",
                        [](qf::serialization::Database&, qf::serialization::Object& record) {
                            qf::serialization::Object mesh = record.GetArray("meshes").GetObject(0);
                            return mesh.IsValid() && mesh.Set("path", qf::CString("cat_gone.m3g"));
                        });
         },
         "data/objects.sb: shop-stock: OBJECT_CAT_TABBY is sold by OBJECT_MM_PETSTORE but its look's base model cat "
         "has no published model"},
        {"a town building's type lacks the Object flag",
         [](ContentLintTest& test) {
             // The flags are changed on the abstract building, yet the failure is expected for
             // OBJECT_MM_SCHOOL: the concrete types take their flags from it. This is the row that
             // needs the database besides the record, to look the flags up by name in its own
             // enum, so the test holds no copy of their numbers. MacroMap is kept, for without it
             // the type would no longer count as a town building.
             EditRecord(test, "data/objects.sb", "object_types", "typeid", "OBJECT_ABSTRACT_TOWN_BUILDING",
                        [](qf::serialization::Database& objects, qf::serialization::Object& record) {
                            const qf::serialization::Enum names = objects.GetEnum("ObjectFlags");
                            return record.Set("flags",
                                              int32_t(names.GetBitValue("MacroMap") | names.GetBitValue("House")));
                        });
         },
         "data/objects.sb: town-building: OBJECT_MM_SCHOOL is a town-map building (MacroMap) without the Object flag"},
        {"the UFO's model has no idle clips",
         [](ContentLintTest& test) { ReplaceModel(test, "car_red.m3g", "ufo.m3g"); },
         "models/ufo.m3g: model-kind: OBJECT_UFO is a OBJECT_UFO but its model has no clip ANIM_IDLE_2"},
        {"a collection's item is no object type",
         [](ContentLintTest& test) { test.PublishJson("data/collectibles.sb", SeedCollectibles()); },
         "data/collectibles.sb: collectibles: COLLECTION_SEEDED's item OBJECT_SEEDED_GONE is no object type of "
         "data/objects.sb"},
        {"a reward group pays one amount type twice",
         [](ContentLintTest& test) { test.PublishJson("data/collectibles.sb", SeedCollectibles()); },
         "data/collectibles.sb: collectibles: COLLECTION_SEEDED's group G_SEEDED pays XP twice"},
        {"a collection names a layout that is not published",
         [](ContentLintTest& test) { test.PublishJson("data/collectibles.sb", SeedCollectibles()); },
         "data/collectibles.sb: collectibles: COLLECTION_SEEDED names the layout \"seeded_browser\", which "
         "layouts/layouts.sb does not hold"},
        {"a collection shows a picture its pack lacks",
         [](ContentLintTest& test) { test.PublishJson("data/collectibles.sb", SeedCollectibles()); },
         "data/collectibles.sb: collectibles: COLLECTION_SEEDED shows the picture \"seeded_picture\", which "
         "/published/texturepacks_ui/collectibles.m3g does not hold"},
        {"a collection's pack is not published",
         [](ContentLintTest& test) { test.PublishJson("data/collectibles.sb", SeedCollectibles()); },
         "data/collectibles.sb: collectibles: COLLECTION_PACKLESS names the texture pack "
         "\"/published/texturepacks_ui/seeded.m3g\", which is not published"},
        {"a format string has the wrong number of placeholders",
         [](ContentLintTest& test) {
             // "{0}:{1}" has two distinct placeholders where the rule expects three for this id.
             // The failure is told of the folder strings/fr and not of seeded.sb, as the language
             // is checked as one table put together from its files.
             test.PublishJson("strings/fr/seeded.sb", SeedStringTable("STRING_TIME_FORMAT", "{0}:{1}"));
         },
         "strings/fr: string-placeholders: STRING_TIME_FORMAT has 2 placeholders, 3 expected"},
        // ---- the strings that the data names ----
        {"a text that an action names is removed from one language",
         [](ContentLintTest& test) {
             // The language's whole source is read, one id in it is changed, and the table is
             // rebuilt and published in place of strings.sb. The closing quote is part of the text
             // searched for, so a longer id that begins the same way is not hit. The text stays in
             // the table under its new id; what is missing is the id that the actions name.
             std::string json = ReadFile(std::string(ZT_SOURCE_DIR) + "/content/strings/fr/strings.json");
             const std::string pair = "\"value\": \"STRING_ACTION_USE_TOILET\"";
             const size_t at = json.find(pair);
             ASSERT_NE(at, std::string::npos);
             json.replace(at, pair.size(), "\"value\": \"STRING_ACTION_USE_TOILET_REMOVED\"");
             test.PublishJson("strings/fr/strings.sb", json);
         },
         "strings/fr: data-string: STRING_ACTION_USE_TOILET is missing (named by data/actions.sb's \"description\")"},
        {"a merge adds a text's id a second time in one language",
         [](ContentLintTest& test) {
             // A second file in the same folder defines an id that strings.sb has already. The
             // expected line names both files, which is what someone mending a merge needs to
             // know.
             test.PublishJson("strings/fr/seeded.sb", SeedStringTable("STRING_ACTION_USE_TOILET", "Aller au petit coin"));
         },
         "strings/fr: string-unique: STRING_ACTION_USE_TOILET is defined twice (in seeded.sb and strings.sb)"},
        {"an object type names a text no language has",
         [](ContentLintTest& test) {
             // Here the data is changed and not the language, so the id is missing in all of them.
             // The row looks for the English line; the others are in the output as well.
             SetRecordSymbol(test, "data/objects.sb", "object_types", "typeid", "OBJECT_TOILET_BASIC", -1,
                             "description", "STR_OBJECT_SEEDED_NAMELESS");
         },
         "strings/en: data-string: STR_OBJECT_SEEDED_NAMELESS is missing (named by data/objects.sb's \"description\")"},
        {"a row of the data strings' contract names no field",
         [](ContentLintTest& test) {
             // The contract itself is damaged this time. The line has a database but no field
             // after it, and the failure is told of the contract file with the number of the line,
             // counted from 1.
             ASSERT_TRUE(WriteFile(test.m_Contracts + "/data_strings.txt", "data/actions.sb\n"));
         },
         "data_strings.txt: contract-file: line 1: \"data/actions.sb\" is not a database and a field"},
        {"a layout names a widget class the game does not know",
         [](ContentLintTest& test) {
             // The first UIButton in the generated layouts is changed, and the expected line takes
             // it to be in btn_generic. A layout with a button generated ahead of that one would
             // change the name in the message. The closing quote keeps a class with a longer name
             // from being hit.
             std::string json = ReadFile(ZT_GENERATED_LAYOUTS);
             const std::string known = "\"value\": \"UIButton\"";
             const size_t at = json.find(known);
             ASSERT_NE(at, std::string::npos);
             json.replace(at, known.size(), "\"value\": \"UIButtonn\"");
             test.PublishJson("layouts/layouts.sb", json);
         },
         "layouts/layouts.sb: widget-class: layout \"btn_generic\" names the unknown widget class \"UIButtonn\""},
        {"a developer's arguments file is published",
         [](ContentLintTest& test) {
             // The content of the file does not matter; its name is what the rule forbids. The
             // expected line ends after the rule, so the row does not depend on how the message is
             // worded.
             ASSERT_TRUE(WriteFile(test.m_Published + "/texturepacks_ui/arguments.ini", "-cheats\n"));
         },
         "texturepacks_ui/arguments.ini: developer-file:"},
        {"a contract layout is neither hand-made nor stubbed",
         [](ContentLintTest& test) {
             // The new layout goes in as the first of the list, and its text ends in a comma
             // because the present first entry follows it. It is in the contract alone, neither in
             // the published layouts nor stubbed, and so is reported as missing from the layouts
             // and not as a fault of the contract.
             std::string json = ReadFile(test.m_Contracts + "/layouts.json");
             const std::string list = "\"layouts\": [";
             json.insert(json.find(list) + list.size(),
                         R"({"name": "no_such_screen", "used_by": "a test", "nodes": {}, "clips": []},)");
             ASSERT_TRUE(WriteFile(test.m_Contracts + "/layouts.json", json));
         },
         "layouts/layouts.sb: contract-layout: layout \"no_such_screen\" is missing"},
        {"a node of a contract layout lacks a clip the game plays on it",
         [](ContentLintTest& test) {
             // A second entry for a layout that is published, with two clips asked of one node.
             // The expected line names NO_SUCH_CLIP and the node, which shows that the check looks
             // at clips of a node and not just at those of the layout.
             std::string json = ReadFile(test.m_Contracts + "/layouts.json");
             const std::string list = "\"layouts\": [";
             json.insert(json.find(list) + list.size(),
                         R"({"name": "icon_layer_fruit_ready", "used_by": "a test",)"
                         R"( "node_clips": {"BTN_COLLECT": ["ACTIVE", "NO_SUCH_CLIP"]}},)");
             ASSERT_TRUE(WriteFile(test.m_Contracts + "/layouts.json", json));
         },
         "layouts/layouts.sb: contract-layout: layout \"icon_layer_fruit_ready\": node BTN_COLLECT has no clip "
         "NO_SUCH_CLIP"},
        {"the glyph image is missing from the common pack",
         [](ContentLintTest& test) {
             // The pack is replaced by another published pack, which can be read and holds images,
             // just not this one. A damaged file would have broken a different rule.
             fs::copy_file(test.m_Published + "/texturepacks_ui/alphamask.m3g",
                           test.m_Published + "/texturepacks_ui/common.m3g", fs::copy_options::overwrite_existing);
         },
         "texturepacks_ui/common.m3g: glyphs-image: has no image \"__glyphs\""},
        {"a texture the model manager loads by name is missing",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/textures/texture_envmap_garage_night.m3g"); },
         "textures/texture_envmap_garage_night.m3g: published-file: listed in files.txt but not published"},
        {"a type's mesh is not published",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/models/door_basic.m3g"); },
         "models/door_basic.m3g: model-published: OBJECT_DOOR_BASIC names it as its mesh but it is not published"},
        {"a model with clips lacks its animation data",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/models/door_basic.bin"); },
         "models/door_basic.bin: model-published: OBJECT_DOOR_BASIC's model has clips but no animation data"},
        {"a TV's model lacks the screen nodes",
         [](ContentLintTest& test) { ReplaceModel(test, "lamp_floor.m3g", "tv_basic.m3g"); },
         "models/tv_basic.m3g: model-kind: OBJECT_TV_BASIC is a OBJECT_ABSTRACT_TV but its model has no node "
         "USERID_MESH_SCREEN_OFF"},
        {"a door's model lacks the door clips",
         [](ContentLintTest& test) { ReplaceModel(test, "window_basic.m3g", "door_basic.m3g"); },
         "models/door_basic.m3g: model-kind: OBJECT_DOOR_BASIC is a OBJECT_ABSTRACT_DOOR but its model has no clip "
         "ANIM_DOOR_OPEN"},
        {"a door's animation data lacks a door channel",
         [](ContentLintTest& test) { ReplaceModel(test, "tree_palm.bin", "door_basic.bin"); },
         "models/door_basic.bin: model-kind: OBJECT_DOOR_BASIC is a OBJECT_ABSTRACT_DOOR but the animation data has "
         "no channel ANIM_DOOR_OPEN"},
        {"a one-tile chair has a three-tile model",
         [](ContentLintTest& test) { ReplaceModel(test, "bed_double.m3g", "chair_wood.m3g"); },
         "models/chair_wood.m3g: model-extent: OBJECT_CHAIR_WOOD: the z extent 92 is more than a tile from the "
         "footprint's 32"},
        {"a couch two tiles across has a model laid along its depth",
         [](ContentLintTest& test) { ReplaceModel(test, "bed_single.m3g", "couch_basic.m3g"); },
         "models/couch_basic.m3g: model-extent: OBJECT_COUCH_BASIC: the x extent 28 is more than a tile from the "
         "footprint's 64"},
        {"a window's model is deeper than the wall it spans",
         [](ContentLintTest& test) { ReplaceModel(test, "bed_double.m3g", "window_basic.m3g"); },
         "models/window_basic.m3g: model-extent: OBJECT_WINDOW_BASIC: the z extent 92 is deeper than the "
         "footprint's 64 across the wall"},
        {"a named node lies under a node with a user id",
         [](ContentLintTest& test) {
             // Builds a three-level scene by hand: the root holds a group with user id 7, and that
             // group holds the named hotspot. Neither the id nor the name is a fault by itself;
             // the rule is about the one lying below the other. The hotspot's name in the expected
             // line shows which node would have to move.
             midp::ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
             midp::ReferenceCountedPointer<m3g::Group> numbered(new m3g::Group());
             numbered->SetUserID(7);
             midp::ReferenceCountedPointer<m3g::Group> hotspot(new m3g::Group());
             hotspot->SetName("USERID_NODE_HOTSPOT_01");
             numbered->AddChild(hotspot.get());
             root->AddChild(numbered.get());
             zm3g::SceneGraphWriter writer;
             ASSERT_TRUE(writer.AddRoot(root.get()));
             const std::vector<uint8_t> bytes = writer.Write();
             ASSERT_TRUE(WriteFile(test.m_Published + "/models/chair_wood.m3g", std::string(bytes.begin(), bytes.end())));
         },
         "models/chair_wood.m3g: model-user-id: the node USERID_NODE_HOTSPOT_01 lies under a node with a user id"},
        {"a trigger lies outside its channel",
         [](ContentLintTest& test) {
             // The recipe yields both a scene and animation data, and only the latter is written
             // to the tree; the palm's published model stays. The clip runs for 10 frames and its
             // trigger sits at 12, beyond the allowed 0 to 10, so the data is well formed except
             // for that one number.
             std::vector<uint8_t> scene;
             std::vector<uint8_t> animData;
             std::string error;
             ASSERT_TRUE(zm3g::ModelRecipe::Build(
                 R"({"name": "n", "clips": [{"name": "ANIM_PALM_SWAY", "frames": 10,
                     "triggers": [{"id": "TRIGGER_LATE", "frame": 12}]}]})",
                 zm3g::GraphOptions(), scene, animData, error))
                 << error;
             ASSERT_TRUE(WriteFile(test.m_Published + "/models/tree_palm.bin", std::string(animData.begin(), animData.end())));
         },
         "models/tree_palm.bin: anim-data: channel ANIM_PALM_SWAY: trigger TRIGGER_LATE at frame 12 lies outside "
         "frames 0 to 10"},
        {"an action names an animation no person has",
         [](ContentLintTest& test) {
             // The 0 picks the action's first phase. The failure names the action and not the
             // phase, so the name of the animation is what leads to the right spot.
             SetRecordSymbol(test, "data/actions.sb", "actions", "actionid", "ACTION_IDLE", 0, "anim", "ANIM_NO_SUCH");
         },
         "data/actions.sb: action-animation: ACTION_IDLE names ANIM_NO_SUCH, which is no clip of the people's models"},
        {"a phase timing names an animation no person has",
         [](ContentLintTest& test) {
             SetRecordSymbol(test, "data/phase_timings.sb", "phases", "phaseid", "PHASE_FACE", -1, "animation",
                             "ANIM_NO_SUCH");
         },
         "data/phase_timings.sb: action-animation: PHASE_FACE names ANIM_NO_SUCH, which is no clip"},
        {"a posture's idle names an animation no person has",
         [](ContentLintTest& test) {
             // Postures are found by "current_posture", as they have no field that is called an
             // id.
             SetRecordSymbol(test, "data/postures.sb", "postures", "current_posture", "POSTURE_SHOWER", -1, "idle",
                             "ANIM_NO_SUCH");
         },
         "data/postures.sb: action-animation: POSTURE_SHOWER names ANIM_NO_SUCH, which is no clip"},
        {"a posture step names an animation no person has",
         [](ContentLintTest& test) {
             // This field lies three arrays deep, out of EditRecord's reach, so the step walks
             // there itself: first posture, its first change, the first step of that change. The
             // expected line translates those positions into POSTURE_STANDING to
             // POSTURE_SITTING_CHAIR, so it depends on those being first in the published file.
             test.MountSeedTree();
             const qf::CString path("/seed/data/postures.sb");
             qf::serialization::Database database(path, qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(database.IsValid());
             qf::serialization::Object step = database.GetRoot()
                                                  .GetArray("postures")
                                                  .GetObject(0)
                                                  .GetArray("posture_change")
                                                  .GetObject(0)
                                                  .GetArray("anim_list")
                                                  .GetObject(0);
             ASSERT_TRUE(step.Set("anim", qf::Symbol("ANIM_NO_SUCH")));
             ASSERT_TRUE(database.Save(path));
         },
         "data/postures.sb: action-animation: POSTURE_STANDING to POSTURE_SITTING_CHAIR names ANIM_NO_SUCH, which is "
         "no clip"},
        {"a person's model lacks its animation data",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/models/adult_male.bin"); },
         "models/adult_male.bin: model-published: the people's model adult_male.m3g has clips but no animation data"},
        {"a person's animation data lacks a clip's channel",
         [](ContentLintTest& test) { ReplaceModel(test, "tree_palm.bin", "adult_male.bin"); },
         "models/adult_male.bin: anim-data: has no channel for the clip ANIM_IDLE of adult_male.m3g"},
        {"a person's animation data has no frame rate",
         [](ContentLintTest& test) {
             // Writes a small animation file by hand with a frame rate of 0, a value that would
             // later be divided by or leave the animation standing. The order of the calls is
             // fixed by the references: the model object is added first, because AddObject returns
             // the number by which the root's "Children" array names it. Its own "Children" is
             // left unset, as the frame rate is the point of the row.
             zchunk::BinxWriter file;
             const zchunk::BinxType modelType =
                 zchunk::BinxType::Layout("model", {{"fps", 1, 11, 0}, {"blended", 1, 9, 0}, {"Children", 4, 6, 0}});
             zchunk::BinxObjectBuilder model(modelType);
             model.SetFloat("fps", 0.0f);
             const uint32_t modelObject = file.AddObject({file.AddType(modelType), model.GetBytes(), 0});
             const zchunk::BinxType rootType = zchunk::BinxType::Layout("Root", {{"Children", 4, 6, 0}});
             zchunk::BinxObjectBuilder root(rootType);
             root.SetArray("Children", &modelObject, 1);
             file.AddRoot("Root", file.AddObject({file.AddType(rootType), root.GetBytes(), 0}));
             const std::vector<uint8_t> bytes = file.Write();
             ASSERT_TRUE(WriteFile(test.m_Published + "/models/adult_female.bin", std::string(bytes.begin(), bytes.end())));
         },
         "models/adult_female.bin: anim-data: fps 0.000000 is not above 0"},
        {"a named node of a person's model lies under a node with a user id",
         [](ContentLintTest& test) {
             // The same shape of scene as for the chair above, here in place of a person's model,
             // because the people's models are not named by object types and are checked on a path
             // of their own. The node carries a name that belongs to people.
             midp::ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
             midp::ReferenceCountedPointer<m3g::Group> numbered(new m3g::Group());
             numbered->SetUserID(7);
             midp::ReferenceCountedPointer<m3g::Group> anchor(new m3g::Group());
             anchor->SetName("USERID_MOOD_GEM_ANCHOR");
             numbered->AddChild(anchor.get());
             root->AddChild(numbered.get());
             zm3g::SceneGraphWriter writer;
             ASSERT_TRUE(writer.AddRoot(root.get()));
             const std::vector<uint8_t> bytes = writer.Write();
             ASSERT_TRUE(WriteFile(test.m_Published + "/models/adult_female.m3g", std::string(bytes.begin(), bytes.end())));
         },
         "models/adult_female.m3g: model-user-id: the node USERID_MOOD_GEM_ANCHOR lies under a node with a user id"},
        {"a highlight block has no cycle",
         [](ContentLintTest& test) { ZeroHighlightCycle(test, "EN_ROUTE"); },
         "data/tweaks.sb: highlight-cycle: the highlight block HIGHLIGHT_EN_ROUTE has no positive cycle"},
        {"the phones' layouts lack the phone's own build-mode screen",
         [](ContentLintTest& test) {
             // The tablet's layouts are laid over the phones'. Both files have a layout
             // hud_store_home, so the name alone proves nothing; the phones' version needs the
             // node CATEGORIES, which the tablet's lacks. The failure's path begins with the
             // phones' folder, which tells the two trees apart.
             fs::copy_file(test.m_Published + "/layouts/layouts.sb", test.m_PhonePublished + "/layouts/layouts.sb",
                           fs::copy_options::overwrite_existing);
         },
         "published_iphone/layouts/layouts.sb: contract-layout: layout \"hud_store_home\" has no node CATEGORIES"},
        {"a colour key is written as a byte, not a fraction",
         [](ContentLintTest& test) {
             // Layouts name themselves in a text field, so the loop searches for the name itself.
             // In the button found, the key is reached by position: first entity, first track,
             // second key. The expected line gives this as node _back and clip PRESSING, so both
             // depend on the order in which that button was written.
             test.MountSeedTree();
             const qf::CString path("/seed/layouts/layouts.sb");
             qf::serialization::Database database(path, qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(database.IsValid());
             const qf::serialization::Array layouts = database.GetRoot().GetArray("Layouts");
             bool set = false;
             for (int index = 0; index < layouts.Size(); ++index) {
                 const qf::serialization::Object layout = layouts.GetObject(index);
                 if (std::string(layout.Get("name", "")) != "hud_store_home_btn_home")
                     continue;
                 qf::serialization::Object pressed = layout.GetArray("entities")
                                                         .GetObject(0)
                                                         .GetArray("animation_tracks")
                                                         .GetObject(0)
                                                         .GetArray("keyframes")
                                                         .GetObject(1);
                 // A fraction of 178/255, about 0.7, would be in range; the bare 178 is what
                 // someone writes who thinks in bytes. The message prints it with six decimals.
                 set = pressed.Set("value", 178.0f);
             }
             ASSERT_TRUE(set);
             ASSERT_TRUE(database.Save(path));
         },
         "layouts/layouts.sb: layout-colour-key: layout \"hud_store_home_btn_home\": node _back keys a colour at "
         "178.000000 in its clip PRESSING, outside 0 to 1"},
        {"a pack holds no image",
         [](ContentLintTest& test) {
             // The file is there but cannot be read as a pack. The rule treats that as holding no
             // image, so the line to expect is the same as for an empty pack.
             ASSERT_TRUE(WriteFile(test.m_Published + "/texturepacks_ui/ui_bg_loading.m3g", "not a pack"));
         },
         "texturepacks_ui/ui_bg_loading.m3g: ui-pack-images: holds no image"},
        // ---- build mode's catalogue ----
        {"a tab's pack lacks the picture of an item the tab lists",
         [](ContentLintTest& test) {
             // The bathroom's thumbnails stand in for the kitchen's: a readable pack full of
             // pictures, but of other items. The failure is told of the pack, and names the tab
             // and the item, since the same item may be listed elsewhere with a pack that does
             // show it.
             const std::string folder = test.m_Published + "/texturepacks_thumbnails/";
             fs::copy_file(folder + "objects_bathroom.m3g", folder + "objects_kitchen.m3g",
                           fs::copy_options::overwrite_existing);
         },
         "texturepacks_thumbnails/objects_kitchen.m3g: catalogue-thumbnail: the tab STRING_BUY_CATEGORY_KITCHEN lists "
         "OBJECT_CHAIR_WOOD but the pack has no picture of it"},
        {"an item order names a type that is gone",
         [](ContentLintTest& test) {
             // The type is renamed in the objects' file and the failure appears in build_mode.sb,
             // whose ordering still holds the old id.
             test.RenameRecord("data/objects.sb", "object_types", "typeid", "OBJECT_STOVE_BASIC");
         },
         "data/build_mode.sb: catalogue-item: an ordering names OBJECT_STOVE_BASIC, which is no object type"},
        {"the phone's only inventory tab is of the Inventory kind",
         [](ContentLintTest& test) {
             // The tab goes on listing the Inventory category but is now itself of the Inventory
             // kind. The rule asks for at least one tab listing that category that is of another
             // kind, and on the phone this tab was the one. The kind's value is looked up by name
             // in the file's own enum.
             test.MountSeedTree();
             const qf::CString path("/seed/data/build_mode.sb");
             qf::serialization::Database database(path, qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(database.IsValid());
             const int32_t inventoryKind = database.GetEnum("BuildModeCategory").GetBitValue("Inventory");
             const qf::serialization::Array tabs = database.GetRoot().GetArray("category_tabs_iphone");
             bool set = false;
             for (int index = 0; index < tabs.Size(); ++index) {
                 qf::serialization::Object tab = tabs.GetObject(index);
                 if (std::string(tab.GetSymbol("title").c_str()) == "STRING_INVENTORY")
                     set = tab.Set("build_category", inventoryKind);
             }
             ASSERT_TRUE(set);
             ASSERT_TRUE(database.Save(path));
         },
         "data/build_mode.sb: catalogue-inventory: every tab of category_tabs_iphone that lists the Inventory "
         "category is of the Inventory kind"},
        {"a surface's texture is not published",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/textures/texture_floor_marble.m3g"); },
         "data/surfaces.sb: surface-texture: SURFACE_FLOOR_MARBLE's texture textures/texture_floor_marble.m3g is "
         "not published"},
        {"a colour of an appearance part names a texture that is not published",
         [](ContentLintTest& test) {
             // The texture is named two levels below the part, in the first of its colours, and
             // the search ends at the first part called "tee". The expected line gives the colour
             // as torso_white, so that colour has to stay first in the list.
             test.MountSeedTree();
             const qf::CString path("/seed/data/maz_adult_female.sb");
             qf::serialization::Database database(path, qf::serialization::Database::kLoadCopy);
             ASSERT_TRUE(database.IsValid());
             const qf::serialization::Array parts = database.GetRoot().GetArray("parts");
             bool set = false;
             for (int index = 0; index < parts.Size() && !set; ++index) {
                 qf::serialization::Object part = parts.GetObject(index);
                 if (std::string(part.GetSymbol("name").c_str()) != "tee")
                     continue;
                 qf::serialization::Object colour = part.GetArray("colors").GetObject(0);
                 set = colour.Set("texture", "maz_no_such_texture.m3g");
             }
             ASSERT_TRUE(set);
             ASSERT_TRUE(database.Save(path));
         },
         "data/maz_adult_female.sb: maz-texture: adult_female's part tee in torso_white names the texture "
         "textures_maz/maz_no_such_texture.m3g, which is not published"},
        {"the Zebs' floor shadow texture is not published",
         [](ContentLintTest& test) { fs::remove(test.m_Published + "/textures/texture_shadows_multi.m3g"); },
         "textures/texture_shadows_multi.m3g: maz-texture: the Zebs' floor shadow texture is not published"},
        {"the wall surface new rooms are built with is gone",
         [](ContentLintTest& test) { test.RenameRecord("data/surfaces.sb", "surfaces", "surfaceid", "WALL_PLAIN_01"); },
         "data/surfaces.sb: room-surface: new rooms are built with WALL_PLAIN_01, which is no concrete WallInterior "
         "surface"},
        {"a base model with parts has no naked outfit",
         [](ContentLintTest& test) { test.PublishJson("data/maz_dog.sb", SeedDogAppearance()); },
         "data/maz_dog.sb: appearance: dog has parts but no \"naked\" outfit"},
        {"an outfit random dressing may pick leaves a slot \"none\"",
         [](ContentLintTest& test) { test.PublishJson("data/maz_dog.sb", SeedDogAppearance()); },
         "data/maz_dog.sb: appearance: dog's outfit bare may be picked at random but leaves accessory \"none\""},
        {"a base model names a mesh group that no appearance database holds",
         [](ContentLintTest& test) { test.PublishJson("data/maz_dog.sb", SeedDogAppearance()); },
         "data/maz_dog.sb: appearance: the base model dog names the mesh group dog_gone, which no appearance "
         "database holds"},
    };
    // The whole tree is linted once before any damage, and none of the expected lines may be
    // there. Without this a fault that was in the tree all along would make its row pass whatever
    // the seeding did.
    const std::string clean = Lint();
    for (const Case& c : cases)
        EXPECT_EQ(clean.find(c.m_Expected), std::string::npos) << "reported before seeding: " << c.m_Expected;
    // An unknown rule has to give a status of its own, 2, apart from the 1 for failures found. A
    // misspelt rule would otherwise run no check and look like a tree without faults.
    const CommandResult unknown = RunCommandCapturingOutput(
        std::string(ZT_ZCONTENT_BINARY) + " lint " + m_Published + " " + m_Contracts + " no-such-rule", "lint");
    EXPECT_EQ(unknown.m_Status, 2) << "a rule no check reports is a usage error, not a clean tree";
    // Declared outside the loop so that it still holds the last row's rule when the command is put
    // together below.
    std::string rule;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Fault);
        // Restoring at the start of a row, not at its end, leaves the last row's damage in place
        // for the command after the loop. In the first pass there is nothing to put back and
        // nothing is copied.
        RestoreCopies();
        c.m_Seed(*this);
        // Only the checks that report the row's rule run: the whole tree was
        // linted clean above, and each row reads what its rule reads. The
        // rows lint in this process, the command's own work without a
        // process of its own each time.
        const std::string expected = c.m_Expected;
        // The rule's name stands between the first ": " and the next colon. In "data/camera.sb:
        // camera-name: controller ..." the first ": " is at 14, so the name starts at 16; the next
        // colon is at 27, which gives 11 characters, "camera-name". The path itself must therefore
        // hold no ": ".
        const size_t ruleStart = expected.find(": ") + 2;
        rule = expected.substr(ruleStart, expected.find(':', ruleStart) - ruleStart);
        std::string output;
        // The failures are joined in the form in which the command prints them, so one expected
        // text serves for both. The checks that run may report other rules too, which is why the
        // line is searched for and the output not compared whole.
        for (const LintFailure& failure : LintPublishedTree(m_Published, m_Contracts, {rule}))
            output += failure.m_File + ": " + failure.m_Rule + ": " + failure.m_Message + "\n";
        EXPECT_NE(output.find(c.m_Expected), std::string::npos) << output;
    }
    // The command reports the last row's fault as the rows saw it, and fails.
    // Built step by step: g++ 12 warns wrongly about one long chain.
    std::string command = ZT_ZCONTENT_BINARY;
    // With the rule as a further argument the command runs the same checks as the last row did in
    // this process, on the same damaged tree. This ties the rows, which call the function
    // directly, to what the build runs.
    command += " lint " + m_Published;
    command += " " + m_Contracts;
    command += " " + rule;
    const CommandResult result = RunCommandCapturingOutput(command, "lint");
    EXPECT_EQ(result.m_Status, 1);
    // The index -1 from the end of the array is its last row, whose damage is still there at this
    // point. A row added at the end takes over this part without any change here.
    EXPECT_NE(result.m_Output.find(std::end(cases)[-1].m_Expected), std::string::npos) << result.m_Output;
    // What the rows damaged was put back each time, whole.
    RestoreCopies();
    // Restore judges by size and stamp alone, so its result is checked here against the bytes of
    // the source folders. A step whose damage it overlooked would show up as a path in the set.
    for (const FolderCopy& copy : m_Copies)
        EXPECT_EQ(copy.Differences(), std::set<std::string>());
}

TEST_F(ContentLintTest, PublishedTreeKeepsEveryContract)
{
    // Lints untouched copies in this process, with no rule named, so the whole set of checks runs.
    // Each failure is added without ending the test, and one run lists all there is to mend.
    const std::vector<LintFailure> failures = LintPublishedTree(m_Published, m_Contracts);
    for (const LintFailure& failure : failures)
        ADD_FAILURE() << failure.m_File << ": " << failure.m_Rule << ": " << failure.m_Message;
}

namespace {

// The symbols with one of `prefixes` that a source of the game, the engine or
// the modules spells out (tests, test support and fuzz targets aside), each
// with the first file naming it.
std::map<std::string, std::string> SymbolsTheCodeNames(std::initializer_list<const char*> prefixes)
{
    // A map and not a set, so that a symbol missing from a contract can be reported together with
    // a place where it is used. It also sorts the symbols, which keeps the message in the same
    // order from run to run.
    std::map<std::string, std::string> symbols;
    for (const char* folder : { "src", "core/src", "modules" }) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(fs::path(ZT_SOURCE_DIR) / folder)) {
            const std::string name = entry.path().filename().string();
            const std::string extension = entry.path().extension().string();
            // Test sources are passed over by name, because they spell out made-up ids that no
            // contract should have to list. A name holds "_test" wherever it occurs, so the filter
            // also takes headers and helpers that carry it.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
                name.find("_test") != std::string::npos || name.find("TestSupport") != std::string::npos ||
                name.find("_fuzz") != std::string::npos)
                continue;
            const std::string text = ReadFile(entry.path().string());
            for (const char* prefix : prefixes) {
                // A plain search of the raw text, with no regard for syntax: a symbol in a comment
                // or in a string literal counts like one in code. A comment that names a made-up
                // id in a searched source would therefore be asked for in the contract.
                for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
                    // A hit in the middle of a longer name is no symbol of this prefix: in
                    // "MY_SOUND_X" the search finds "SOUND_" behind an underscore and goes on. The
                    // cast to unsigned char is needed because isalnum is undefined for negative
                    // values, which bytes of non-ASCII text may be where char is signed.
                    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
                        continue;
                    // The symbol reaches as far as capitals, digits and underscores go.
                    // "SOUND_STOP" followed by a quote ends at the quote; a bare prefix that code
                    // completes at run time, such as "STRING_MAZ_", is taken as it stands, which
                    // is why the tests below list such prefixes as ignored.
                    size_t end = at;
                    while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) ||
                                                 std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                        ++end;
                    // emplace leaves an existing entry alone, so the file kept is the first one
                    // visited. The order within a folder is up to the file system, so the file
                    // named in a message may differ between machines.
                    symbols.emplace(text.substr(at, end - at),
                                    entry.path().lexically_relative(ZT_SOURCE_DIR).string());
                }
            }
        }
    }
    return symbols;
}

// The names of a contract file of one name a line that the code names
// nowhere, and those the code names that the file lacks, for a message.
std::string ContractAgainstTheCode(const char* contract, std::initializer_list<const char*> prefixes,
                                   const std::set<std::string>& ignored)
{
    // The reader for files.txt serves here too, as these contracts also have one entry a line;
    // m_Path then holds a symbol and no path. If the contract cannot be read its error is returned
    // as the result, and the caller, which expects an empty text, fails with that error.
    std::vector<FilesContractRow> rows;
    std::string error;
    if (!ReadFilesContract(std::string(ZT_CONTRACTS_DIR) + "/" + contract, rows, error))
        return error;
    std::set<std::string> listed;
    for (const FilesContractRow& row : rows)
        listed.insert(row.m_Path);
    // The walk goes from the code to the contract: a symbol that is neither listed nor ignored
    // adds a line with the file that uses it. A row that no source names adds nothing here.
    std::string missing;
    for (const auto& [symbol, file] : SymbolsTheCodeNames(prefixes)) {
        if (!ignored.count(symbol) && !listed.count(symbol))
            missing += symbol + " (" + file + ")\n";
    }
    return missing.empty() ? std::string() : std::string("named by the code but not in ") + contract + ":\n" + missing;
}

} // namespace

// The sound contract cannot fall behind the code: every SOUND_ or MUSIC_
// symbol that the code spells out is a row of sounds.txt, whose rows the
// sound-event rule checks.
TEST(ContentLintSounds, TheContractNamesEverySoundTheCodePlays)
{
    // Not sounds: the prefixes that code tests for, and the animation's stop word.
    EXPECT_EQ(ContractAgainstTheCode("sounds.txt", { "SOUND_", "MUSIC_" }, { "SOUND_", "MUSIC_", "SOUND_STOP" }), "");
}

// Nor can the shown strings' contract: every STRING_ id that the code spells
// out is a row of code_strings.txt, whose rows the code-string rule finds in
// every language (a message box whose title or text is missing shows empty).
TEST(ContentLintStrings, TheContractNamesEveryStringTheCodeShows)
{
    // Not ids: the prefixes that code completes (the rank texts' bases take
    // "_SINGLE" or "_MULTIPLE") or cuts off (the diving items' names in the
    // cheat menu), the empty id, and the reward dialogs' test layout's own
    // texts.
    EXPECT_EQ(ContractAgainstTheCode("code_strings.txt", { "STRING_" },
                                     { "STRING_", "STRING_COMPETITION_PLACE_", "STRING_COMPETITION_PLACED_",
                                       "STRING_ONLINE_MSG_LEADERBOARD_UP", "STRING_ONLINE_MSG_LEADERBOARD_UP_AND_PASS_FRIEND",
                                       "STRING_ONLINE_MSG_LEADERBOARD_DOWN",
                                       "STRING_ONLINE_MSG_LEADERBOARD_DOWN_AND_PASSEDBY_FRIEND",
                                       "STRING_COMPETITION_PLACE_SHORT_", "STRING_MAZ_", "STRING_HELP_INTRODUCTION_TEXT_",
                                       "STRING_MTX_ERROR_", "STRING_STORE_PERCENTAGE_", "STRING_COLLECTIBLE_DIVING_", "STRING_NULL", "STRING_TEST_REWARD_LAYOUT", "STRING_TEST_REWARD_TEXT" }),
              "");
}

// Nor can the data's: every field of a published database that holds a
// string id (a value starting "STR_" or "STRING_") is a row of
// data_strings.txt, whose ids the data-string rule finds in every language
// (an object's name or an action's title would otherwise show empty).
TEST(ContentLintStrings, TheContractNamesEveryFieldWhereTheDataNamesAString)
{
    // The contract is turned into pairs of database and field. Both parts are needed, since a
    // field such as "description" occurs in more than one database and being listed for one says
    // nothing about another.
    std::vector<DataStringField> rows;
    std::string error;
    ASSERT_TRUE(ReadDataStringsContract(std::string(ZT_CONTRACTS_DIR) + "/data_strings.txt", rows, error)) << error;
    std::set<std::pair<std::string, std::string>> listed;
    for (const DataStringField& row : rows)
        listed.emplace(row.m_Database, row.m_Field);
    // The published folder itself is mounted, not a copy, as this test reads and never saves. The
    // mount point is its own, so it does not meet the "/seed" of the fixture above.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(ZT_PUBLISHED_DIR), "/datastrings");
    std::map<std::pair<std::string, std::string>, std::string> missing;
    int databases = 0;
    // Both folders are read flat, without their subfolders. The key is built as folder, slash and
    // file name, "data/actions.sb" for one, because that is how the contract's rows write it.
    for (const char* folder : {"data", "savegames"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ZT_PUBLISHED_DIR) / folder)) {
            if (entry.path().extension() != ".sb")
                continue;
            const std::string relative = std::string(folder) + "/" + entry.path().filename().string();
            qf::serialization::Database database(qf::CString(("/datastrings/" + relative).c_str()));
            ASSERT_TRUE(database.IsValid()) << relative;
            ++databases;
            VisitDatabaseTexts(database.GetRoot(), "",
                               [&](const std::string& field, const std::string& text, qf::serialization::PrimitiveType) {
                                   const bool id = text.rfind("STR_", 0) == 0 || text.rfind("STRING_", 0) == 0;
                                   // One entry is kept for each pair of database and field, with
                                   // the first id met as its example. A field that names hundreds
                                   // of strings thus gives one failure and not hundreds.
                                   if (id && !listed.count({relative, field}))
                                       missing.emplace(std::make_pair(relative, field), text);
                               });
        }
    }
    // Guards against passing on nothing: with a wrong folder or extension no database would be
    // visited, no field found missing, and the test would look fine.
    EXPECT_GT(databases, 10);
    for (const auto& [row, example] : missing)
        ADD_FAILURE() << row.first << " " << row.second << " (names " << example << ") is not in data_strings.txt";
}

TEST(ContentLintPlaceholders, CountsDistinctNumberedPlaceholders)
{
    // The rows fix what counts. A number counts once however often it stands there, so "{0} and
    // {0} again" is 1. The count is of distinct numbers and not the highest plus one, so "{2}
    // only" is 1 as well. A specifier does not matter, "{0:d3}" counts, while a space before the
    // digit, a letter, or a brace that is not closed does not.
    struct Case {
        const char* m_Text;
        int m_Count;
    };
    const Case cases[] = {
        {"", 0},
        {"no placeholders", 0},
        {"{0}", 1},
        {"{0} and {0} again", 1},
        {"{0}:{1}{2}", 3},
        {"{1} {0}", 2},
        {"{0:d3} of {1:n}", 2},
        {"{2} only", 1},
        {"{ 0} {a} {0 {", 0},
        {"{9}{9}", 1},
        {"ends with {", 0},
        {"ends with {0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountPlaceholders(c.m_Text), c.m_Count) << c.m_Text;
}

// Stubs from the hand-made sample source and a small contract, read back
// through the layout cache.
class LayoutStubsTest : public ::testing::Test {
protected:
    void SetUp() override { m_Root = MakeTempDir("stubs"); }

    // Writes the contract's stubs over the hand-made sample and loads them
    // into the cache through `mount` (one per test: a mount point keeps the
    // folder it was first given).
    void LoadStubs(const char* contractJson, const char* mount, qf::scene2d_new::layouts::LayoutCache& cache,
                   std::vector<std::string>& added)
    {
        // Takes the way of the build in small: contract to file, stubs merged with the hand-made
        // layouts into out.json, that JSON built into a database, the database saved, and the
        // cache loaded from it. Each step needs the one before. The assertions end this helper
        // alone, which is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE; without it they
        // would go on with an empty cache.
        const std::string contract = m_Root + "/layouts.json";
        ASSERT_TRUE(WriteFile(contract, contractJson));
        const std::string out = m_Root + "/out.json";
        std::string error;
        ASSERT_TRUE(WriteLayoutStubs(ZT_HANDMADE_LAYOUTS, contract, out, added, error)) << error;
        const std::string json = ReadFile(out);
        qf::serialization::Database database;
        ASSERT_TRUE(zdb::DatabaseBuilder::Build(json.data(), json.size(), database, error)) << error;
        // m_Root becomes visible under the mount point, so the database saved to "layouts.sb"
        // there lands beside out.json in the test's own folder, and the cache reads it back by the
        // same path.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()), mount);
        const qf::CString path((std::string(mount) + "/layouts.sb").c_str());
        ASSERT_TRUE(database.Save(path));
        cache.LoadLayouts(path, false);
    }

    std::string m_Root;
};

TEST_F(LayoutStubsTest, MissingLayoutsGetTheirNodesStackedAndClipsOfOneSecond)
{
    using namespace qf::scene2d_new::layouts;
    LayoutCache cache;
    std::vector<std::string> added;
    // The contract names two layouts. "sample" is in the hand-made source already and asks for a
    // node that it lacks there, to show that it is not touched; "dialog" is new and gets stubbed.
    // PANEL is not listed itself and occurs just as the first step of "PANEL/INNER", so it has to
    // be made on the way. "BTN_OK/TEXT_OK" gives a button that is a parent as well.
    ASSERT_NO_FATAL_FAILURE(LoadStubs(R"({"layouts": [
        {"name": "sample", "used_by": "hand-made already", "nodes": {"STUB_ONLY": "text"}, "clips": []},
        {"name": "dialog", "used_by": "a test", "clips": ["IDLE", "PRESSING"],
         "nodes": {"TITLE": "text", "BTN_OK": "UIButton", "BTN_OK/TEXT_OK": "text", "PANEL/INNER": "group"}}]})",
                                      "/stubs", cache, added));
    EXPECT_EQ(added, std::vector<std::string>{"dialog"});

    // The hand-made layout is kept as it was, without the contract's node.
    const std::shared_ptr<SubLayoutEntity> sample = cache.GetLayoutData("sample");
    ASSERT_TRUE(sample);
    for (const std::shared_ptr<LayoutEntity>& child : sample->GetChildren())
        EXPECT_STRNE(child->GetIdentifier().c_str(), "STUB_ONLY");

    const std::shared_ptr<SubLayoutEntity> dialog = cache.GetLayoutData("dialog");
    ASSERT_TRUE(dialog);
    std::vector<std::string> names;
    // Starts below 0 so that a first node at the very top, at 0, still counts as lower than the
    // one before it.
    float lastTop = -1.0f;
    std::shared_ptr<SubLayoutEntity> button;
    std::shared_ptr<SubLayoutEntity> panel;
    // One pass gathers three things: the names in order, whether each node lies below its
    // forerunner, and the two nodes that are looked into afterwards. The background "_greybox" is
    // named but left out of the stacking, because the nodes lie on top of it and it does not take
    // part in the order from top to bottom.
    for (const std::shared_ptr<LayoutEntity>& child : dialog->GetChildren()) {
        names.push_back(child->GetIdentifier().c_str());
        if (names.back() == "_greybox")
            continue;
        EXPECT_GT(child->GetRect().m_Top, lastTop) << names.back() << " is not below the node before it";
        lastTop = child->GetRect().m_Top;
        // The static cast is right as long as a node with children is built as a sublayout, which
        // both of these are in the contract above. A plain node under that name would make the use
        // below undefined, unlike the dynamic cast in the next test.
        if (names.back() == "BTN_OK")
            button = std::static_pointer_cast<SubLayoutEntity>(child);
        if (names.back() == "PANEL")
            panel = std::static_pointer_cast<SubLayoutEntity>(child);
    }
    // The background comes first and then the nodes in the contract's order. TEXT_OK and INNER are
    // absent from this list, which shows that a path with a slash ends up below its parent and not
    // beside it.
    EXPECT_EQ(names, (std::vector<std::string>{"_greybox", "TITLE", "BTN_OK", "PANEL"}));
    ASSERT_TRUE(button);
    EXPECT_STREQ(button->m_WidgetClass.c_str(), "UIButton");
    bool hasLabel = false;
    // Name and type have to hold for the same child, so they are tested together; two loops could
    // be satisfied by two different children.
    for (const std::shared_ptr<LayoutEntity>& child : button->GetChildren())
        hasLabel |= child->GetIdentifier() == qf::Symbol("TEXT_OK") && child->GetType() == BaseLayoutEntity::EntityText;
    EXPECT_TRUE(hasLabel);
    ASSERT_TRUE(panel);
    EXPECT_STREQ(panel->m_WidgetClass.c_str(), "");
    // The contract gives no "clip_frames" here, so both clips get the default length of one
    // second. The next test covers a length that is given.
    ASSERT_EQ(dialog->GetChildClips().size(), 2u);
    for (const LayoutEntity::AnimationClipInfo& clip : dialog->GetChildClips())
        EXPECT_FLOAT_EQ(clip.m_Length, 1.0f) << clip.m_Name.c_str();
    EXPECT_GT(dialog->m_DefaultSize.m_Height, 0);
}

TEST_F(LayoutStubsTest, NodesOfAStubGetTheClipsTheContractAsksOfThem)
{
    using namespace qf::scene2d_new::layouts;
    LayoutCache cache;
    std::vector<std::string> added;
    // MAIN is a group with a clip of its own, TAB a widget with two and LABEL a text with none.
    // TRANSITION_IN appears both on the layout and on MAIN, while its length of 9 frames is given
    // once, for the layout.
    ASSERT_NO_FATAL_FAILURE(LoadStubs(R"({"layouts": [
        {"name": "screen", "used_by": "a test", "clips": ["TRANSITION_IN"], "clip_frames": {"TRANSITION_IN": 9},
         "nodes": {"MAIN": "group", "MAIN/TAB": "UIToggle", "MAIN/LABEL": "text"},
         "node_clips": {"MAIN": ["TRANSITION_IN"], "MAIN/TAB": ["IDLE", "ACTIVE"]}}]})",
                                      "/stubclips", cache, added));
    const std::shared_ptr<SubLayoutEntity> screen = cache.GetLayoutData("screen");
    ASSERT_TRUE(screen);
    const auto clipsOf = [](const SubLayoutEntity& entity) {
        std::vector<std::string> names;
        for (const LayoutEntity::AnimationClipInfo& clip : entity.GetChildClips())
            names.push_back(clip.m_Name.c_str());
        return names;
    };
    // Looks among the direct children and returns null when the name is not there. A path such as
    // "MAIN/TAB" is therefore followed in two calls, and a node put at the wrong level is not
    // found.
    const auto child = [](const SubLayoutEntity& parent, const char* name) -> std::shared_ptr<LayoutEntity> {
        for (const std::shared_ptr<LayoutEntity>& entity : parent.GetChildren())
            if (entity->GetIdentifier() == qf::Symbol(name))
                return entity;
        return nullptr;
    };
    // The dynamic cast of a null pointer, or of a node that is no sublayout, gives null, so the
    // assertion after it catches a missing node and one of the wrong kind alike.
    const auto main = std::dynamic_pointer_cast<SubLayoutEntity>(child(*screen, "MAIN"));
    ASSERT_TRUE(main);
    EXPECT_EQ(clipsOf(*main), std::vector<std::string>{"TRANSITION_IN"});
    // The length the contract gives the root's clip holds for the node's too.
    ASSERT_EQ(main->GetChildClips().size(), 1u);
    // The 9 frames of the contract come out as 0.3 seconds, which is 30 frames a second. The
    // default length would have been 1.
    EXPECT_FLOAT_EQ(main->GetChildClips()[0].m_Length, 0.3f);
    const auto tab = std::dynamic_pointer_cast<SubLayoutEntity>(child(*main, "TAB"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(clipsOf(*tab), (std::vector<std::string>{"IDLE", "ACTIVE"}));
    EXPECT_STREQ(tab->m_WidgetClass.c_str(), "UIToggle");
    const std::shared_ptr<LayoutEntity> label = child(*main, "LABEL");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetType(), BaseLayoutEntity::EntityText);
}

TEST_F(LayoutStubsTest, UnreadableInputsFailWithTheirNameAndWriteNothing)
{
    // One contract that can be read and four ways to go wrong. The bad inputs are a file that is
    // not there, JSON that breaks off, JSON that parses but holds no layouts, and a contract whose
    // entry lacks "used_by".
    const std::string contract = m_Root + "/layouts.json";
    ASSERT_TRUE(WriteFile(contract, R"({"layouts": [{"name": "x", "used_by": "a test"}]})"));
    const std::string notJson = m_Root + "/broken.json";
    ASSERT_TRUE(WriteFile(notJson, "{\"structs\": ["));
    const std::string noLayouts = m_Root + "/nolayouts.json";
    ASSERT_TRUE(WriteFile(noLayouts, R"({"structs": [], "enums": [], "objects": [{"kind": "object", "fields": []}]})"));
    const std::string badContract = m_Root + "/badcontract.json";
    ASSERT_TRUE(WriteFile(badContract, R"({"layouts": [{"name": "x"}]})"));
    struct Case {
        std::string m_Handmade;
        std::string m_Contract;
        std::string m_Named;
    };
    // In each row one of the two inputs is faulty and the other is sound, so the name in the error
    // can come from the faulty one alone.
    const Case cases[] = {
        {m_Root + "/absent.json", contract, "absent.json"},
        {notJson, contract, "broken.json"},
        {noLayouts, contract, "nolayouts.json"},
        {ZT_HANDMADE_LAYOUTS, badContract, "badcontract.json"},
    };
    // The rows share one output path and none of them may create it. A row that did would also
    // fail the rows after it, so the first failure in the list is the one to look at.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Named);
        const std::string out = m_Root + "/out.json";
        std::vector<std::string> added;
        std::string error;
        EXPECT_FALSE(WriteLayoutStubs(c.m_Handmade, c.m_Contract, out, added, error));
        EXPECT_NE(error.find(c.m_Named), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Far deeper than any stack a recursive parse could take: the program
// refuses either input with its name instead of crashing, and writes nothing.
TEST_F(LayoutStubsTest, DeeplyNestedInputsAreRefusedWithTheirName)
{
    // The brackets are balanced, 200000 each way, so the text is correct JSON and its depth is the
    // one thing that can be objected to. Put under "structs" and "layouts" it reaches both
    // parsers, that of the hand-made source and that of the contract.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string contract = m_Root + "/layouts.json";
    ASSERT_TRUE(WriteFile(contract, R"({"layouts": [{"name": "x", "used_by": "a test"}]})"));
    const std::string deepHandmade = m_Root + "/deep-handmade.json";
    ASSERT_TRUE(WriteFile(deepHandmade, R"({"structs": )" + deep + "}"));
    const std::string deepContract = m_Root + "/deep-contract.json";
    ASSERT_TRUE(WriteFile(deepContract, R"({"layouts": )" + deep + "}"));
    struct Case {
        std::string m_Handmade;
        std::string m_Contract;
        std::string m_Named;
    };
    // The full path is expected here and not just the file's name, because the check below matches
    // the program's message from its start through the path to the word "offset".
    const Case cases[] = {
        {deepHandmade, contract, deepHandmade},
        {ZT_HANDMADE_LAYOUTS, deepContract, deepContract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Named);
        const std::string out = m_Root + "/out.json";
        // The command runs as a process of its own: if the parser ran out of stack, the program
        // would die there and its status would not be 1, and this test would report that instead
        // of going down with it. The inputs are passed as files, as their size is beyond what a
        // command line is made for.
        const CommandResult result = RunCommandCapturingOutput(std::string(ZT_ZCONTENT_BINARY) + " stub-layouts " +
                                                                   c.m_Handmade + " " + c.m_Contract + " " + out,
                                                               "stub-layouts");
        EXPECT_EQ(result.m_Status, 1) << result.m_Output;
        EXPECT_NE(result.m_Output.find("zcontent: " + c.m_Named + ": offset "), std::string::npos)
            << result.m_Output;
        // The limit is part of the message, 256 levels, so a change of the limit has to be made
        // here too. The refusal comes long before the 200000 levels are reached, and the output
        // file must not exist even then.
        EXPECT_NE(result.m_Output.find("nest more than 256 levels deep"), std::string::npos) << result.m_Output;
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
} // namespace zt::content
