// The appearance model factory's data side: the databases it reads and the
// part and outfit lists it builds from them.
#include "maz/MAZModelFactory.h"

#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"

#include <algorithm>
#include <functional>
#include <string>

namespace qf::app {

const char* const MAZModelFactory::kModificationsName = "maz_modifications";

const char* const MAZModelFactory::kDatabaseNames[] = {
    "maz_mesh_groups", "maz_adult_male", "maz_adult_female", "maz_tween_male", "maz_tween_female",
    "maz_toddler_male", "maz_toddler_female", "maz_infant", "maz_dog", "maz_cat",
    "maz_random_outfits", "maz_female_outfits", "maz_male_outfits", "maz_infant_outfits",
    "maz_toddler_female_outfits", "maz_toddler_male_outfits", "maz_tween_female_outfits",
    "maz_tween_male_outfits", "maz_ghost", "maz_fish", "maz_pool_cleaner", "maz_pee_cleaner",
    "maz_doll", "maz_alien", nullptr,
};

MAZModelFactory::MAZModelFactory() = default;

MAZModelFactory::MAZModelFactory(m3g::ObjectCache* objectCache)
    : m_ObjectCache(objectCache)
{
}
MAZModelFactory::~MAZModelFactory() = default;

void MAZModelFactory::SetModelFunctions(CreateModelFunction create, ModifyModelFunction modify,
                                        AnimDataFunction animData)
{
    m_CreateModel = std::move(create);
    m_ModifyModel = std::move(modify);
    m_GetAnimData = std::move(animData);
}

::m3g::Node* MAZModelFactory::CreateModel(const MAZDescription& description, bool keepCameraAligned) const
{
    if (!m_CreateModel)
        return nullptr;
    return m_CreateModel(description, keepCameraAligned);
}

void MAZModelFactory::ModifyModel(::m3g::Node* node, const MAZDescription& description, bool flag) const
{
    if (m_ModifyModel)
        m_ModifyModel(node, description, flag);
}

std::shared_ptr<AnimData3D> MAZModelFactory::GetAnimData3D(const MAZDescription& description) const
{
    return m_GetAnimData ? m_GetAnimData(description) : nullptr;
}

void MAZModelFactory::OnUpdate()
{
    ++m_UpdateCount;
    if (m_ModelHooks.m_OnUpdate)
        m_ModelHooks.m_OnUpdate();
}

void MAZModelFactory::UncacheTextures(const Symbol& baseModel, const MAZDescription::PartType& type,
                                      const Symbol& part, const Symbol& color) const
{
    if (m_ModelHooks.m_UncachePart)
        m_ModelHooks.m_UncachePart(baseModel, type, part, color);
}

void MAZModelFactory::UncacheTextures(const MAZDescription& oldRecord, const MAZDescription& newRecord) const
{
    if (m_ModelHooks.m_UncacheChange)
        m_ModelHooks.m_UncacheChange(oldRecord, newRecord);
}

void MAZModelFactory::UncacheTextures(const MAZDescription& record) const
{
    if (m_ModelHooks.m_UncacheRecord)
        m_ModelHooks.m_UncacheRecord(record);
}

size_t MAZModelFactory::ItemKeyHash::operator()(const ItemKey& key) const
{
    return std::hash<Symbol>()(key.m_BaseModel) ^ std::hash<Symbol>()(key.m_PartType);
}

void MAZModelFactory::AddDatabase(const CString& path)
{
    auto database = std::make_shared<serialization::Database>(path);
    if (database->IsValid())
        m_Databases.push_back(std::move(database));
}

void MAZModelFactory::AddDatabases()
{
    for (const char* const* name = kDatabaseNames; *name; ++name) {
        const CString path = CString("/published/data/") + *name + ".sb";
        IFileSystem::FileInfo info;
        if (VFS::GetVFS()->GetFileInfo(path, info))
            AddDatabase(path);
    }
}

void MAZModelFactory::ApplyDatabaseUpdate(const CString& path)
{
    // A model being built on the background loader reads these lists.
    const std::unique_lock<std::mutex> modelsLock =
        m_ModelHooks.m_LockModels ? m_ModelHooks.m_LockModels() : std::unique_lock<std::mutex>();
    m_AppliedPaths.push_back(path);
    m_Items.clear();
    m_Outfits.clear();
    for (const std::shared_ptr<serialization::Database>& database : m_Databases)
        LoadDatabase(*database);
}

void MAZModelFactory::LoadDatabase(serialization::Database& database)
{
    const serialization::Object root = database.GetRoot();
    const serialization::Array parts = root.GetArray("parts");
    for (int index = 0; index < parts.Size(); ++index) {
        const serialization::Object part = parts.GetObject(index);
        const serialization::Struct partStruct = part.GetStruct();
        if (!part.IsValid() || !partStruct.IsValid())
            continue;
        MAZItem item;
        item.m_PartRecord = part;
        item.m_Name = part.Get<Symbol>("name", Symbol());
        item.m_UserSelectable = part.Get<bool>("user_selectable", true);
        item.m_RandomPickable = part.Get<bool>("random_pickable", true);
        item.m_UnlockLevel = part.Get<int32_t>("unlock_level", 0);
        item.m_UnlockEvent = part.Get<Symbol>("unlock_event", Symbol());
        const ItemKey key{ part.Get<Symbol>("basemodel", Symbol()), Symbol(partStruct.GetName()) };
        vnstl::vector<MAZItem>& list = m_Items[key];
        const serialization::Array colors = part.GetArray("colors");
        if (colors.Size() == 0) {
            list.push_back(item);
            continue;
        }
        for (int colorIndex = 0; colorIndex < colors.Size(); ++colorIndex) {
            MAZItem colored = item;
            colored.m_ColorRecord = colors.GetObject(colorIndex);
            colored.m_Color = colored.m_ColorRecord.Get<Symbol>("name", Symbol());
            const Symbol colorEvent = colored.m_ColorRecord.Get<Symbol>("unlock_event", Symbol());
            if (int(colorEvent) != 0)
                colored.m_UnlockEvent = colorEvent;
            list.push_back(colored);
        }
    }

    const serialization::Array outfits = root.GetArray("outfits");
    for (int index = 0; index < outfits.Size(); ++index) {
        MAZDescription outfit;
        MAZDescription::Deserialize(outfit, outfits.GetObject(index), index);
        m_Outfits[outfit.GetBaseModel()].push_back(outfit);
    }
}

const vnstl::vector<MAZItem>* MAZModelFactory::GetItems(const Symbol& baseModel,
                                                        const MAZDescription::PartType& type) const
{
    const auto found = m_Items.find(ItemKey{ baseModel, type.GetName() });
    return found == m_Items.end() ? nullptr : &found->second;
}

vnstl::vector<Symbol> MAZModelFactory::GetPartNames(const Symbol& baseModel,
                                                    const MAZDescription::PartType& type) const
{
    vnstl::vector<Symbol> names;
    if (const vnstl::vector<MAZItem>* items = GetItems(baseModel, type)) {
        for (const MAZItem& item : *items) {
            if (std::find(names.begin(), names.end(), item.m_Name) == names.end())
                names.push_back(item.m_Name);
        }
    }
    return names;
}

vnstl::vector<Symbol> MAZModelFactory::GetPartColors(const Symbol& baseModel, const MAZDescription::PartType& type,
                                                     const Symbol& part) const
{
    vnstl::vector<Symbol> colors;
    if (const vnstl::vector<MAZItem>* items = GetItems(baseModel, type)) {
        for (const MAZItem& item : *items) {
            if (item.m_Name == part && int(item.m_Color) != 0 &&
                std::find(colors.begin(), colors.end(), item.m_Color) == colors.end())
                colors.push_back(item.m_Color);
        }
    }
    return colors;
}

const vnstl::vector<MAZDescription>* MAZModelFactory::GetOutfits(const Symbol& baseModel) const
{
    const auto found = m_Outfits.find(baseModel);
    return found == m_Outfits.end() ? nullptr : &found->second;
}

MAZDescription MAZModelFactory::GetOutfit(const Symbol& baseModel, const Symbol& outfitId) const
{
    if (const vnstl::vector<MAZDescription>* outfits = GetOutfits(baseModel)) {
        for (const MAZDescription& outfit : *outfits) {
            if (outfit.m_DescId == outfitId)
                return outfit;
        }
    }
    return MAZDescription();
}

// ---- careers: what a level's unlock event gives to dress in ----

void MAZModelFactory::GetThumbnailsByUnlockEvent(const Symbol& event, vnstl::vector<Thumbnail>& out) const
{
    if (int(event) == 0)
        return;
    for (const std::shared_ptr<serialization::Database>& database : m_Databases) {
        const serialization::Array parts = database->GetRoot().GetArray("parts");
        for (int index = 0; index < parts.Size(); ++index) {
            const serialization::Object part = parts.GetObject(index);
            if (!part.IsValid() || part.Get<Symbol>("unlock_event", Symbol()) != event)
                continue;
            const serialization::Array colors = part.GetArray("colors");
            for (int colorIndex = 0; colorIndex < colors.Size(); ++colorIndex) {
                const serialization::Object color = colors.GetObject(colorIndex);
                out.emplace_back(color.Get<CString>("thumbnail", CString()),
                                 color.Get<Symbol>("description", Symbol()));
            }
        }
    }
    for (const std::shared_ptr<serialization::Database>& database : m_Databases) {
        const serialization::Array outfits = database->GetRoot().GetArray("outfits");
        for (int index = 0; index < outfits.Size(); ++index) {
            MAZDescription outfit;
            MAZDescription::Deserialize(outfit, outfits.GetObject(index), index);
            if (outfit.m_UnlockEvent != event)
                continue;
            const std::string sex = int(outfit.m_Sex) != 0 ? outfit.m_Sex.c_str() : "";
            const std::string path = "images_maz_adult_" + sex + "/maz_" + sex + "_outfits_" +
                                     std::to_string(outfit.m_ListIndex) + ".tif";
            out.emplace_back(CString(path.c_str()), Symbol());
        }
    }
}

} // namespace qf::app
