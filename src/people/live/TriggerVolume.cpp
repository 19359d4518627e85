// The trigger volume's night-time relighting of the people inside its box.
#include "people/live/TriggerVolume.h"

#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "people/live/ZebObject.h"
#include "world/live/IPlacedObjectScene.h"

#include <vector>

namespace qf::app {

TriggerVolume::~TriggerVolume() = default;

void TriggerVolume::Init(const Point3& minimum, const Point3& maximum)
{
    SetCachedWorldBox(minimum, maximum, false);
}

void TriggerVolume::Update(int ms)
{
    (void)ms;
    // The scene answers as a scene of placed objects too.
    const IPlacedObjectScene* scene = dynamic_cast<IPlacedObjectScene*>(m_Scene);
    // Covers a null m_Scene as well, since dynamic_cast of a null pointer gives null, just as it
    // does for a scene of another kind.
    if (!scene || scene->IsDay())
        return;
    Point3 minimum(0.0f, 0.0f, 0.0f);
    Point3 maximum(0.0f, 0.0f, 0.0f);
    GetWorldBoundingBox(minimum, maximum);
    for (IZebObject* active : scene->GetActiveZebObjects()) {
        ZebObject* person = active ? active->ToZebObject() : nullptr;
        if (!person || person->GetRuntimeFlag(ZebObject::kRuntimeFlagRefreshTint))
            continue;
        const Point3& at = person->GetPos();
        // Height is left out: in a box with x 2 to 4 and z 1 to 3, a person at (4, 9, 3) counts as
        // inside.
        const bool inside = minimum.getX() <= at.getX() && at.getX() <= maximum.getX() &&
                            minimum.getZ() <= at.getZ() && at.getZ() <= maximum.getZ();
        if (!inside)
            continue;
        // The flag doubles as a marker: while it stays set, later updates skip this person at the
        // check above instead of refreshing the tint every time.
        person->SetRuntimeFlag(ZebObject::kRuntimeFlagRefreshTint, true);
        person->UpdateTint();
    }
}

} // namespace qf::app
