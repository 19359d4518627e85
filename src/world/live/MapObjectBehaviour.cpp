// Which behaviour a placed object's type asks for, and the calls other code
// makes on the object that its behaviours answer.
#include "world/live/MapObjectBehaviour.h"

#include "world/live/ConsumableContainerBehaviour.h"
#include "world/live/BasinBehaviour.h"
#include "world/live/ComputerBehaviour.h"
#include "world/live/CotBehaviour.h"
#include "world/live/DancefloorBehaviour.h"
#include "world/live/DoorBehaviour.h"
#include "world/live/EaselBehaviour.h"
#include "world/live/FishTankBehaviour.h"
#include "world/live/LampBehaviour.h"
#include "world/live/LetterboxBehaviour.h"
#include "world/live/MovieCameraBehaviour.h"
#include "world/live/PeePuddleBehaviour.h"
#include "world/live/PetBowlBehaviour.h"
#include "world/live/MapObject.h"
#include "world/live/PlantBehaviour.h"
#include "world/live/PlantMonsterBehaviour.h"
#include "world/live/RabbitHutchBehaviour.h"
#include "world/live/ShowerBehaviour.h"
#include "world/live/StereoBehaviour.h"
#include "world/live/StoveBehaviour.h"
#include "world/live/TrashCanBehaviour.h"
#include "world/live/TownMapBuildingBehaviour.h"
#include "world/live/TvBehaviour.h"

namespace qf::app {

namespace {

// Picks a placed object's behaviour from its type and flags, and passes calls made on the object
// on to that behaviour. KindOf tests the object against the symbols held here, Make builds the
// class for the resulting kind, and ChooseBehaviour stores it in m_Behaviour, which the plant
// lookups read directly. Most of the forwarding methods look up the behaviour class they need and,
// when the lookup gives null, do nothing or hand back a neutral value. ChooseBehaviour therefore
// has to run once the type and flags are known, before calls that rely on a behaviour. A few calls
// go to static functions of a behaviour class and need no stored behaviour.
struct BehaviourKindSymbols {
    Symbol GardenStake { "OBJECT_GARDEN_STAKE" };
    Symbol AbstractGardenStake { "OBJECT_ABSTRACT_GARDEN_STAKE" };
    Symbol PlantMonster { "OBJECT_PLANT_MONSTER" };
    // Leads to Kind::PeePuddle, as Bowl below leads to Kind::PetBowl: symbol names and kind names
    // do not match one to one.
    Symbol EffectPee { "OBJECT_ABSTRACT_EFFECT_PEE" };
    Symbol Basin { "OBJECT_ABSTRACT_BASIN" };
    Symbol Computer { "OBJECT_ABSTRACT_COMPUTER" };
    Symbol Door { "OBJECT_ABSTRACT_DOOR" };
    Symbol Shower { "OBJECT_ABSTRACT_SHOWER" };
    Symbol Trashcan { "OBJECT_ABSTRACT_TRASHCAN" };
    Symbol Tv { "OBJECT_ABSTRACT_TV" };
    Symbol Stereo { "OBJECT_ABSTRACT_STEREO" };
    Symbol Stove { "OBJECT_ABSTRACT_STOVE" };
    Symbol MovieCamera { "OBJECT_MOVIE_CAMERA" };
    Symbol FishTank { "OBJECT_ABSTRACT_FISHTANK" };
    Symbol Letterbox { "OBJECT_LETTERBOX" };
    Symbol RabbitHutch { "OBJECT_ABSTRACT_RABBIT_HUTCH" };
    Symbol ClubDancefloor { "OBJECT_PLACABLE_CLUB_DANCEFLOOR" };
    Symbol Dancefloor { "OBJECT_DANCEFLOOR" };
    Symbol AbstractDancefloor { "OBJECT_ABSTRACT_DANCEFLOOR" };
    Symbol Easel { "OBJECT_EASEL" };
    Symbol Cot { "OBJECT_ABSTRACT_COT" };
    Symbol Bowl { "OBJECT_ABSTRACT_BOWL" };
    Symbol ConsumableContainer { "OBJECT_ABSTRACT_CONSUMABLE_CONTAINER" };
    Symbol Lamp { "OBJECT_ABSTRACT_LAMP" };
    // A second lamp type that shares Kind::Lamp, so LampBehaviour has to serve objects of either
    // type.
    Symbol LampNoLight { "OBJECT_ABSTRACT_LAMP_NOLIGHT" };
};

// The table is a function-local static: its symbols are built on the first call rather than during
// static initialisation, and later calls reuse them, so KindOf makes no symbols from strings each
// time it runs.
const BehaviourKindSymbols& BehaviourKindNames()
{
    static const BehaviourKindSymbols s_Names;
    return s_Names;
}

} // namespace

// The tests run from top to bottom and the first match wins, so their order is part of the result.
// An object that answers to both Basin and Computer becomes a Basin, because that test comes
// first. A new type that also answers to one already listed has to be tested above it to get a
// kind of its own.
MapObjectBehaviour::Kind MapObjectBehaviour::KindOf(const MapObject& object)
{
    const BehaviourKindSymbols& n = BehaviourKindNames();
    // Every garden stake, the abstract one too: its save keeps the plants
    // (an object without a definition answers to its own type alone).
    if (object.IsType(n.AbstractGardenStake) || object.IsType(n.GardenStake))
        return Kind::GardenPlant;
    if (object.IsType(n.PlantMonster))
        return Kind::PlantMonster;
    // The devices in the order the object's state transition asks for them.
    if (object.IsType(n.EffectPee))
        return Kind::PeePuddle;
    if (object.IsType(n.Basin))
        return Kind::Basin;
    if (object.IsType(n.Computer))
        return Kind::Computer;
    if (object.IsType(n.Door))
        return Kind::Door;
    if (object.IsType(n.Shower))
        return Kind::Shower;
    if (object.IsType(n.Trashcan))
        return Kind::TrashCan;
    if (object.IsType(n.Tv))
        return Kind::Tv;
    if (object.IsType(n.Stereo))
        return Kind::Stereo;
    if (object.IsType(n.MovieCamera))
        return Kind::MovieCamera;
    if (object.IsType(n.Stove))
        return Kind::Stove;
    // The smaller kinds.
    if (object.IsType(n.FishTank))
        return Kind::FishTank;
    if (object.IsType(n.Letterbox))
        return Kind::Letterbox;
    if (object.IsType(n.RabbitHutch))
        return Kind::RabbitHutch;
    // Every type the code treats as a dancefloor keeps dancers: people
    // register on the one they dance on, while the frame's tick and the save
    // ask for the club's alone.
    if (object.IsType(n.ClubDancefloor) || object.IsType(n.Dancefloor) || object.IsType(n.AbstractDancefloor))
        return Kind::Dancefloor;
    if (object.IsType(n.Easel))
        return Kind::Easel;
    if (object.IsType(n.Cot))
        return Kind::Cot;
    // Asked before ConsumableContainer, so an object that answers to both types becomes a PetBowl
    // and takes FillBowl, not ConsumableContainerRefresh.
    if (object.IsType(n.Bowl))
        return Kind::PetBowl;
    if (object.IsType(n.ConsumableContainer))
        return Kind::ConsumableContainer;
    if (object.IsType(n.Lamp) || object.IsType(n.LampNoLight))
        return Kind::Lamp;
    // A town-map building by its flag, where no type names the kind.
    if (object.HasObjectFlag(MapObject::MacroMap))
        return Kind::TownMapBuilding;
    // Neither a listed type nor the town-map flag: Make turns this kind into a null pointer, and
    // the object carries no behaviour.
    return Kind::None;
}

// The caller owns the result. The kind built here has to be the one the new object's GetKind
// reports: ChooseBehaviour compares that with KindOf, and a mismatch would make it rebuild the
// behaviour, losing its state, on each call.
std::unique_ptr<MapObjectBehaviour> MapObjectBehaviour::Make(Kind kind, MapObject& object)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a kind added without a case. A new kind needs its symbol, its test in KindOf and its
    // case here.
    switch (kind) {
    case Kind::GardenPlant:
        return std::make_unique<PlantBehaviour>(object);
    case Kind::PlantMonster:
        return std::make_unique<PlantMonsterBehaviour>(object);
    case Kind::Door:
        return std::make_unique<DoorBehaviour>(object);
    case Kind::Shower:
        return std::make_unique<ShowerBehaviour>(object);
    case Kind::TrashCan:
        return std::make_unique<TrashCanBehaviour>(object);
    case Kind::Tv:
        return std::make_unique<TvBehaviour>(object);
    case Kind::Stereo:
        return std::make_unique<StereoBehaviour>(object);
    case Kind::Stove:
        return std::make_unique<StoveBehaviour>(object);
    case Kind::FishTank:
        return std::make_unique<FishTankBehaviour>(object);
    case Kind::Letterbox:
        return std::make_unique<LetterboxBehaviour>(object);
    case Kind::RabbitHutch:
        return std::make_unique<RabbitHutchBehaviour>(object);
    case Kind::Dancefloor:
        return std::make_unique<DancefloorBehaviour>(object);
    case Kind::Easel:
        return std::make_unique<EaselBehaviour>(object);
    case Kind::Cot:
        return std::make_unique<CotBehaviour>(object);
    case Kind::PetBowl:
        return std::make_unique<PetBowlBehaviour>(object);
    case Kind::ConsumableContainer:
        return std::make_unique<ConsumableContainerBehaviour>(object);
    case Kind::TownMapBuilding:
        return std::make_unique<TownMapBuildingBehaviour>(object);
    case Kind::PeePuddle:
        return std::make_unique<PeePuddleBehaviour>(object);
    case Kind::Basin:
        return std::make_unique<BasinBehaviour>(object);
    case Kind::Computer:
        return std::make_unique<ComputerBehaviour>(object);
    case Kind::MovieCamera:
        return std::make_unique<MovieCameraBehaviour>(object);
    case Kind::Lamp:
        return std::make_unique<LampBehaviour>(object);
    case Kind::None:
        break;
    }
    // Reached for None, and for a value that matches no case.
    return nullptr;
}

// ---- The object's behaviour ------------------------------------------------

void MapObject::ChooseBehaviour()
{
    // Reads the object's type and flags as they stand now, so a change to either takes effect at
    // the next call of this method.
    const MapObjectBehaviour::Kind kind = MapObjectBehaviour::KindOf(*this);
    // A missing behaviour counts as None, so an object that has none and needs none compares equal
    // and is left alone.
    const MapObjectBehaviour::Kind current = m_Behaviour ? m_Behaviour->GetKind() : MapObjectBehaviour::Kind::None;
    // An unchanged kind keeps the existing behaviour and whatever state it holds, which makes
    // repeated calls harmless. For a changed kind, the new behaviour is built first and the old
    // one is destroyed by the assignment, so a constructor that looks at the object still finds
    // the old behaviour there. A change to None leaves the pointer null.
    if (kind != current)
        m_Behaviour = MapObjectBehaviour::Make(kind, *this);
}

PlantBehaviour* MapObject::GetPlantBehaviour()
{
    // The kind check is what makes the static_cast valid: no type is checked at run time, so no
    // class but PlantBehaviour, or one derived from it, may report GardenPlant.
    return m_Behaviour && m_Behaviour->GetKind() == MapObjectBehaviour::Kind::GardenPlant
               ? static_cast<PlantBehaviour*>(m_Behaviour.get())
               : nullptr;
}

const PlantBehaviour* MapObject::GetPlantBehaviour() const
{
    // Casting const away lets both overloads share one kind check. The other overload changes
    // nothing, and the result goes back as a pointer to const, so a const object gives no write
    // access to its plants here.
    return const_cast<MapObject*>(this)->GetPlantBehaviour();
}

PlantMonsterBehaviour* MapObject::GetPlantMonsterBehaviour()
{
    // The same rule as for plants: PlantMonster may be reported by no class that is not a
    // PlantMonsterBehaviour.
    return m_Behaviour && m_Behaviour->GetKind() == MapObjectBehaviour::Kind::PlantMonster
               ? static_cast<PlantMonsterBehaviour*>(m_Behaviour.get())
               : nullptr;
}

// ---- Garden plants and plant monsters ---------------------------------------

void MapObject::PlantSeed(const Symbol& seed, IZebObject* planter)
{
    // On an object without plants the seed is dropped and the caller is not told; the other void
    // plant calls below behave alike.
    if (PlantBehaviour* plants = GetPlantBehaviour())
        plants->PlantSeed(seed, planter);
}

void MapObject::SetPlantPersistence(const Symbol& seed, IZebObject* planter)
{
    if (PlantBehaviour* plants = GetPlantBehaviour())
        plants->SetPersistence(seed, planter);
}

void MapObject::SetPlantGrowthComplete()
{
    if (PlantBehaviour* plants = GetPlantBehaviour())
        plants->SetGrowthComplete();
}

void MapObject::ClearActivePlants()
{
    if (PlantBehaviour* plants = GetPlantBehaviour())
        plants->ClearActivePlants();
}

bool MapObject::HasSpawnedPlantMonster() const
{
    const PlantBehaviour* plants = GetPlantBehaviour();
    // False covers two cases, no plants on this object or plants that have spawned no monster.
    return plants != nullptr && plants->HasSpawnedMonster();
}

// Answers for a seed rather than for this object, so it works without a plant behaviour, unlike
// the overload below.
int MapObject::GetPlantMaturityAge(const Symbol& seed) { return PlantBehaviour::GetMaturityAge(seed); }

int MapObject::GetPlantMaturityAge() const
{
    const PlantBehaviour* plants = GetPlantBehaviour();
    // Zero stands for an object without plants, so a caller that compares ages should first know
    // that it has a garden stake.
    return plants != nullptr ? plants->GetMaturityAge() : 0;
}

MapObject::Point3 MapObject::GetPlantPosition(unsigned slot)
{
    const PlantBehaviour* plants = GetPlantBehaviour();
    // Without plants the object's own position stands in, which gives the caller a usable point
    // whatever the slot. With plants the slot number goes on unchecked from here, so its range is
    // for PlantBehaviour to judge.
    return plants != nullptr ? plants->GetPlantPosition(slot) : GetPos();
}

std::string MapObject::GetFruitIconPathForSeed() const
{
    const PlantBehaviour* plants = GetPlantBehaviour();
    return plants != nullptr ? plants->GetFruitIconPath() : std::string();
}

bool MapObject::PlantCanSpawnMonster()
{
    const PlantBehaviour* plants = GetPlantBehaviour();
    return plants != nullptr && plants->CanSpawnMonster();
}

bool MapObject::PlantWillSpawnMonster()
{
    // Held through a non-const pointer, unlike in PlantCanSpawnMonster above, so the two are not
    // interchangeable: do not count on this one being a pure query.
    PlantBehaviour* plants = GetPlantBehaviour();
    return plants != nullptr && plants->WillSpawnMonster();
}

int MapObject::PlantSellHarvest(int slot)
{
    PlantBehaviour* plants = GetPlantBehaviour();
    // The slot goes on as given; an object without plants sells nothing and yields 0.
    return plants != nullptr ? plants->SellHarvest(slot) : 0;
}

// Passes the object itself to a static function, so no behaviour is looked up and the object's
// kind is not checked here.
void MapObject::MonsterSnapToFace(IZebObject* zeb) { PlantMonsterBehaviour::SnapToFace(*this, zeb); }

// ---- Devices ----------------------------------------------------------------

void MapObject::DoorUpdate(int dtMs)
{
    if (DoorBehaviour* door = GetBehaviour<DoorBehaviour>())
        door->Update(dtMs);
}

void MapObject::ShowerUpdate()
{
    if (ShowerBehaviour* shower = GetBehaviour<ShowerBehaviour>())
        shower->Update();
}

// ---- The smaller kinds ------------------------------------------------------

void MapObject::InitFishtank()
{
    if (FishTankBehaviour* tank = GetBehaviour<FishTankBehaviour>())
        tank->Init();
}

const std::vector<midp::ReferenceCountedPointer<Model>>& MapObject::GetExtraModels() const
{
    // The method returns a reference, so an object without a tank needs a list that outlives the
    // call. This empty one is shared by all such objects.
    static const std::vector<midp::ReferenceCountedPointer<Model>> s_None;
    const FishTankBehaviour* tank = GetBehaviour<FishTankBehaviour>();
    return tank != nullptr ? tank->GetFish() : s_None;
}

void MapObject::InitMailbox()
{
    if (LetterboxBehaviour* letterbox = GetBehaviour<LetterboxBehaviour>())
        letterbox->Init();
}

void MapObject::UpdateDailyMail(int ms)
{
    // The reward time is real time; the tick's length plays no part.
    (void)ms;
    if (LetterboxBehaviour* letterbox = GetBehaviour<LetterboxBehaviour>())
        letterbox->UpdateDailyMail();
}

void MapObject::TriggerDailyReward()
{
    if (LetterboxBehaviour* letterbox = GetBehaviour<LetterboxBehaviour>())
        letterbox->TriggerDailyReward();
}

void MapObject::ShowDailyReward()
{
    if (LetterboxBehaviour* letterbox = GetBehaviour<LetterboxBehaviour>())
        letterbox->ShowDailyReward();
}

void MapObject::UpdateRabbit(int dtMs)
{
    // The rabbit follows its clips' ends, not the frame's length.
    (void)dtMs;
    if (RabbitHutchBehaviour* hutch = GetBehaviour<RabbitHutchBehaviour>())
        hutch->Update();
}

void MapObject::ToggleLettuce(bool on)
{
    if (RabbitHutchBehaviour* hutch = GetBehaviour<RabbitHutchBehaviour>())
        hutch->ToggleLettuce(on);
}

// ---- Dancefloor -------------------------------------------------------------

void MapObject::DancefloorAddZeb(const Symbol& id)
{
    // On an object that is no dancefloor the id is not recorded, and DancefloorContainsZeb goes on
    // answering false for it.
    if (DancefloorBehaviour* floor = GetBehaviour<DancefloorBehaviour>())
        floor->AddDancer(id);
}

void MapObject::DancefloorRemoveZeb(const Symbol& id)
{
    (void)id;
}

bool MapObject::DancefloorContainsZeb(const Symbol& id) const
{
    const DancefloorBehaviour* floor = GetBehaviour<DancefloorBehaviour>();
    return floor != nullptr && floor->ContainsDancer(id);
}

void MapObject::UpdateDancefloorGameTick(int ms)
{
    // Time away counts: the step is the real time since the last update,
    // not the game second that called.
    (void)ms;
    if (DancefloorBehaviour* floor = GetBehaviour<DancefloorBehaviour>())
        floor->UpdateGameTick();
}

void MapObject::DancefloorSerialize()
{
    if (DancefloorBehaviour* floor = GetBehaviour<DancefloorBehaviour>())
        floor->Serialize();
}

void MapObject::DancefloorDeserialize()
{
    if (DancefloorBehaviour* floor = GetBehaviour<DancefloorBehaviour>())
        floor->Deserialize();
}

// ---- Easel and cot ------------------------------------------------------------

void MapObject::EaselSwitchCanvas(int state) { EaselBehaviour::SwitchCanvas(*this, state); }

bool MapObject::CotIsBuildingBaby()
{
    const CotBehaviour* cot = GetBehaviour<CotBehaviour>();
    return cot != nullptr && cot->IsBuildingBaby();
}

bool MapObject::GetCotDisabledString(std::wstring& text, bool& offerBuy)
{
    // Cleared before the lookup, so the caller reads a definite false even where there is no cot.
    // The text gets no such reset: without a cot it keeps what the caller had in it, so it should
    // be used after a true result.
    offerBuy = false;
    const CotBehaviour* cot = GetBehaviour<CotBehaviour>();
    return cot != nullptr && cot->GetDisabledString(text, offerBuy);
}

void MapObject::SetupCot()
{
    // A cot's alone: the age effect that ends on a person's posture object
    // sets up no cot there.
    if (CotBehaviour* cot = GetBehaviour<CotBehaviour>())
        cot->Setup();
}

void MapObject::DisplayCotDisabledMessage()
{
    if (CotBehaviour* cot = GetBehaviour<CotBehaviour>())
        cot->DisplayDisabledMessage();
}

void MapObject::AddBabyForLP(int price)
{
    // Without a cot the price goes unused and no baby is added, and the caller gets no sign of it.
    if (CotBehaviour* cot = GetBehaviour<CotBehaviour>())
        cot->AddBabyForLP(price);
}

// ---- Pet bowls and consumable containers ----------------------------------------

bool MapObject::IsBowlFull()
{
    const PetBowlBehaviour* bowl = GetBehaviour<PetBowlBehaviour>();
    // False also for an object that is no bowl, so a false answer alone does not show that there
    // is a bowl to fill.
    return bowl != nullptr && bowl->IsFull();
}

void MapObject::FillBowl()
{
    if (PetBowlBehaviour* bowl = GetBehaviour<PetBowlBehaviour>())
        bowl->Fill();
}

void MapObject::ConsumableContainerRefresh()
{
    if (ConsumableContainerBehaviour* container = GetBehaviour<ConsumableContainerBehaviour>())
        container->Refresh();
}

// ---- Town-map buildings --------------------------------------------------------

void MapObject::InitializeTownMapIcon()
{
    // The lookup succeeds for objects whose kind came from the MacroMap flag. One that has the
    // flag but also a listed type, say a lamp, gets the type's kind, and the town-map calls from
    // here on pass it by.
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->InitializeTownMapIcon();
}

void MapObject::BuildingStateTransition(int state)
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->StateTransition(state);
}

void MapObject::SetModeOnTownmapIcon()
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->SetModeOnTownmapIcon();
}

void MapObject::StartConstruction(const BuildableLot* lot)
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->StartConstruction(lot);
}

void MapObject::StartNPCHouseConstruction(const Symbol& templateId, int templateIndex)
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->StartNPCHouseConstruction(templateId, templateIndex);
}

void MapObject::CompleteConstruction(bool quiet)
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->CompleteConstruction(quiet);
}

void MapObject::ResetBuilding()
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->ResetBuilding();
}

TimeValue MapObject::BuildingTimeTilConstructed() const
{
    const TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    // Anything but a building gets a default-constructed TimeValue, which
    // BuildingSecondsTilConstructed below then converts like a real one.
    return building != nullptr ? building->TimeTilConstructed() : TimeValue();
}

int32_t MapObject::BuildingSecondsTilConstructed() const
{
    // Goes through the method above rather than the behaviour, so both answers share one source
    // and one fallback.
    return BuildingTimeTilConstructed().Get(Denomination::kSeconds);
}

void MapObject::SkipConstructionTime()
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->SkipConstructionTime();
}

bool MapObject::BuildingConstructionFinished() const
{
    const TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    // An object that is no building answers false, so false does not prove that construction is
    // still under way.
    return building != nullptr && building->ConstructionFinished();
}

bool MapObject::HasRevenueToBeCollected() const
{
    const TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    return building != nullptr && building->HasRevenueToBeCollected();
}

bool MapObject::CanCollectRevenue() const
{
    const TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    // A separate question from HasRevenueToBeCollected, put to the behaviour on its own; neither
    // method here consults the other.
    return building != nullptr && building->CanCollectRevenue();
}

void MapObject::CollectRevenue()
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->CollectRevenue();
}

bool MapObject::HandleMacromapContextMenu(ZebObject* person)
{
    TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    // The person is passed on as received. False also covers an object that is no building, where
    // the behaviour's handler is not run.
    return building != nullptr && building->HandleContextMenu(person);
}

void MapObject::AddHouseForLP()
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->AddHouseForLP();
}

const BuildableLot* MapObject::GetBuildableLot() const
{
    const TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    // Null where the object is no building. SetBuildableLot drops its lot on such an object, so
    // setting a lot and reading it back gives null there.
    return building != nullptr ? building->GetBuildableLot() : nullptr;
}

void MapObject::SetBuildableLot(const BuildableLot* lot)
{
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->SetBuildableLot(lot);
}

const std::shared_ptr<TownMapIcon>& MapObject::GetTownMapIcon() const
{
    // An empty pointer with static lifetime, needed because the method returns a reference.
    // Callers have to test the result before using it, since an object that is no building gets
    // this one.
    static const std::shared_ptr<TownMapIcon> s_None;
    const TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    return building != nullptr ? building->GetTownMapIcon() : s_None;
}

void MapObject::SetTownMapIcon(const std::shared_ptr<TownMapIcon>& icon)
{
    // The icon is kept by the behaviour, not by the object, so it cannot be set before
    // ChooseBehaviour has made the object a building, and a change of kind takes the behaviour
    // that received it away.
    if (TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>())
        building->SetTownMapIcon(icon);
}

} // namespace qf::app
