// The placed object's own state: flags, record values, interest points, and
// its removal from the scene's burning list (fire itself is the meals'
// work).
#include "world/live/MapObject.h"

#include "definitions/IObjectType.h"
#include "game/IAppEngine.h"
#include "sound/MusicManager.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "worldview/ui/IconLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <cmath>

namespace qf::app {

MapObject::~MapObject()
{
    // Only a model the object built and holds is its own to unbind: one it
    // draws through an instance is the builder's, and one it was merely
    // shown (SetModel) may be gone already.
    const bool ownModel = m_Model && m_ModelHold.get() == m_Model && (!m_ModelInstance || m_SharesModel);
    if (ownModel)
        m_Model->SetTriggerCallback(nullptr);
    DestroyModels();
    const IAppEngine* engine = IAppEngine::GetCanvas();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (engine) {
        // The definitions may be gone before the object: the type was
        // asked when it was set.
        const bool stereo = m_ObjectType ? m_TypeIsStereo : m_Type == SYMBOL_OBJECT_ABSTRACT_STEREO;
        if (stereo && !engine->IsShuttingDown())
            sound::MusicManager::GetInstance().StopStereo(this, true);
        if (IconLayer* icons = scene ? scene->GetIconLayer() : nullptr)
            icons->RemoveMapObjectEffect(this);
    }
    if (engine && engine->IsShuttingDown())
        return;
    if (m_OnFire && scene)
        scene->RemoveBurningObject(*this);
}

bool MapObject::IsType(const Symbol& type) const
{
    if (m_ObjectType)
        return m_ObjectType->IsType(type);
    return type == m_Type;
}

void MapObject::SetRuntimeFlag(uint32_t bits, bool on)
{
    if (on)
        m_RuntimeFlags |= bits;
    else
        m_RuntimeFlags &= ~bits;
    UpdateTappableObjectFlags();
}

} // namespace qf::app
