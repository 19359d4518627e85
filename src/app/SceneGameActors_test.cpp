// Tests of the scene's service and minigame actors: reuse of dead actors'
// records, cleaners, the pool-cleaner repairs, fish, dolls, ghosts and the
// ghost hunt's pick, on the people test lot over a real save.
#include "app/SceneGamePeopleTestLot.h"

#include "game/Random.h"
#include "house/live/Pool.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// A world whose closest walkable spot to a person the test sets.
class ActorsTestWorld final : public ZebWorld {
public:
    // Answers with the scripted spot whoever the person is. With no spot set it returns false and
    // leaves the output untouched, which is how a test makes the search fail.
    bool FindClosestWalkableLocation(IZebObject* zeb, LotPoint& out) const override
    {
        (void)zeb;
        if (!m_Closest)
            return false;
        out = *m_Closest;
        return true;
    }
    std::optional<LotPoint> m_Closest;
};

// Puts the actor types and a scripted world under the people test lot. The base fixture still
// supplies the scene, the save and the house record, so a test can compare the actors in the lot
// with the records that remain in the save.
class SceneGameActorsTest : public SceneGamePeopleTest {
public:
    // Fish, dolls and ghosts each get an abstract type between the autonomous actor and the
    // concrete ones. There are two concrete fish so that a dead trout's record can be asked to
    // come back as a pike.
    void AddLotTypes(ObjectsDatabaseBuilder& types, SceneTestObjectTypes& lot) override
    {
        const int32_t zeb = lot.ZebFlag();
        const int32_t object = lot.ObjectFlag();
        lot.Add("OBJECT_PEE_CLEANER", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", zeb);
        lot.Add("OBJECT_POOL_CLEANER", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", zeb);
        lot.Add("OBJECT_ABSTRACT_AUTONOMOUS_FISH", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", zeb);
        lot.Add("OBJECT_TEST_FISH_TROUT", "OBJECT_ABSTRACT_AUTONOMOUS_FISH", zeb);
        lot.Add("OBJECT_TEST_FISH_PIKE", "OBJECT_ABSTRACT_AUTONOMOUS_FISH", zeb);
        lot.Add("OBJECT_ABSTRACT_DOLL", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", zeb);
        lot.Add("OBJECT_TEST_DOLL", "OBJECT_ABSTRACT_DOLL", zeb);
        lot.Add("OBJECT_ABSTRACT_GHOST", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", zeb);
        lot.Add("OBJECT_TEST_GHOST", "OBJECT_ABSTRACT_GHOST", zeb);
        lot.Add("OBJECT_TEST_TOILET", nullptr, object);
        lot.Add("OBJECT_PEE_CLEANER_STATION", nullptr, object);
        lot.Add("OBJECT_TEST_SOFA", nullptr, object);
        // The stove and stairs parents carry no flag, while the types derived from them carry the
        // object flag. The ghost hunt test relies on the derived ones to show that an object can
        // be turned down for its kind.
        lot.Add("OBJECT_ABSTRACT_STOVE", nullptr, 0);
        lot.Add("OBJECT_TEST_STOVE", "OBJECT_ABSTRACT_STOVE", object);
        lot.Add("OBJECT_ABSTRACT_STAIRS", nullptr, 0);
        lot.Add("OBJECT_TEST_STAIRS", "OBJECT_ABSTRACT_STAIRS", object);
        lot.Add("OBJECT_TEST_GHOST_COT", "OBJECT_ABSTRACT_COT", object);
        // The mirror is built by hand because it needs a haunted value in its extra data. That
        // value lets it qualify for the ghost hunt without standing in a room.
        serialization::Object mirror = types.AddType("OBJECT_TEST_MIRROR");
        mirror.Set<int32_t>("flags", object);
        mirror.GetOrCreateObject("extra").Set<int32_t>("haunted_value", 2);
    }

    void SetUp() override
    {
        SceneGamePeopleTest::SetUp();
        // The lot's own world again, with the ghost's spot scripted.
        // The house over the same record, built for this world.
        m_ActorsWorld = std::make_shared<ActorsTestWorld>();
        // The house takes a raw pointer to the world, so the world is made first and the fixture
        // holds it for the whole test. The house is then registered as a town house before the
        // world is prepared for it.
        m_House = std::make_shared<House>(m_HouseRecord, m_ActorsWorld.get());
        m_ActorsWorld->AddTownHouse({ Symbol(kHome), Symbol(), nullptr, m_House });
        m_ActorsWorld->PrepareWorldHouse(Symbol(kHome));
        ASSERT_TRUE(m_ActorsWorld->SetAttributeLayer(0, 32, 32));
        // The fixture's world pointer changes together with the scene's. Tests that block tiles
        // through m_World would otherwise alter a world the scene no longer searches.
        m_World = m_ActorsWorld;
        m_Scene->SetZebWorld(m_World);
    }

    // Dead people's records count too, since a killed actor's record stays in the save. An
    // unchanged count after adding an actor therefore means that a record was reused or that
    // nothing was made.
    size_t RecordCount() const { return m_Save->GetZebRecords().size(); }
    std::shared_ptr<ZebRecord> Record(const Symbol& id) const { return m_Save->GetZebRecord(id); }
    // The actions the scene queued on the person, as "ACTION:target:arg6".
    static std::vector<std::string> Queue(const ZebObject* zeb)
    {
        // A call without a first argument leaves the middle part empty, as in
        // "ACTION_PEE_CLEANER_RUN::-1". A person that does not record yields a marker text instead
        // of an empty list, so a check for an empty queue cannot pass by mistake.
        std::vector<std::string> out;
        const auto* recording = dynamic_cast<const RecordingZebObject*>(zeb);
        if (!recording)
            return { "(not a recording person)" };
        for (const RecordingZebObject::QueuedCall& call : recording->GetQueuedCalls())
            out.push_back(std::string(call.m_Action.c_str()) + ":" +
                          (call.m_Arg1 ? call.m_Arg1->GetID().c_str() : "") + ":" + std::to_string(call.m_Arg6));
        return out;
    }
    // The actor killed and its removal done, so that it is out of the lot.
    void KillAndRemove(ZebObject* zeb)
    {
        // Killing marks the record dead at once but leaves the object in the lot until the removal
        // pass. Both steps are needed before the record can be taken over by a new actor.
        m_Scene->KillZeb(zeb);
        m_Scene->RemoveFlaggedZebs();
    }

    // The house's one-time repair not yet run, for the next case.
    void ClearPoolCleanerFix()
    {
        // Writes the flag straight into the record's own data. Without this a later case would
        // find the repair already done by the one before it, and no cleaner would be killed.
        serialization::Object(m_HouseRecord->GetRecordObject())
            .GetOrCreateObject("extra")
            .Set<bool>("pool_cleaner_fix_applied", false);
    }

    std::shared_ptr<ActorsTestWorld> m_ActorsWorld;
};

TEST_F(SceneGameActorsTest, EmptyTypeMakesNoActor)
{
    // An empty type has to be turned down before a record is created, so the count is checked as
    // well as the null results.
    const size_t before = RecordCount();
    EXPECT_EQ(m_Scene->AddHobbyMinigameZeb(Symbol(), Symbol(OBJECT_ABSTRACT_DOLL), "DOLL_{0}"), nullptr);
    EXPECT_EQ(m_Scene->AddDoll(m_Scene->Zeb("ANN"), Symbol()), nullptr);
    EXPECT_EQ(RecordCount(), before);
}

TEST_F(SceneGameActorsTest, DeadFishRecordIsReusedAcrossFishTypes)
{
    LotZeb* ann = Enter("ANN", Tile(4, 4, 0));
    // A facing other than 0 shows that the fish copies the fisher's facing and does not merely
    // keep a default.
    ann->SetFacing(3);
    ZebObject* trout = m_Scene->AddDummyFish(ann, Symbol("OBJECT_TEST_FISH_TROUT"));
    ASSERT_NE(trout, nullptr);
    const Symbol id = trout->GetID();
    // Placed at the fisher, facing as the fisher does, playing the fish.
    ASSERT_TRUE(IsActive(id.c_str()));
    EXPECT_EQ(trout->GetTilePosition(), Tile(4, 4, 0));
    EXPECT_EQ(trout->GetFacing(), 3);
    EXPECT_EQ(Queue(trout), (std::vector<std::string> { "ACTION_BEAFISH:ANN:-1" }));
    EXPECT_EQ(Record(id)->GetHome(), Symbol(kHome));
    KillAndRemove(trout);
    ASSERT_TRUE(Record(id)->IsDead());

    const size_t before = RecordCount();
    // The type asked for differs from the dead fish's. The same id with an unchanged record count
    // proves the reuse, and the record must then carry the new type, no longer be dead and lead
    // the scene to the new object.
    ZebObject* pike = m_Scene->AddDummyFish(ann, Symbol("OBJECT_TEST_FISH_PIKE"));
    ASSERT_NE(pike, nullptr);
    EXPECT_EQ(pike->GetID(), id);
    EXPECT_EQ(RecordCount(), before);
    const std::shared_ptr<ZebRecord> record = Record(id);
    EXPECT_FALSE(record->IsDead());
    EXPECT_EQ(record->GetObjectType(), Symbol("OBJECT_TEST_FISH_PIKE"));
    EXPECT_TRUE(pike->IsType(Symbol("OBJECT_TEST_FISH_PIKE")));
    // Spawned afresh rather than restored.
    EXPECT_FALSE(record->IsPersistentStateValid());
    EXPECT_EQ(m_Scene->GetZeb(id), pike);
}

TEST_F(SceneGameActorsTest, DeadActorStillInTheLotKeepsItsRecord)
{
    LotZeb* ann = Enter("ANN", Tile(4, 4, 0));
    ZebObject* first = m_Scene->AddDummyFish(ann, Symbol("OBJECT_TEST_FISH_TROUT"));
    ASSERT_NE(first, nullptr);
    const Symbol firstId = first->GetID();
    m_Scene->KillZeb(first); // its removal waits for the end of the pass
    const size_t before = RecordCount();
    // The first fish is dead but its object is still in the lot, so its record is not free. A
    // second fish of the very same type must get a new id and exactly one more record, while the
    // first id still leads to the first object.
    ZebObject* second = m_Scene->AddDummyFish(ann, Symbol("OBJECT_TEST_FISH_TROUT"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetID(), firstId);
    EXPECT_EQ(RecordCount(), before + 1);
    EXPECT_TRUE(Record(firstId)->IsDead());
    EXPECT_EQ(m_Scene->GetZeb(firstId), first);
    m_Scene->RemoveFlaggedZebs();
    EXPECT_FALSE(IsActive(firstId.c_str()));
}

// A dead actor flagged for removal outside the lot is reused at once: its
// old object leaves the pending removal, which would otherwise reach it
// after the Zeb map released it.
TEST_F(SceneGameActorsTest, ReusedRecordLeavesNoPendingChangeForItsOldObject)
{
    ZebObject* doll = m_Scene->AddDoll(nullptr, Symbol("OBJECT_TEST_DOLL"));
    ASSERT_NE(doll, nullptr);
    KillAndRemove(doll);
    const Symbol id = doll->GetID();
    // The scene still knows the doll's object by its id after the removal, so it can be killed and
    // flagged a second time. That leaves it waiting in both the removal list and the background
    // addition list although it is not in the lot.
    ZebObject* old = m_Scene->GetZeb(id);
    m_Scene->KillZeb(old);
    m_Scene->FlagZebForBackgroundAddition(old);
    ASSERT_EQ(m_Scene->GetZebRegistry().GetRemovalList().size(), 1u);

    ZebObject* again = m_Scene->AddDoll(nullptr, Symbol("OBJECT_TEST_DOLL"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetID(), id);
    EXPECT_TRUE(m_Scene->GetZebRegistry().GetRemovalList().empty());
    EXPECT_TRUE(m_Scene->GetZebRegistry().GetBackgroundAdditionList().empty());
    // Both passes run after the reuse to show that nothing stale is acted on: the id must still
    // lead to the new doll afterwards.
    m_Scene->RemoveFlaggedZebs();
    m_Scene->AddFlaggedZebsInBackground();
    EXPECT_EQ(m_Scene->GetZeb(id), again);
}

TEST_F(SceneGameActorsTest, PeeCleanerComesOncePerObject)
{
    LotObject* toilet = Place("OBJECT_TEST_TOILET", "TOILET", Tile(2, 2, 0));
    // The toilet needs a house record because the cleaner's id is kept as a persistent value. The
    // record is also what lets a second object for the same toilet find that id below.
    toilet->SetRecord(m_HouseRecord->AddObject(Symbol("OBJECT_TEST_TOILET"), Tile(2, 2, 0), 0));
    const size_t before = RecordCount();
    m_Scene->AddPeeCleaner(toilet, TileToWorld(Tile(3, 2, 0)), 2);
    ASSERT_EQ(RecordCount(), before + 1);
    const Symbol id(toilet->GetPersistentValue("pee_cleaner_id", "").c_str());
    ZebObject* cleaner = m_Scene->FindActiveZeb(id);
    ASSERT_NE(cleaner, nullptr);
    EXPECT_TRUE(cleaner->IsType(Symbol(OBJECT_PEE_CLEANER)));
    EXPECT_EQ(cleaner->GetTilePosition(), Tile(3, 2, 0));
    EXPECT_EQ(cleaner->GetFacing(), 2);
    EXPECT_EQ(Queue(cleaner), (std::vector<std::string> { "ACTION_PEE_CLEANER_RUN::-1" }));
    EXPECT_TRUE(m_Engine->IsSavePending());

    // Neither this call nor the one on the reloaded object may add a person. This one finds the id
    // through the same object, the later one through the shared record.
    m_Scene->AddPeeCleaner(toilet, TileToWorld(Tile(3, 2, 0)), 2);
    // The same record read by the object of a later visit.
    LotObject* reloaded = Place("OBJECT_TEST_TOILET", "TOILET_AGAIN", Tile(2, 2, 0));
    reloaded->SetRecord(m_HouseRecord->GetObjectAt(Tile(2, 2, 0)));
    m_Scene->AddPeeCleaner(reloaded, TileToWorld(Tile(3, 2, 0)), 2);
    EXPECT_EQ(RecordCount(), before + 1);
}

// The station's set-up brings its cleaner through the placed objects' view
// of the scene; destroying the station takes the cleaner out of the lot.
TEST_F(SceneGameActorsTest, PeeCleanerStationBringsItsCleanerAndTakesItAlong)
{
    const Symbol type("OBJECT_PEE_CLEANER_STATION");
    const size_t before = RecordCount();
    MapObject* station = m_Scene->CreateObjectOnWorldTile(type, Tile(2, 2, 0), 2, Symbol("STATION"),
                                                          m_HouseRecord->AddObject(type, Tile(2, 2, 0), 0), true);
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(RecordCount(), before + 1);
    const Symbol id(station->GetPersistentValue("pee_cleaner_id", "").c_str());
    ZebObject* cleaner = m_Scene->FindActiveZeb(id);
    ASSERT_NE(cleaner, nullptr);
    EXPECT_EQ(cleaner->GetTilePosition(), Tile(2, 2, 0));
    EXPECT_EQ(cleaner->GetFacing(), 2);
    // An ordinary update and removal pass come first, so that the cleaner's later disappearance
    // can be put down to the destroy flag and not to updating alone.
    station->Update(16);
    m_Scene->RemoveFlaggedZebs();
    EXPECT_EQ(m_Scene->FindActiveZeb(id), cleaner) << "the cleaner stays while its station does";

    // The flag is followed by an update of the station and then by the scene's removal pass. The
    // checks for the cleaner and the station come only after all three.
    station->FlagForDestroy();
    station->Update(16);
    m_Scene->RemoveFlaggedZebs();
    EXPECT_EQ(m_Scene->FindActiveZeb(id), nullptr);
    EXPECT_EQ(m_Scene->FindFirstObjectOfType(type), nullptr);
}

TEST_F(SceneGameActorsTest, PoolCleanerRepairKeepsFifteenInPoolsOnce)
{
    struct Case {
        const char* m_Name;
        int m_InPools;
        int m_Outside;
        // Every cleaner outside a pool is killed, plus those in pools beyond fifteen. Sixteen in
        // pools and one outside give 1 + 1 = 2, while two in pools and three outside give 0 + 3 =
        // 3.
        int m_Killed;
    };
    const Case cases[] = {
        { "twenty in pools", 20, 0, 5 },
        { "fifteen in pools", 15, 0, 0 },
        { "outside pools whatever their number", 2, 3, 3 },
        { "sixteen in pools and one outside", 16, 1, 2 },
    };
    AddPool(Footprint(0, 0, 0, 5, 5));
    for (const Case& c : cases) {
        SetUpForCase();
        ClearPoolCleanerFix();
        std::vector<ZebObject*> cleaners;
        // Fills the five by five pool row by row: the twentieth cleaner, i = 19, lands on tile (4,
        // 3), still inside. The outside ones stand at x = 10, clear of the pool.
        for (int i = 0; i < c.m_InPools; ++i)
            cleaners.push_back(m_Scene->AddPoolCleaner(TileToWorld(Tile(i % 5, i / 5, 0)), 0));
        for (int i = 0; i < c.m_Outside; ++i)
            cleaners.push_back(m_Scene->AddPoolCleaner(TileToWorld(Tile(10, i, 0)), 0));
        ASSERT_EQ(cleaners.size(), size_t(c.m_InPools + c.m_Outside)) << c.m_Name;
        for (ZebObject* cleaner : cleaners) {
            ASSERT_NE(cleaner, nullptr) << c.m_Name;
            EXPECT_EQ(Queue(cleaner), (std::vector<std::string> { "ACTION_POOL_CLEANER_RUN::-1" })) << c.m_Name;
        }

        m_Scene->DeleteExcessivePoolCleaners();
        int killed = 0;
        for (size_t i = 0; i < cleaners.size(); ++i) {
            const bool dead = cleaners[i]->GetZebRecord()->IsDead();
            killed += dead ? 1 : 0;
            // Cleaners in pools are kept in the order they were added, so i = 14 lives and i = 15
            // dies. Those outside are covered by the total alone.
            if (i < size_t(c.m_InPools)) {
                // The first fifteen found in pools stay.
                EXPECT_EQ(dead, i >= size_t(SceneGame::kMaxPoolCleanersKept)) << c.m_Name << " " << i;
            }
        }
        EXPECT_EQ(killed, c.m_Killed) << c.m_Name;
        // The flag is set and a save requested even when nobody had to be killed, as in the case
        // with exactly fifteen.
        EXPECT_TRUE(m_HouseRecord->GetPoolCleanerFixApplied()) << c.m_Name;
        EXPECT_TRUE(m_Engine->IsSavePending()) << c.m_Name;

        // Never again for this house.
        m_Scene->RemoveFlaggedZebs();
        // This cleaner stands outside the pool, so a first run would kill it. It survives because
        // the house is already marked as repaired.
        ZebObject* stray = m_Scene->AddPoolCleaner(TileToWorld(Tile(12, 12, 0)), 0);
        m_Scene->DeleteExcessivePoolCleaners();
        EXPECT_FALSE(stray->GetZebRecord()->IsDead()) << c.m_Name;
    }
}

TEST_F(SceneGameActorsTest, StrandedPoolCleanersMoveToFreeSpotsInPools)
{
    struct Case {
        const char* m_Name;
        uint32_t m_Seed;
        bool m_BobOnFirstPool;
        int m_Stranded;
        // The smaller of the stranded cleaners and the free spots. Three cleaners for two spots
        // move two; with Bob on one spot, two cleaners move one.
        int m_Moved;
    };
    const Case cases[] = {
        { "one each", 7, false, 2, 2 },
        { "more cleaners than free spots", 11, false, 3, 2 },
        { "a person on a pool's spot", 3, true, 2, 1 },
        { "another start", 12345, false, 1, 1 },
    };
    // Each pool has one walkable tile, which the world offers.
    const Tile spots[] = { Tile(0, 10, 0), Tile(6, 10, 0) };
    AddPool(Footprint(0, 0, 10, 2, 2));
    AddPool(Footprint(0, 6, 10, 2, 2));
    for (const Case& c : cases) {
        SetUpForCase();
        for (const Tile& spot : spots) {
            // Blocks three of the four tiles of each two by two pool. For the pool at (6, 10)
            // these are (7, 10), (6, 11) and (7, 11), which leaves (6, 10) as its only spot.
            for (const Tile& blocked : { Tile(1, 0, 0), Tile(0, 1, 0), Tile(1, 1, 0) }) {
                const Tile tile(spot.m_X + blocked.m_X, spot.m_Z + blocked.m_Z, 0);
                ASSERT_TRUE(m_World->SetAttribute(tile, ZebWorld::kAttributeBlocked));
            }
        }
        // The seed varies where the random choice starts. The checks below therefore ask only that
        // the spots are valid and distinct, not which cleaner got which.
        Random::Seed(c.m_Seed);
        if (c.m_BobOnFirstPool)
            Enter("BOB", spots[0]);
        // This cleaner is already in a pool, on a blocked tile, so it neither uses up the pool's
        // free spot nor may be moved.
        ZebObject* swimming = m_Scene->AddPoolCleaner(TileToWorld(Tile(1, 11, 0)), 0);
        std::vector<ZebObject*> stranded;
        for (int i = 0; i < c.m_Stranded; ++i)
            stranded.push_back(m_Scene->AddPoolCleaner(TileToWorld(Tile(12, i, 0)), 0));

        m_Scene->TeleportPoolCleanersToPools();
        EXPECT_EQ(swimming->GetTilePosition(), Tile(1, 11, 0)) << c.m_Name;
        int moved = 0;
        std::vector<Tile> taken;
        for (int i = 0; i < c.m_Stranded; ++i) {
            const Tile at = stranded[size_t(i)]->GetTilePosition();
            // A cleaner still on its starting tile found no spot and is left out of the count.
            if (at == Tile(12, i, 0))
                continue;
            ++moved;
            EXPECT_TRUE(at == spots[0] || at == spots[1]) << c.m_Name;
            EXPECT_FALSE(c.m_BobOnFirstPool && at == spots[0]) << c.m_Name;
            for (const Tile& other : taken)
                EXPECT_NE(at, other) << c.m_Name;
            taken.push_back(at);
        }
        EXPECT_EQ(moved, c.m_Moved) << c.m_Name;
        EXPECT_TRUE(m_Engine->IsSavePending()) << c.m_Name;
    }
}

TEST_F(SceneGameActorsTest, DollStandsThreeTilesInFrontOfItsOwner)
{
    struct Case {
        int m_Facing;
        Tile m_Expected;
    };
    // The owner stands on tile (5, 5); facing 1 looks along +z.
    const Case cases[] = {
        { 1, Tile(5, 8, 0) },
        { 0, Tile(8, 5, 0) },
        { 2, Tile(2, 5, 0) },
        { 3, Tile(5, 2, 0) },
    };
    LotZeb* ann = Enter("ANN", Tile(5, 5, 0));
    for (const Case& c : cases) {
        ann->SetFacing(c.m_Facing);
        ZebObject* doll = m_Scene->AddDoll(ann, Symbol("OBJECT_TEST_DOLL"));
        ASSERT_NE(doll, nullptr);
        // World positions are compared instead of tiles, so a doll that is off the tile's centre
        // fails too.
        const LotPoint expected = TileToWorld(c.m_Expected);
        EXPECT_EQ(doll->GetPos().getX(), expected.getX()) << c.m_Facing;
        EXPECT_EQ(doll->GetPos().getZ(), expected.getZ()) << c.m_Facing;
        EXPECT_EQ(doll->GetFacing(), c.m_Facing);
        EXPECT_TRUE(Queue(doll).empty());
        EXPECT_EQ(Record(doll->GetID())->GetObjectType(), Symbol("OBJECT_TEST_DOLL"));
        KillAndRemove(doll);
    }
}

TEST_F(SceneGameActorsTest, NoPersonAndNoPlayerMakesNoFishOrGhostAndADollAtTheOrigin)
{
    m_Save->SetPlayerZeb(Symbol());
    ASSERT_EQ(m_Scene->GetPlayerZebObject(), nullptr);
    // A spot is on offer, so the missing ghost is due to the missing hunter and not to a failed
    // search.
    m_ActorsWorld->m_Closest = LotPoint(48.0f, 0.0f, 48.0f);
    const size_t before = RecordCount();
    EXPECT_EQ(m_Scene->AddDummyFish(nullptr, Symbol("OBJECT_TEST_FISH_TROUT")), nullptr);
    EXPECT_EQ(m_Scene->AddGhost(nullptr, Symbol("OBJECT_TEST_GHOST")), nullptr);
    EXPECT_EQ(RecordCount(), before);

    ZebObject* doll = m_Scene->AddDoll(nullptr, Symbol("OBJECT_TEST_DOLL"));
    ASSERT_NE(doll, nullptr);
    EXPECT_TRUE(IsActive(doll->GetID().c_str()));
    EXPECT_EQ(doll->GetPos().getX(), 0.0f);
    EXPECT_EQ(doll->GetPos().getY(), 0.0f);
    EXPECT_EQ(doll->GetPos().getZ(), 0.0f);
    EXPECT_EQ(doll->GetFacing(), 0);
}

TEST_F(SceneGameActorsTest, NullPersonMeansThePlayersPerson)
{
    LotZeb* ann = Enter("ANN", Tile(6, 6, 0));
    // Facing 1 looks along +z, so the doll of the player's person on (6, 6) is expected three
    // tiles on, at (6, 9).
    ann->SetFacing(1);
    ZebObject* fish = m_Scene->AddDummyFish(nullptr, Symbol("OBJECT_TEST_FISH_TROUT"));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->GetTilePosition(), Tile(6, 6, 0));
    EXPECT_EQ(Queue(fish), (std::vector<std::string> { "ACTION_BEAFISH:ANN:-1" }));
    ZebObject* doll = m_Scene->AddDoll(nullptr, Symbol("OBJECT_TEST_DOLL"));
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->GetTilePosition(), Tile(6, 9, 0));
}

TEST_F(SceneGameActorsTest, GhostFacesItsHunterFromTheClosestSpot)
{
    struct Case {
        const char* m_Name;
        LotPoint m_Spot;
        // Taken from the offset from ghost to hunter. From x = 176 it is 208 - 176 = 32, giving 0;
        // from (240, 240) both parts are -32, giving 6; from x = 208.9 the -0.9 counts as 0 and
        // only z decides, giving 1.
        int m_Facing;
    };
    // The hunter stands at (208, 0, 208), the centre of tile (6, 6).
    const Case cases[] = {
        { "west of the hunter", LotPoint(176.0f, 0.0f, 208.0f), 0 },
        { "east of the hunter", LotPoint(240.0f, 0.0f, 208.0f), 2 },
        { "south of the hunter", LotPoint(208.0f, 0.0f, 176.0f), 1 },
        { "north-east", LotPoint(240.0f, 0.0f, 240.0f), 6 },
        // Less than a unit apart counts as no offset along that axis.
        { "a fraction off in x", LotPoint(208.9f, 0.0f, 144.0f), 1 },
    };
    LotZeb* hunter = Enter("ANN", Tile(6, 6, 0));
    for (const Case& c : cases) {
        m_ActorsWorld->m_Closest = c.m_Spot;
        ZebObject* ghost = m_Scene->AddGhost(hunter, Symbol("OBJECT_TEST_GHOST"));
        ASSERT_NE(ghost, nullptr) << c.m_Name;
        EXPECT_TRUE(IsActive(ghost->GetID().c_str())) << c.m_Name;
        EXPECT_EQ(ghost->GetPos().getX(), c.m_Spot.getX()) << c.m_Name;
        EXPECT_EQ(ghost->GetPos().getZ(), c.m_Spot.getZ()) << c.m_Name;
        EXPECT_EQ(ghost->GetFacing(), c.m_Facing) << c.m_Name;
        KillAndRemove(ghost);
    }

    // With no spot to be found the ghost is still created and returned, but it does not enter the
    // lot.
    m_ActorsWorld->m_Closest.reset();
    ZebObject* unplaced = m_Scene->AddGhost(hunter, Symbol("OBJECT_TEST_GHOST"));
    ASSERT_NE(unplaced, nullptr);
    EXPECT_FALSE(IsActive(unplaced->GetID().c_str()));
}

TEST(Facing, GetFacingFromOffsetClampsEachPart)
{
    // Only the sign of each part matters: (5, -3) becomes (1, -1) and gives 7, and (-40, 0)
    // becomes (-1, 0) and gives 2. No offset at all gives 0, the same as +x.
    struct Case {
        int m_Dx;
        int m_Dz;
        int m_Facing;
    };
    const Case cases[] = { { 5, -3, 7 }, { 0, 0, 0 }, { -40, 0, 2 }, { 0, 9, 1 }, { 0, -1, 3 }, { 2, 2, 4 },
                           { -1, 3, 5 }, { -7, -7, 6 } };
    for (const Case& c : cases)
        EXPECT_EQ(Facing::GetFacingFromOffset(c.m_Dx, c.m_Dz), c.m_Facing) << c.m_Dx << "," << c.m_Dz;
}

TEST_F(SceneGameActorsTest, GhostHuntPicksOnlyQualifyingObjectsWithEqualChance)
{
    AddRoom(Footprint(0, 0, 0, 8, 8));
    const std::shared_ptr<Room> room = m_House->GetRooms().back();
    // Every object stands on the same tile inside the room's footprint, so membership comes only
    // from the room pointer set here. The defaults make an object that qualifies in a room, and
    // each rejected one below then changes what should rule it out.
    auto place = [this, &room](const char* type, const char* id, bool inRoom, bool walkablePoint = true) {
        LotObject* object = Place(type, id, Tile(1, 1, 0));
        object->SetObjectFlags(MapObject::BuildSelectable | MapObject::Object);
        object->AddInterestPoint({ object->GetPos(), 0, walkablePoint });
        if (inRoom)
            object->m_Room = room;
        return object;
    };
    // Three that qualify: two in the room, a haunted one outside any room.
    place("OBJECT_TEST_TOILET", "TOILET", true);
    place("OBJECT_TEST_SOFA", "SOFA", true);
    place("OBJECT_TEST_MIRROR", "MIRROR", false);
    // And every way not to.
    place("OBJECT_TEST_GHOST_COT", "COT", true);
    place("OBJECT_TEST_STOVE", "STOVE", true);
    place("OBJECT_TEST_STAIRS", "STAIRS", true);
    place("OBJECT_TEST_SOFA", "OUTSIDE", false);
    place("OBJECT_TEST_SOFA", "BUSY", true)->m_CanOccupy = false;
    place("OBJECT_TEST_SOFA", "PERSON_LIKE", true)
        ->SetObjectFlags(MapObject::BuildSelectable | MapObject::ObjectZeb | MapObject::Object);
    place("OBJECT_TEST_SOFA", "NOT_SELECTABLE", true)->SetObjectFlags(MapObject::Object);
    // Placed without the helper, which would have given it an interest point.
    LotObject* noPoints = Place("OBJECT_TEST_SOFA", "NO_POINTS", Tile(1, 1, 0));
    noPoints->SetObjectFlags(MapObject::BuildSelectable);
    noPoints->m_Room = room;
    place("OBJECT_TEST_SOFA", "BLOCKED_POINT", true, false);
    LotObject* untyped = place("OBJECT_TEST_SOFA", "UNTYPED", true);
    untyped->SetObjectType(nullptr);
    LotZeb* hunter = Enter("BOB", Tile(2, 2, 0));
    LotZeb* player = Enter("ANN", Tile(3, 3, 0));
    // The player's person gets the selectable flag and a walkable point as the candidates have,
    // and still must never be picked.
    player->SetObjectFlags(MapObject::BuildSelectable);
    player->AddInterestPoint({ player->GetPos(), 0, true });

    Random::Seed(2024);
    std::map<std::string, int> counts;
    constexpr int kDraws = 6000;
    for (int i = 0; i < kDraws; ++i) {
        MapObject* chosen = m_Scene->FindRandomObjectForGhostHunt(hunter);
        ASSERT_NE(chosen, nullptr);
        ++counts[chosen->GetID().c_str()];
    }
    // A wrongly accepted object would appear as a fourth id. The size is checked before the loop
    // below, whose lookups would add an entry for an id that was never drawn.
    EXPECT_EQ(counts.size(), 3u);
    for (const char* id : { "TOILET", "SOFA", "MIRROR" }) {
        // Each of the three should come up about 6000 / 3 = 2000 times, and the bounds allow 1801
        // to 2199. The fixed seed makes the draws repeatable, so the result does not vary between
        // runs.
        EXPECT_GT(counts[id], kDraws / 3 * 9 / 10) << id;
        EXPECT_LT(counts[id], kDraws / 3 * 11 / 10) << id;
    }
}

TEST_F(SceneGameActorsTest, GhostHuntWithoutCandidatesFindsNothing)
{
    // Only the hunter is added here, and a person is no candidate, so the search must return null.
    LotZeb* hunter = Enter("BOB", Tile(2, 2, 0));
    EXPECT_EQ(m_Scene->FindRandomObjectForGhostHunt(hunter), nullptr);
}

} // namespace
} // namespace qf::app::test
