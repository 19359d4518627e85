// How a fish tank fills itself with fish.
#include "world/live/FishTankBehaviour.h"

#include "microedition/JRandom.h"
#include "microedition/m3g/Group.h"
#include "qf/Platform.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"

#include <string>

namespace qf::app {

// Rebuilds the tank's fish in one pass: old nodes are detached, a stored seed starts the
// generator, the type's comma-separated mesh list is split, and the spawn nodes get one scaled
// model each. Without a model or a type definition it stops once the seed is settled, with no
// fish.
void FishTankBehaviour::Init()
{
    // Clearing the vector only drops this object's references; a node still under its parent would
    // stay beside the new fish.
    for (midp::ReferenceCountedPointer<Model>& fish : m_Fish) {
        if (fish && fish->GetNode() != nullptr && fish->GetNode()->GetParent() != nullptr)
            ModelManager::OrphanNode(fish->GetNode());
    }
    m_Fish.clear();
    int seed = 0;
    if (!m_Object.GetPersistentValue("fishtank_rand_seed", seed, 0)) {
        midp::JRandom clock(static_cast<long long>(Platform::GetTime()));
        seed = clock.NextInt();
        m_Object.SetPersistentValue("fishtank_rand_seed", seed);
    }
    midp::JRandom random(static_cast<long long>(int64_t(seed)));
    Model* model = m_Object.GetModel();
    const ObjectType* definition = m_Object.GetTypeDefinition();
    if (model == nullptr || definition == nullptr)
        return;
    const std::string meshes = definition->GetExtraData<CString>("fish_meshes", CString()).c_str();
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
        const size_t comma = meshes.find(',', start);
        names.push_back(meshes.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Splitting an empty string yields one empty name, which must not count as a mesh.
    if (meshes.empty())
        names.clear();
    // With no names the loop has no nodes, so NextInt is not given a bound of 0.
    for (::m3g::Node* node : names.empty() ? std::vector<::m3g::Node*>() : model->FindSpawnFishNodeList()) {
        const int choice = random.NextInt(int32_t(names.size()));
        // A draw of 0.5 gives 0.8 of full size. Swapping the two draws would change the fish of
        // existing saves.
        const float size = random.NextFloat() * 0.4f + 0.6f;
        midp::ReferenceCountedPointer<Model> fish(new Model());
        fish->AssembleObject(CString(names[size_t(choice)].c_str()), CString(), Symbol(), false, true);
        if (::m3g::Node* root = fish->GetNode())
            root->SetScale(size, size, size);
        ::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node);
        if (group != nullptr && fish->GetNode() != nullptr) {
            group->AddChild(fish->GetNode());
            m_Fish.push_back(fish);
        }
    }
    m_Object.RefreshModelMeshes();
    m_Object.UpdateTint();
    m_Object.UpdateModel();
}

} // namespace qf::app
