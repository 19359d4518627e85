// The kinds of goal, by the program's fixed numbers; goal databases store
// them by name and are translated on load.
#pragma once

#include <cstdint>

namespace qf::app {

enum GoalType : int32_t {
    GoalTypeNone = -1,
    BuyHouseQuality = 0,
    BuyObject = 1,
    BuyObjectStarRating = 2,
    BuildBuilding = 3,
    UseNeighbours = 4,
    DoAction = 5,
    DoActionNeighbours = 6,
    MaxMotive = 7,
    UseObject = 8,
    BetterObject = 9,
    GainSkill = 10,
    GrowSeed = 11,
    Bake = 12,
    GetJob = 13,
    ZebsInPark = 14,
    ZebsInHouse = 15,
    ZebsPlatinumMood = 16,
    TownValue = 17,
    ZebCount = 18,
    ChangeRoom = 19,
    ChangePool = 20,
    Photo = 21,
    PlaceObject = 22,
    Zebcoins = 23,
    MetascoreLevel = 24,
    ZebWithRelationships = 25,
    CareerOrHobbyLevel = 26,
    SellObject = 27,
    SellObjectStarRating = 28,
    CollectSpecificCollectible = 29,
    VisitBuilding = 30,
    ChangeFloor = 31,
    SendHome = 32,
    CompleteCollection = 33,
    AddFloor = 34,
    AddRoomUpstairs = 35,
    RelationshipWithSpecificNPC = 36,
    CompleteMinigame = 37,
    FirstXCollectibles = 38,
    CallOrSendZebElsewhere = 39,
};

} // namespace qf::app
