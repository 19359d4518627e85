// The stub person models behind the appearance model factory.
#include "world/model/PersonStubModels.h"

#include "world/model/AnimData3D.h"
#include "world/model/ModelManager.h"
#include "world/model/ResourceManager.h"

#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Node.h"
#include "qf/Path.h"

#include <string>

namespace qf::app {

uint32_t PersonStubModels::SkinColour(const Symbol& skin)
{
    uint32_t hash = 2166136261u;
    for (const char* each = skin.c_str(); *each; ++each)
        hash = (hash * 16777619u) ^ uint8_t(*each);
    // Only the low 24 bits vary with the name; an empty name skips the loop and gives 0xFF1C9DC5.
    return hash | 0xFF000000u;
}

std::shared_ptr<PersonStubModels::Record> PersonStubModels::Install(MAZModelFactory& factory, const CString& modelName)
{
    auto record = std::make_shared<Record>();
    const CString name = Path::Join("models", modelName);
    const std::string animData = std::string(Path::Basename(Path::Join("/published/", name)).c_str()) + ".bin";
    factory.SetModelFunctions(
        [name](const MAZDescription&, bool) -> ::m3g::Node* {
            midp::ReferenceCountedPointer<::m3g::Node> stub = ResourceManager::LoadM3GNode(name);
            // A new copy with a count of 0, as the factory hands it out.
            return stub ? ::m3g::m3g_cast<::m3g::Node>(stub->Duplicate()) : nullptr;
        },
        [record](::m3g::Node* node, const MAZDescription& description, bool) {
            record->m_Modified.push_back(description);
            ModelManager::ApplyTintColor(node, SkinColour(description.m_Skin));
        },
        [animData](const MAZDescription&) { return AnimData3D::GetAnimData3D(animData); });
    return record;
}

} // namespace qf::app
