// Person models assembled from the mesh groups of the appearance databases.
#include "world/model/PersonModels.h"

#include "world/model/AnimData3D.h"
#include "world/model/PersonStubModels.h"
#include "world/model/ModelManager.h"
#include "world/model/ResourceManager.h"

#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Node.h"
#include "qf/Path.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <string>

namespace qf::app {

namespace {

// A group extending another that extends it back names no file.
constexpr int kMaxGroupDepth = 8;

// The first element of the root array `key` of any database whose field
// "name" is `name`, in the order the databases were added.
serialization::Object FindNamed(const MAZModelFactory& factory, const char* key, const Symbol& name)
{
    for (const std::shared_ptr<serialization::Database>& database : factory.GetDatabases()) {
        const serialization::Array records = database->GetRoot().GetArray(key);
        for (int index = 0; index < records.Size(); ++index) {
            const serialization::Object record = records.GetObject(index);
            if (record.IsValid() && record.Get<Symbol>("name", Symbol()) == name)
                return record;
        }
    }
    return serialization::Object();
}

// The ".bin" beside a model file below "/published/".
std::string AnimDataFile(const CString& modelFile)
{
    return std::string(Path::Basename(Path::Join("/published/", modelFile)).c_str()) + ".bin";
}

} // namespace

CString PersonModels::GetModelFile(const MAZModelFactory& factory, const Symbol& baseModel)
{
    const serialization::Object base = FindNamed(factory, "basemodels", baseModel);
    Symbol group = base.IsValid() ? base.Get<Symbol>("mesh_group", Symbol()) : Symbol();
    for (int depth = 0; depth < kMaxGroupDepth && int(group) != 0; ++depth) {
        const serialization::Object record = FindNamed(factory, "mesh_groups", group);
        if (!record.IsValid())
            break;
        const serialization::Array meshes = record.GetArray("meshes");
        for (int index = 0; index < meshes.Size(); ++index) {
            const CString path = meshes.GetObject(index).Get<CString>("path", CString());
            if (!path.empty())
                return Path::Join("models", path);
        }
        group = record.Get<Symbol>("base", Symbol());
    }
    return CString();
}

void PersonModels::Install(MAZModelFactory& factory)
{
    const MAZModelFactory* source = &factory;
    factory.SetModelFunctions(
        [source](const MAZDescription& description, bool) -> ::m3g::Node* {
            const CString file = GetModelFile(*source, description.GetBaseModel());
            if (file.empty())
                return nullptr;
            const midp::ReferenceCountedPointer<::m3g::Node> shared = ResourceManager::LoadM3GNode(file);
            // A new copy with a count of 0, as the factory hands it out.
            return shared ? ::m3g::m3g_cast<::m3g::Node>(shared->Duplicate()) : nullptr;
        },
        [](::m3g::Node* node, const MAZDescription& description, bool) {
            ModelManager::ApplyTintColor(node, PersonStubModels::SkinColour(description.m_Skin));
        },
        [source](const MAZDescription& description) {
            const CString file = GetModelFile(*source, description.GetBaseModel());
            return file.empty() ? std::shared_ptr<AnimData3D>() : AnimData3D::GetAnimData3D(AnimDataFile(file));
        });
}

} // namespace qf::app
