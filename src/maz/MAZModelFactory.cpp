// The appearance model factory's data side: the databases it reads and the
// part and outfit lists it builds from them.
#include "maz/MAZModelFactory.h"

#include "game/Random.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"

#include "store/CurrencyValue.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace qf::app {

// Not listed in kDatabaseNames, so AddDatabases does not load it as a source of parts and outfits.
const char* const MAZModelFactory::kModificationsName = "maz_modifications";

// The null at the end is what stops the loop in AddDatabases, so it must stay last. The order
// matters too: databases are searched in the order they were added, and FindPart returns the first
// match.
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

// Any of the three may be empty. The methods that use them test for that first, so until this is
// called CreateModel and GetAnimData3D give null and ModifyModel does nothing.
void MAZModelFactory::SetModelFunctions(CreateModelFunction create, ModifyModelFunction modify,
                                        AnimDataFunction animData)
{
    m_CreateModel = std::move(create);
    m_ModifyModel = std::move(modify);
    m_GetAnimData = std::move(animData);
}

::m3g::Node* MAZModelFactory::CreateModel(const MAZDescription& description, bool keepCameraAligned) const
{
    // Null is a normal result here, so callers have to be ready for it.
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
    // The count goes up whether or not a hook is set, and before the hook runs.
    ++m_UpdateCount;
    if (m_ModelHooks.m_OnUpdate)
        m_ModelHooks.m_OnUpdate();
}

// The three overloads cover one part in one colour, a change from one description to another, and
// a whole description. Each passes its arguments to its own hook and does nothing when that hook
// is unset.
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
    // XOR is symmetric, so swapping the two symbols gives the same hash and a pair of equal
    // symbols gives 0. Such collisions cost only lookup time, because the key comparison still
    // decides the match.
    return std::hash<Symbol>()(key.m_BaseModel) ^ std::hash<Symbol>()(key.m_PartType);
}

// Only a database that opened as valid is kept, which is why the loops over m_Databases do not
// check again. Record searches such as FindPart see the new database at once, but m_Items and
// m_Outfits do not change until ApplyDatabaseUpdate rebuilds them. Adding the same path twice
// would list its contents twice.
void MAZModelFactory::AddDatabase(const CString& path)
{
    auto database = std::make_shared<serialization::Database>(path);
    if (database->IsValid())
        m_Databases.push_back(std::move(database));
}

// Turns each name into a path, for example "maz_dog" into "/published/data/maz_dog.sb", and skips
// those the file system does not have. Nothing checks for databases already added, so a second
// call would add them again.
void MAZModelFactory::AddDatabases()
{
    for (const char* const* name = kDatabaseNames; *name; ++name) {
        const CString path = CString("/published/data/") + *name + ".sb";
        IFileSystem::FileInfo info;
        if (VFS::GetVFS()->GetFileInfo(path, info))
            AddDatabase(path);
    }
}

// Rebuilds both lists from every loaded database and then lays the modifications at path over
// them. Pointers handed out earlier by GetItems, FindItem and the pointer form of GetOutfits are
// dangling afterwards, because the lists they point into are cleared.
void MAZModelFactory::ApplyDatabaseUpdate(const CString& path)
{
    // A model being built on the background loader reads these lists.
    const std::unique_lock<std::mutex> modelsLock =
        m_ModelHooks.m_LockModels ? m_ModelHooks.m_LockModels() : std::unique_lock<std::mutex>();
    // The lock is already held here and stays held until the function returns, so the background
    // loader does not meet half-filled lists. With no lock hook the unique_lock is empty and owns
    // nothing.
    m_AppliedPaths.push_back(path);
    m_Items.clear();
    m_Outfits.clear();
    for (const std::shared_ptr<serialization::Database>& database : m_Databases)
        LoadDatabase(*database);
    // This has to come last: it edits items already in the lists, and clearing or loading after it
    // would lose the new prices.
    ApplyModifications(path);
}

void MAZModelFactory::LoadDatabase(serialization::Database& database)
{
    AddMAZItems(database);
    AddOutfits(database);
}

namespace {

// The part's own fields of an item; the colour's are laid over them after.
MAZItem MakePartItem(const serialization::Object& part)
{
    MAZItem item;
    item.m_PartRecord = part;
    item.m_Name = part.Get<Symbol>("name", Symbol());
    // A record that leaves these fields out is selectable, randomly pickable, unlocked from level
    // 0, tied to no event and free.
    item.m_UserSelectable = part.Get<bool>("user_selectable", true);
    item.m_RandomPickable = part.Get<bool>("random_pickable", true);
    item.m_UnlockLevel = part.Get<int32_t>("unlock_level", 0);
    item.m_UnlockEvent = part.Get<Symbol>("unlock_event", Symbol());
    item.m_ZebcoinPrice = part.Get<int32_t>("buy_price_zebcoins", 0);
    item.m_LifestylePointPrice = part.Get<int32_t>("buy_price_lsp", 0);
    item.m_Thumbnail = part.Get<CString>("thumbnail", CString());
    return item;
}

} // namespace

// Makes one item per colour of each part, so a part with three colours becomes three items with
// the same name and part record. Items are filed under the base model and the name of the record's
// struct, which serves as the part type.
void MAZModelFactory::AddMAZItems(serialization::Database& database)
{
    const serialization::Array parts = database.GetRoot().GetArray("parts");
    for (int index = 0; index < parts.Size(); ++index) {
        const serialization::Object part = parts.GetObject(index);
        const serialization::Struct partStruct = part.GetStruct();
        if (!part.IsValid() || !partStruct.IsValid())
            continue;
        vnstl::vector<MAZItem>& list =
            *GetItemList(part.Get<Symbol>("basemodel", Symbol()), Symbol(partStruct.GetName()), true);
        const MAZItem item = MakePartItem(part);
        const serialization::Array colors = part.GetArray("colors");
        // A part without colours still needs one entry, or it could not be found or priced. Its
        // m_ColorRecord and m_Color keep the defaults of MAZItem.
        if (colors.Size() == 0) {
            list.push_back(item);
            continue;
        }
        for (int colorIndex = 0; colorIndex < colors.Size(); ++colorIndex) {
            MAZItem colored = item;
            colored.m_ColorRecord = colors.GetObject(colorIndex);
            colored.m_Color = colored.m_ColorRecord.Get<Symbol>("name", Symbol());
            // Unlike the prices below, the thumbnail is replaced even when the colour has none, so
            // the part's own thumbnail does not show through.
            colored.m_Thumbnail = colored.m_ColorRecord.Get<CString>("thumbnail", CString());
            const int32_t zebcoins = colored.m_ColorRecord.Get<int32_t>("buy_price_zebcoins", 0);
            // Only a positive colour price replaces the part's. With a part price of 50, a colour
            // price of 80 gives 80, while 0 or a missing field leaves 50, so a colour cannot be
            // made free this way.
            if (zebcoins > 0)
                colored.m_ZebcoinPrice = zebcoins;
            const int32_t lifestylePoints = colored.m_ColorRecord.Get<int32_t>("buy_price_lsp", 0);
            if (lifestylePoints > 0)
                colored.m_LifestylePointPrice = lifestylePoints;
            const Symbol colorEvent = colored.m_ColorRecord.Get<Symbol>("unlock_event", Symbol());
            // A symbol that converts to 0 means no event, in which case the colour keeps the event
            // of its part.
            if (int(colorEvent) != 0)
                colored.m_UnlockEvent = colorEvent;
            list.push_back(colored);
        }
    }
}

void MAZModelFactory::AddOutfits(serialization::Database& database)
{
    const serialization::Array outfits = database.GetRoot().GetArray("outfits");
    for (int index = 0; index < outfits.Size(); ++index) {
        MAZDescription outfit;
        // The index is the position within this database's array, taken before the shuffle below,
        // and it starts again at 0 for each database.
        MAZDescription::Deserialize(outfit, outfits.GetObject(index), index);
        GetOutfitList(outfit.GetBaseModel(), true)->push_back(outfit);
    }
    // Every list, not only those this database touched, as the game has
    // always shuffled them: screens that need data order sort by list index.
    for (auto& [baseModel, list] : m_Outfits) {
        // Each entry from the second on is swapped with one at a random index, so a list of four
        // gets three swaps and a list of none or one is left alone.
        for (size_t position = 1; position < list.size(); ++position) {
            const size_t other = size_t(Random::GetInt(0, int(position) + 1));
            std::swap(list[position], list[other]);
        }
    }
}

// The modifications database is local to this call and is not added to m_Databases. Its prices
// therefore reach only the items in m_Items, and methods that read the records directly do not see
// it. If the file is not valid, the lists stay as loaded.
void MAZModelFactory::ApplyModifications(const CString& path)
{
    serialization::Database modifications(path);
    if (!modifications.IsValid())
        return;
    const serialization::Array records = modifications.GetRoot().GetArray("modifications");
    for (int index = 0; index < records.Size(); ++index) {
        const serialization::Object record = records.GetObject(index);
        // Passing false keeps a record for an unknown base model or part type from creating an
        // empty list.
        vnstl::vector<MAZItem>* items = GetItemList(record.Get<Symbol>("base_model", Symbol()),
                                                    record.Get<Symbol>("part", Symbol()), false);
        if (!items)
            continue;
        const Symbol name = record.Get<Symbol>("name", Symbol());
        const Symbol color = record.Get<Symbol>("color", Symbol());
        const int32_t zebcoins = record.Get<int32_t>("buy_price_zebcoins", 0);
        const int32_t lifestylePoints = record.Get<int32_t>("buy_price_lsp", 0);
        for (MAZItem& item : *items) {
            // A record without a colour applies to every colour of the named part, and one with a
            // colour only to that colour.
            if (item.m_Name != name || (int(color) != 0 && item.m_Color != color))
                continue;
            // Both prices are overwritten, and a missing field counts as 0. An item at 50 zebcoins
            // and 3 lifestyle points, met by a record that gives only 20 zebcoins, ends at 20 and
            // 0. If several records match an item, the last one wins.
            item.m_ZebcoinPrice = zebcoins;
            item.m_LifestylePointPrice = lifestylePoints;
        }
    }
}

// With create set the result is never null, since operator[] adds an empty list for a new key.
// Without it, an unknown key gives null and the map is unchanged.
vnstl::vector<MAZItem>* MAZModelFactory::GetItemList(const Symbol& baseModel, const Symbol& partTypeName, bool create)
{
    const ItemKey key{ baseModel, partTypeName };
    if (create)
        return &m_Items[key];
    const auto found = m_Items.find(key);
    return found == m_Items.end() ? nullptr : &found->second;
}

// The type's name has to equal the struct name under which AddMAZItems filed the part, or nothing
// is found. The pointer leads into m_Items and lasts only until the next ApplyDatabaseUpdate.
const vnstl::vector<MAZItem>* MAZModelFactory::GetItems(const Symbol& baseModel,
                                                        const MAZDescription::PartType& type) const
{
    const auto found = m_Items.find(ItemKey{ baseModel, type.GetName() });
    return found == m_Items.end() ? nullptr : &found->second;
}

// Both name and colour must match exactly. An empty colour is not a wildcard here, unlike in
// ApplyModifications. The result points into m_Items, so it should not be kept across an update.
const MAZItem* MAZModelFactory::FindItem(const Symbol& baseModel, const MAZDescription::PartType& type,
                                         const Symbol& part, const Symbol& color) const
{
    if (const vnstl::vector<MAZItem>* items = GetItems(baseModel, type)) {
        for (const MAZItem& item : *items) {
            if (item.m_Name == part && item.m_Color == color)
                return &item;
        }
    }
    return nullptr;
}

vnstl::vector<Symbol> MAZModelFactory::GetPartNames(const Symbol& baseModel,
                                                    const MAZDescription::PartType& type) const
{
    vnstl::vector<Symbol> names;
    if (const vnstl::vector<MAZItem>* items = GetItems(baseModel, type)) {
        for (const MAZItem& item : *items) {
            // The list holds one item per colour, so a name can repeat. Only its first appearance
            // is kept, which leaves the names in load order.
            if (std::find(names.begin(), names.end(), item.m_Name) == names.end())
                names.push_back(item.m_Name);
        }
    }
    return names;
}

vnstl::vector<Symbol> MAZModelFactory::GetPartColors(const Symbol& baseModel, const MAZDescription::PartType& type,
                                                     const Symbol& part) const
{
    return GetPartColorAttribute(baseModel, type, part, "name");
}

// Reads the field from the part's colour records in the database, not from m_Items. Values are
// distinct, so the result can be shorter than the list of colours and its positions need not line
// up with them. Colours that lack the field together add one empty symbol.
vnstl::vector<Symbol> MAZModelFactory::GetPartColorAttribute(const Symbol& baseModel,
                                                             const MAZDescription::PartType& type,
                                                             const Symbol& part, const char* field) const
{
    vnstl::vector<Symbol> values;
    const serialization::Array colors = FindPart(baseModel, type, part).GetArray("colors");
    for (int index = 0; index < colors.Size(); ++index) {
        const Symbol value = colors.GetObject(index).Get<Symbol>(field, Symbol());
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
    }
    return values;
}

// Searches the raw records in the order the databases were added and returns the first match, or a
// default Object when there is none. It walks the parts one by one, so it costs more than a lookup
// in m_Items.
serialization::Object MAZModelFactory::FindPart(const Symbol& baseModel, const MAZDescription::PartType& type,
                                                const Symbol& part) const
{
    for (const std::shared_ptr<serialization::Database>& database : m_Databases) {
        // The struct is looked up afresh in each database because records are compared with that
        // database's own struct. A database that does not know the type is skipped without reading
        // its parts.
        const serialization::Struct partStruct = database->GetStruct(type.m_Name);
        if (!partStruct.IsValid())
            continue;
        const serialization::Array parts = database->GetRoot().GetArray("parts");
        for (int index = 0; index < parts.Size(); ++index) {
            const serialization::Object record = parts.GetObject(index);
            if (record.GetStruct() == partStruct && record.Get<Symbol>("basemodel", Symbol()) == baseModel &&
                record.Get<Symbol>("name", Symbol()) == part)
                return record;
        }
    }
    return serialization::Object();
}

// Returns the first colour of that name, or a default Object if the part has none.
serialization::Object MAZModelFactory::FindPartColor(const serialization::Object& part, const Symbol& color)
{
    const serialization::Array colors = part.GetArray("colors");
    for (int index = 0; index < colors.Size(); ++index) {
        const serialization::Object record = colors.GetObject(index);
        if (record.Get<Symbol>("name", Symbol()) == color)
            return record;
    }
    return serialization::Object();
}

// The caller names the field to read. A part without that field gives an empty string.
CString MAZModelFactory::GetPartTypeTexture(const Symbol& baseModel, const MAZDescription::PartType& type,
                                            const Symbol& part, const char* field) const
{
    return FindPart(baseModel, type, part).Get<CString>(field, CString());
}

// Prices come from m_Items, so they include the colour's own price and any modifications. An
// unknown part or colour comes back as free, and callers that must tell the two apart should use
// FindItem.
CurrencyValue MAZModelFactory::GetPartBuyCost(const Symbol& baseModel, const MAZDescription::PartType& type,
                                              const Symbol& part, const Symbol& color) const
{
    CurrencyValue cost = CurrencyValue::Free;
    if (const MAZItem* item = FindItem(baseModel, type, part, color)) {
        // Neither the loading nor the modifications reject a negative price, so it is raised to 0
        // here.
        cost.m_Zebcoins = std::max(item->m_ZebcoinPrice, 0);
        cost.m_LifestylePoints = std::max(item->m_LifestylePointPrice, 0);
    }
    return cost;
}

// Adds the two currencies one for one into a single number, capped at the largest 32-bit value:
// 2,000,000,000 of each would make 4,000,000,000 and returns 2,147,483,647.
int MAZModelFactory::GetPartBuyCostValue(const Symbol& baseModel, const MAZDescription::PartType& type,
                                         const Symbol& part, const Symbol& color) const
{
    const CurrencyValue cost = GetPartBuyCost(baseModel, type, part, color);
    // Each price is a 32-bit value of at least 0, so the sum is held in 64 bits.
    return int(std::min<int64_t>(int64_t(cost.m_Zebcoins) + cost.m_LifestylePoints, INT32_MAX));
}

// Appends to out without clearing it or removing repeats, so an event shared by two parts appears
// twice. Part events come straight from the records, where each part counts once however many
// colours it has. Outfit events come from m_Outfits, which is empty until ApplyDatabaseUpdate has
// run.
void MAZModelFactory::GetAllUnlockEvents(vnstl::vector<Symbol>& out) const
{
    for (const std::shared_ptr<serialization::Database>& database : m_Databases) {
        const serialization::Array parts = database->GetRoot().GetArray("parts");
        for (int index = 0; index < parts.Size(); ++index) {
            const serialization::Object part = parts.GetObject(index);
            if (!part.IsValid())
                continue;
            const Symbol event = part.Get<Symbol>("unlock_event", Symbol());
            if (int(event) != 0)
                out.push_back(event);
        }
    }
    for (const auto& [baseModel, outfits] : m_Outfits) {
        for (const MAZDescription& outfit : outfits) {
            if (int(outfit.m_UnlockEvent) != 0)
                out.push_back(outfit.m_UnlockEvent);
        }
    }
}

vnstl::vector<MAZDescription>* MAZModelFactory::GetOutfitList(const Symbol& baseModel, bool create)
{
    if (create)
        return &m_Outfits[baseModel];
    const auto found = m_Outfits.find(baseModel);
    return found == m_Outfits.end() ? nullptr : &found->second;
}

// The list is in shuffled order, and the pointer lasts only until the next ApplyDatabaseUpdate.
const vnstl::vector<MAZDescription>* MAZModelFactory::GetOutfits(const Symbol& baseModel) const
{
    const auto found = m_Outfits.find(baseModel);
    return found == m_Outfits.end() ? nullptr : &found->second;
}

// Appends copies of the outfits that pass every test below; what out already holds is kept. A base
// model without outfits adds nothing.
void MAZModelFactory::GetOutfits(const Symbol& baseModel, vnstl::vector<MAZDescription>& out, const Symbol& shopId,
                                 MAZDescription::Type kind, const MAZItemHelpers::TriggerQuery& isTriggered) const
{
    const vnstl::vector<MAZDescription>* outfits = GetOutfits(baseModel);
    if (!outfits)
        return;
    for (const MAZDescription& outfit : *outfits) {
        // An outfit can belong to two shops, so it is dropped only when neither id matches.
        if (outfit.m_ShopId != shopId && outfit.m_AdditionalShopId != shopId)
            continue;
        if (!outfit.m_UserSelectable || outfit.m_Type != kind)
            continue;
        // An outfit tied to an event is offered only once the query says the event has triggered.
        // With an empty query, all such outfits are left out.
        if (int(outfit.m_UnlockEvent) != 0 && !(isTriggered && isTriggered(outfit.m_UnlockEvent)))
            continue;
        out.push_back(outfit);
    }
}

// Returns a copy, so it stays usable after the lists are rebuilt. An unknown id gives a default
// description.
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

CString MAZModelFactory::GetOutfitThumbnail(const MAZDescription& outfit)
{
    const std::string sex = outfit.m_Sex.c_str();
    // For sex "male" and list index 7 this gives "images_maz_adult_male/maz_male_outfits_7.tif".
    // The number is the outfit's m_ListIndex and not its place in the shuffled list, so shuffling
    // does not change which picture it gets.
    const std::string path =
        "images_maz_adult_" + sex + "/maz_" + sex + "_outfits_" + std::to_string(outfit.m_ListIndex) + ".tif";
    return CString(path.c_str());
}

vnstl::vector<MAZModelFactory::Thumbnail> MAZModelFactory::GetAllThumbnailsUnlockedAtLevel(int level) const
{
    vnstl::vector<Thumbnail> thumbnails;
    for (const std::shared_ptr<serialization::Database>& database : m_Databases) {
        const serialization::Array parts = database->GetRoot().GetArray("parts");
        for (int index = 0; index < parts.Size(); ++index) {
            const serialization::Object part = parts.GetObject(index);
            const int32_t partLevel = part.Get<int32_t>("unlock_level", 0);
            // A part above the level can be skipped whole, because the larger of its level and a
            // colour's would also be above it.
            if (!part.IsValid() || partLevel > level)
                continue;
            const serialization::Array colors = part.GetArray("colors");
            for (int colorIndex = 0; colorIndex < colors.Size(); ++colorIndex) {
                const serialization::Object color = colors.GetObject(colorIndex);
                const int32_t colorLevel = color.Get<int32_t>("unlock_level", 0);
                // A colour becomes available at the higher of its own level and its part's. For a
                // part at level 5, a colour at 3 is reported for level 5 and a colour at 8 only
                // for level 8. Requiring equality reports what is new at this level, not
                // everything unlocked so far.
                if (std::max(partLevel, colorLevel) != level)
                    continue;
                thumbnails.emplace_back(color.Get<CString>("thumbnail", CString()),
                                        color.Get<Symbol>("description", Symbol()));
            }
        }
    }
    return thumbnails;
}

// ---- careers: what a level's unlock event gives to dress in ----

void MAZModelFactory::GetThumbnailsByUnlockEvent(const Symbol& event, vnstl::vector<Thumbnail>& out) const
{
    // Parts and outfits without an event hold the empty symbol, so without this check an empty
    // event would match all of them.
    if (int(event) == 0)
        return;
    for (const std::shared_ptr<serialization::Database>& database : m_Databases) {
        const serialization::Array parts = database->GetRoot().GetArray("parts");
        for (int index = 0; index < parts.Size(); ++index) {
            const serialization::Object part = parts.GetObject(index);
            if (!part.IsValid() || part.Get<Symbol>("unlock_event", Symbol()) != event)
                continue;
            // The event belongs to the part, so each of its colours adds a thumbnail, and a part
            // with no colours adds none.
            const serialization::Array colors = part.GetArray("colors");
            for (int colorIndex = 0; colorIndex < colors.Size(); ++colorIndex) {
                const serialization::Object color = colors.GetObject(colorIndex);
                out.emplace_back(color.Get<CString>("thumbnail", CString()),
                                 color.Get<Symbol>("description", Symbol()));
            }
        }
    }
    // Outfits are read again from the databases instead of from m_Outfits, which gives them in
    // data order and not in shuffled order.
    for (const std::shared_ptr<serialization::Database>& database : m_Databases) {
        const serialization::Array outfits = database->GetRoot().GetArray("outfits");
        for (int index = 0; index < outfits.Size(); ++index) {
            MAZDescription outfit;
            MAZDescription::Deserialize(outfit, outfits.GetObject(index), index);
            if (outfit.m_UnlockEvent != event)
                continue;
            // Outfits are added with an empty description symbol, so whoever shows these
            // thumbnails must allow for one without text.
            out.emplace_back(GetOutfitThumbnail(outfit), Symbol());
        }
    }
}

} // namespace qf::app
