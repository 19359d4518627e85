// The smaller behaviours of placed objects: the dancefloor's dancers and
// their relationships (also across time away), where to watch a TV or dance
// to a radio, the easel's canvas and the cot.
#include "world/live/MapObject.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionRelationshipEffect.h"
#include "definitions/BuildableLotData.h"
#include "definitions/Phase.h"
#include "game/Time.h"
#include "microedition/JRandom.h"
#include "microedition/m3g/Group.h"
#include "notifications/IMessageBoxes.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/Platform.h"
#include "qf/math/Saturate.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/ConstructionProgressIcon.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

struct BehaviourSymbols {
    Symbol ClubDance { "ACTION_CLUB_DANCE" };
    Symbol PhaseRandomAnim { "PHASE_RANDOMANIM" };
    Symbol Easel { "OBJECT_EASEL" };
    Symbol Cot { "OBJECT_ABSTRACT_COT" };
    Symbol Tv { "OBJECT_ABSTRACT_TV" };
    Symbol InfantTimer { "EVENT_INFANT_TIMER" };
    Symbol FxAge { "FX_AGE" };
    Symbol EmptyCanvas { "USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS" };
    Symbol FillingCanvas { "USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS" };
    Symbol Paintings[6] { Symbol("USERID_LOCATOR_PAINTING_01"), Symbol("USERID_LOCATOR_PAINTING_02"),
                          Symbol("USERID_LOCATOR_PAINTING_03"), Symbol("USERID_LOCATOR_PAINTING_04"),
                          Symbol("USERID_LOCATOR_PAINTING_05"), Symbol("USERID_LOCATOR_PAINTING_06") };
    Symbol ObjectZeb { "ObjectZeb" };
    Symbol SoundSelect { "SOUND_UI_GENERIC_SELECTITEM" };
    Symbol SoundCancel { "SOUND_UI_GENERIC_CANCELITEM" };
    Symbol SoundNotEnoughLP { "SOUND_UI_MISC_NOTENOUGHLPS" };
    Symbol SoundGotoMTX { "SOUND_UI_MAINHUD_GOTOMTX" };
    Symbol BabyOccupied { "STRING_BABY_OCCUPIED" };
    Symbol AlreadyUnderConstruction { "STRING_ALREADY_UNDER_CONSTRUCTION" };
    Symbol BabyMarried { "STRING_BABY_MARRIED" };
    Symbol ZebMax { "STRING_ZEB_MAX" };
    Symbol ZebTownCountMax { "STRING_ZEB_TOWN_COUNT_MAX" };
    Symbol ZebcapRemovePrompt { "STRING_ZEBCAP_REMOVEPROMPT" };
    Symbol AddBabyTitle { "STRING_ADD_BABY_TITLE" };
    Symbol AddZebTitle { "STRING_ADDZEB_TITLE" };
    Symbol AddZebNotEnough { "STRING_ADDZEB_NOTENOUGHPOINTS" };
};

const BehaviourSymbols& BehaviourNames()
{
    static const BehaviourSymbols names;
    return names;
}

// Tile attribute bits that rule a tile out for watching or dancing: blocked
// by an object, occupancy counters, a reserved destination, a pool.
constexpr uint32_t kViewingBlockedBits = 0x1107080u;

// A house holds at most this many people.
constexpr size_t kHouseOccupantLimit = 4;

} // namespace

// ---- Dancefloor ------------------------------------------------------------

void MapObject::DancefloorAddZeb(const Symbol& id)
{
    m_Dancers.push_back(Dancer { id, Time::Get().NowUTC() });
}

void MapObject::DancefloorRemoveZeb(const Symbol& id)
{
    (void)id;
}

bool MapObject::DancefloorContainsZeb(const Symbol& id) const
{
    return std::any_of(m_Dancers.begin(), m_Dancers.end(), [&id](const Dancer& dancer) { return dancer.m_ID == id; });
}

void MapObject::DancefloorSerialize()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return;
    serialization::Array dancers = save->GetRewards().GetDancefloorArrayData();
    dancers.Resize(int(m_Dancers.size()));
    serialization::Database& database = save->GetDatabase();
    for (size_t i = 0; i < m_Dancers.size(); ++i) {
        serialization::Object entry = dancers.GetObject(int(i));
        if (!entry.IsValid()) {
            entry = database.CreateObject();
            dancers.Set(int(i), entry);
        }
        entry.Set("id", m_Dancers[i].m_ID);
        entry.Set<int64_t>("time", m_Dancers[i].m_JoinTime);
    }
}

void MapObject::DancefloorDeserialize()
{
    m_Dancers.clear();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save != nullptr) {
        const serialization::Array dancers = save->GetRewards().GetDancefloorArrayData();
        for (int i = 0; i < dancers.Size(); ++i) {
            const serialization::Object entry = dancers.GetObject(i);
            if (!entry.IsValid())
                continue;
            const Symbol id = entry.Get<Symbol>("id", Symbol());
            const int64_t time = entry.Get<int64_t>("time", 0);
            if (id != Symbol() && time != 0)
                m_Dancers.push_back(Dancer { id, time });
        }
    }
    m_DanceAccumulator = 0;
}

void MapObject::UpdateDancefloorGameTick(int ms)
{
    // Time away counts: the step is the real time since the last update,
    // not the game second that called.
    (void)ms;
    const int64_t now = Time::Get().NowUTC();
    int64_t last = now;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        last = save->GetRewards().GetDancefloorLastUpdateTime(now);
        save->GetRewards().StoreDancefloorLastUpdateTime(now);
    }
    UpdateDancefloorRelationships(SaturateToInt32(now - last), last, now);
    const Symbol& dance = BehaviourNames().ClubDance;
    std::erase_if(m_Dancers, [&dance](const Dancer& dancer) {
        const IZebObject* zeb = IZebObject::Find(dancer.m_ID);
        return zeb == nullptr || !zeb->IsActive() || zeb->GetZebActionID() != dance;
    });
}

void MapObject::UpdateDancefloorRelationships(int elapsed, int64_t last, int64_t now)
{
    const BehaviourSymbols& n = BehaviourNames();
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Action* action = actions != nullptr ? actions->GetAction(n.ClubDance) : nullptr;
    if (action == nullptr)
        return;
    const ActionRelationshipEffect effect = action->GetRelationshipEffect(0);
    if (!effect.IsValid())
        return;
    const int phaseIndex = action->GetPhasePosition(n.PhaseRandomAnim);
    if (phaseIndex < 0)
        return;
    const Phase phase = action->GetPhase(phaseIndex);
    const int64_t interval = phase.GetRelationshipUpdateInterval();
    const int quality = m_TypeDefinition != nullptr ? m_TypeDefinition->m_Quality : 0;
    const int64_t loop = phase.GetLoopTimer(quality).Get(Denomination::kSeconds);
    if (interval < 1 || loop < 1)
        return;

    const int64_t accumulated = int64_t(m_DanceAccumulator) + elapsed;
    if (accumulated < interval) {
        m_DanceAccumulator = int32_t(accumulated);
        return;
    }
    if (accumulated < 2 * interval) {
        m_DanceAccumulator = int32_t(accumulated - interval);
        ApplyDancefloorRelationships(effect, 1);
        return;
    }

    // Catch-up after a long absence: each dance segment in the order the
    // dances end, never more steps than one dance lasts.
    std::vector<Dancer> byEnd = m_Dancers;
    std::stable_sort(byEnd.begin(), byEnd.end(),
                     [](const Dancer& a, const Dancer& b) { return a.m_JoinTime < b.m_JoinTime; });
    int64_t cursor = last;
    for (const Dancer& dancer : byEnd) {
        const int64_t t = std::min(dancer.m_JoinTime + loop, now);
        const int64_t segment = (t - cursor) + m_DanceAccumulator;
        cursor = t;
        if (segment >= interval) {
            ApplyDancefloorRelationships(effect, int(std::clamp<int64_t>(segment / interval, 0, loop)));
            m_DanceAccumulator = int32_t(segment % interval);
        } else {
            m_DanceAccumulator = int32_t(segment);
        }
        if (t == now)
            break;
        const Symbol ended = dancer.m_ID;
        std::erase_if(m_Dancers, [&ended](const Dancer& d) { return d.m_ID == ended; });
    }
}

void MapObject::ApplyDancefloorRelationships(const ActionRelationshipEffect& effect, int count)
{
    for (size_t i = 0; i < m_Dancers.size(); ++i) {
        IZebObject* first = IZebObject::Find(m_Dancers[i].m_ID);
        if (first == nullptr)
            continue;
        for (size_t j = i + 1; j < m_Dancers.size(); ++j) {
            if (IZebObject* second = IZebObject::Find(m_Dancers[j].m_ID))
                first->ApplyRelationshipEffect(effect, second, count);
        }
    }
}

// ---- Viewing and dancing scores -----------------------------------------------

int MapObject::TvViewingScore(MapObject* seat) const
{
    if (seat == nullptr)
        return 0;
    if (!seat->HasObjectFlag(ObjectZeb) && seat->GetFacing() == GetFacing())
        return 0;
    const Tile tv = WorldToTile(m_Position);
    const Tile place = WorldToTile(seat->GetPos());
    if (tv.m_Floor != place.m_Floor)
        return 0;
    const int fx = Facing::GetFacingOffsetWrongX(1, 0, GetFacing());
    const int fz = Facing::GetFacingOffsetWrongZ(1, 0, GetFacing());
    const int dx = place.m_X - tv.m_X;
    const int dz = place.m_Z - tv.m_Z;
    if (fx * dx + fz * dz < 2)
        return 0;
    const int sx = Facing::GetFacingOffsetWrongX(1, 0, seat->GetFacing());
    const int sz = Facing::GetFacingOffsetWrongZ(1, 0, seat->GetFacing());
    const int facingDot = -(sx * fx + sz * fz);
    if (facingDot < 0)
        return 0;
    int score = int(10.0f - std::sqrt(float(dx * dx + dz * dz)) + 0.5f);
    if (facingDot >= 1)
        score += 1000;
    return std::max(score, 0);
}

namespace {

// The floor-tile score of a TV (watching) or a radio (dancing) at `tile`.
int FloorTileScore(const MapObject& object, const Tile& tile, const ZebObject* person, bool tv)
{
    const Tile own = WorldToTile(object.GetPos());
    if (tile.m_Floor != own.m_Floor)
        return 0;
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    ZebWorld* world = scene != nullptr ? scene->GetZebWorld() : object.GetZebWorld();
    if (world == nullptr || (world->GetAttribute(tile) & kViewingBlockedBits) != 0)
        return 0;
    const int dx = tile.m_X - own.m_X;
    const int dz = tile.m_Z - own.m_Z;
    const int fx = Facing::GetFacingOffsetWrongX(1, 0, object.GetFacing());
    const int fz = Facing::GetFacingOffsetWrongZ(1, 0, object.GetFacing());
    const int dot = fx * dx + fz * dz;
    if (tv) {
        if (dot < 0)
            return 0;
        if (scene != nullptr && scene->IsZebAt(TileToWorld(tile), person))
            return 0;
    }
    float distance = std::sqrt(float(dx * dx + dz * dz));
    if (distance < 1.5f)
        distance += 2.25f;
    int multiplier = 1;
    if (tv) {
        const float angle = std::acos(std::clamp(float(dot) / distance, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        if (angle >= 90.0f)
            return 0;
        multiplier = angle < 45.0f ? 2 : 1;
    }
    return std::max(multiplier * int(10.0f - distance + 0.5f), 0);
}

} // namespace

int MapObject::TvViewingScore(const Tile& tile, ZebObject* zeb) const
{
    return FloorTileScore(*this, tile, zeb, true);
}

int MapObject::RadioDancingScore(const Tile& tile, ZebObject* zeb) const
{
    return FloorTileScore(*this, tile, zeb, false);
}

// ---- Easel -------------------------------------------------------------------

void MapObject::EaselSwitchCanvas(int state)
{
    const BehaviourSymbols& n = BehaviourNames();
    Symbol root;
    if (state == 0) {
        root = n.EmptyCanvas;
        SetPersistentValue("appreciated", false);
    } else if (state == 1) {
        root = n.FillingCanvas;
    } else if (state >= 2 && state <= 7) {
        root = n.Paintings[state - 2];
    }
    if (root != Symbol() && m_Model != nullptr)
        m_Model->SwitchRoot(root);
    SetPersistentValue("current_canvas", state);
}

// ---- Cot -------------------------------------------------------------------------

bool MapObject::CotIsBuildingBaby()
{
    const BehaviourSymbols& n = BehaviourNames();
    if (!IsType(n.Cot))
        return false;
    return GetPersistentValue("infant_ready_for_maz", false) || HasPersistentTimerData(n.InfantTimer);
}

bool MapObject::GetCotDisabledString(std::wstring& text, bool& offerBuy)
{
    const BehaviourSymbols& n = BehaviourNames();
    offerBuy = false;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return false;
    const int code = int(save->GetAddNewZebRequirement(m_ID));
    Symbol reason;
    if (!CotIsBuildingBaby()) {
        IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        const Symbol house = scene != nullptr ? scene->GetLocation() : Symbol();
        if (!m_Occupants.empty())
            reason = n.BabyOccupied;
        else if (code == SaveGame::kAddZebBabyUnderConstruction)
            reason = n.AlreadyUnderConstruction;
        else if (!save->HasMarriedCouple(house))
            reason = n.BabyMarried;
        else if (save->GetOccupantsOfHouse(house).size() >= kHouseOccupantLimit)
            reason = n.ZebMax;
        else if (code == SaveGame::kAddZebNoHomeLeft)
            reason = n.ZebTownCountMax;
        else if (code >= 1 && code <= 127) {
            reason = n.ZebcapRemovePrompt;
            offerBuy = true;
        }
    }
    if (reason == Symbol())
        return false;
    String localised = StringHelper::GetInstance().GetLocalizedString(reason);
    if (code <= 127)
        localised = qf::Format(localised, code);
    text.assign(localised.c_str(), localised.size());
    return true;
}

void MapObject::SetupCot()
{
    const BehaviourSymbols& n = BehaviourNames();
    IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer();
    if (icons == nullptr)
        return;
    if (!m_Occupants.empty() || HasFX(n.FxAge)) {
        icons->RemoveMapObjectEffect(this);
        return;
    }
    const std::shared_ptr<ConstructionProgressIcon> icon = icons->AddInfantIcon(this);
    if (icon == nullptr)
        return;
    std::wstring text;
    bool offerBuy = false;
    const bool disabled = GetCotDisabledString(text, offerBuy);
    icon->SetDisabled(disabled);
    if (disabled) {
        // The icon goes with the object: the handler holds a reference.
        const qf::Ref<MapObject> self(GetRefCount() > 0 ? this : nullptr);
        MapObject* raw = this;
        icon->SetTapHandler([self, raw] { raw->DisplayCotDisabledMessage(); }, n.SoundSelect);
    }
}

void MapObject::DisplayCotDisabledMessage()
{
    const BehaviourSymbols& n = BehaviourNames();
    std::wstring text;
    bool offerBuy = false;
    if (!GetCotDisabledString(text, offerBuy))
        return;
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (!offerBuy) {
        if (boxes != nullptr)
            boxes->ShowMessageText(n.AddBabyTitle, String(text.c_str()), n.SoundSelect);
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const int price = (lots != nullptr ? lots->GetAddBabyPriceLP() : 0)
        + (save != nullptr ? save->GetBuildings().GetLifestylePointsRequiredToAddZeb() : 0);
    const qf::Ref<MapObject> self(GetRefCount() > 0 ? this : nullptr);
    MapObject* raw = this;
    if (boxes != nullptr)
        boxes->ShowOKBuy(n.AddBabyTitle, String(text.c_str()), price,
                         [self, raw, price](const UIButton*, uint32_t) { raw->AddBabyForLP(price); },
                         n.SoundCancel, n.SoundSelect);
}

void MapObject::AddBabyForLP(int price)
{
    const BehaviourSymbols& n = BehaviourNames();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return;
    if (save->GetLifestylePoints() < price) {
        sound::GameSoundManager::GetInstance().PlaySound2D(n.SoundNotEnoughLP);
        const qf::Ref<MapObject> self(GetRefCount() > 0 ? this : nullptr);
        MapObject* raw = this;
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
            boxes->ShowBuyFail(CString("Add Baby For LP"), n.AddZebTitle, n.AddZebNotEnough,
                               [self, raw] { raw->SetupCot(); }, n.SoundGotoMTX, n.SoundCancel);
        return;
    }
    save->AdjustLifestylePoints(-price, L"CreateChildZeb");
    StartPersistentTimer(n.InfantTimer, TimeValue(Tweaks::BABY_BUILDING_TIME, Denomination::kSeconds), true);
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    save->GetBuildings().SetBabyConstructionHouse(scene != nullptr ? scene->GetLocation() : Symbol());
}

} // namespace qf::app
