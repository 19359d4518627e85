// How a consumable container shows what the player holds.
#include "world/live/ConsumableContainerBehaviour.h"

#include "qf/serialization/Array.h"
#include "savegame/Inventory.h"
#include "savegame/SaveGame.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"

namespace qf::app {

// Walks the "items" list in the type's extra data and switches each listed model part by whether
// the current save's inventory holds that object type. It touches only the model, so it has to run
// again before a change in the inventory shows.
void ConsumableContainerBehaviour::Refresh()
{
    const ObjectType* definition = m_Object.GetTypeDefinition();
    Model* model = m_Object.GetModel();
    if (definition == nullptr || model == nullptr)
        return;
    if (!definition->IsExtraDataUsable())
        return;
    const serialization::Array items = definition->m_Extra.GetArray("items");
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    for (int i = 0; i < items.Size(); ++i) {
        const serialization::Object item = items.GetObject(i);
        if (!item.IsValid())
            continue;
        const Symbol userId = item.Get<Symbol>("userid", Symbol());
        const Symbol type = item.Get<Symbol>("object_type", Symbol());
        if (model->GetLocator(int32_t(int(userId))) == nullptr)
            continue;
        // Without a current save nothing counts as held, so the listed parts are hidden rather
        // than left as they were.
        const bool held = save != nullptr && save->GetInventory().HasObjectType(type);
        model->SetNodeRenderingEnable(int32_t(int(userId)), held);
    }
}

} // namespace qf::app
