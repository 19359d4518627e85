// The flight of a stored object to the inventory button, and the move's
// completion: the inventory counts the object, the lot loses it.
#include "buildmode/live/BuildModeInterpolator.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeLayer.h"
#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "qf/RefCounted.h"
#include "savegame/BuyCategory.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>

namespace qf::app {
namespace {

// The flight eases in up to this share of its time, then goes straight on.
constexpr float kInterpolatorEaseShare = 0.5f;

// The person the object stands for, as the scene removes people.
ZebObject* InterpolatorZeb(const MapObject& object)
{
    IZebObject* zeb = IZebObject::Find(object.GetID());
    return zeb ? zeb->ToZebObject() : nullptr;
}

} // namespace

BuildModeInterpolator::BuildModeInterpolator(BuildMode* buildMode, MapObject* object,
                                             const ScreenRect& inventoryButton)
    : m_BuildMode(buildMode), m_Object(object),
      m_TargetX(int32_t((int64_t(inventoryButton.m_X) + inventoryButton.m_Width / 2))),
      m_TargetY(int32_t((int64_t(inventoryButton.m_Y) + inventoryButton.m_Height / 2)))
{
    if (!m_Object)
        return;
    m_StartPosition = m_Object->GetPos();
    m_Object->SetRuntimeFlag(kRuntimeFlagInterpolating, true);
    m_Object->SetRuntimeFlag(MapObject::kRuntimeFlagHidden, false);
    m_Object->SetInView(true);
    m_Object->SetPos(m_StartPosition);
    // The station's attendant does not fly along: it leaves the lot.
    if (m_Object->IsType(SYMBOL_OBJECT_PEE_CLEANER_STATION)) {
        IZebObject* cleaner = m_Object->GetPeeCleaner();
        ISceneGame* scene = m_BuildMode ? m_BuildMode->GetScene() : nullptr;
        if (cleaner && scene)
            scene->KillZeb(cleaner->ToZebObject());
    }
}

float BuildModeInterpolator::Progress(uint32_t elapsed, uint32_t duration)
{
    const float u = duration == 0 ? 1.0f : std::clamp(float(elapsed) / float(duration), 0.0f, 1.0f);
    if (u > kInterpolatorEaseShare)
        return u;
    return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
}

bool BuildModeInterpolator::Update(int32_t ms)
{
    if (!m_Object)
        return true;
    const uint64_t elapsed = uint64_t(m_Elapsed) + uint64_t(std::max(ms, 0));
    m_Elapsed = uint32_t(std::min<uint64_t>(elapsed, UINT32_MAX));

    // The object's centre arrives under the button.
    Vectormath::Aos::Point3 destination = m_StartPosition;
    if (ZebWorld* world = m_BuildMode ? m_BuildMode->GetWorld() : nullptr)
        destination = world->CoordScreenToWorld(m_TargetX, m_TargetY) +
                      (m_Object->GetPos() - m_Object->GetCentrePosition());
    const float progress = Progress(m_Elapsed, m_Duration);
    m_Object->SetPos(m_StartPosition + (destination - m_StartPosition) * progress);

    if (m_Elapsed < m_Duration)
        return false;
    Cancel();
    return true;
}

void BuildModeInterpolator::Cancel()
{
    if (!m_Object)
        return;
    // The scene's list may hold the last reference to the object.
    const qf::Ref<MapObject> object(m_Object->GetRefCount() > 0 ? m_Object : nullptr);
    MapObject* flying = m_Object;
    m_Object = nullptr;

    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetInventory().AdjustQuantity(flying->GetType(), 1);
    if (ZebWorld* world = m_BuildMode ? m_BuildMode->GetWorld() : nullptr)
        world->RemoveObject(flying->GetRecord());
    if (flying->HasObjectFlag(MapObject::ObjectZeb)) {
        if (ISceneGame* scene = m_BuildMode ? m_BuildMode->GetScene() : nullptr)
            scene->KillZeb(InterpolatorZeb(*flying));
    } else {
        flying->Destroy();
    }
    BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr;
    if (layer && layer->IsInMode(BuildModeData::Inventory))
        layer->m_RefreshPending = true;
}

} // namespace qf::app
