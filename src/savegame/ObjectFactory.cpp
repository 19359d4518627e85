// Reading object types from the objects data set, the modifications on top,
// and the searches over the loaded types.
#include "savegame/ObjectFactory.h"

#include "savegame/BuyCategory.h"
#include "definitions/ActionFactory.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/VFS.h"
#include "symbols/DataUpdater.h"
#include "symbols/UpdatableDatabase.h"

#include <string_view>

namespace qf::app {

// Turns the entries of the objects data set into ObjectType instances that m_Types owns and
// m_Table finds by id. A change in either data set runs ReloadObjects, which passes each entry
// through AddObjectType to UpdateObjectType and then lays the modifications over the result.
// Inheritance is settled while reading: a field left empty is copied from the parent, so a parent
// has to be read ahead of its children. Types are rewritten at the address they already have,
// which keeps pointers from earlier look-ups usable after a reload.
ObjectFactory* ObjectFactory::m_Instance = nullptr;

namespace {

// Each row pairs a name with the bit the code tests. The constructor puts the rows into
// m_FlagLayout, which ReloadObjects binds to the "ObjectFlags" enum of the database being read.
constexpr serialization::EnumLayout::Name kObjectFactoryObjectFlags[] = {
    {"Selectable", ObjectType::Selectable},
    {"BuildSelectable", ObjectType::BuildSelectable},
    {"MacroMap", ObjectType::MacroMap},
    {"Disabled", ObjectType::Disabled},
    {"House", ObjectType::House},
    {"WallFadable", ObjectType::WallFadable},
    {"TurnsOn", ObjectType::TurnsOn},
    {"NoStarRating", ObjectType::NoStarRating},
    {"Object", ObjectType::Object},
    {"ObjectZeb", ObjectType::ObjectZeb},
    {"IsMinigameActor", ObjectType::IsMinigameActor},
    {"AnimateWhileCulled", ObjectType::AnimateWhileCulled},
    {"NoCull", ObjectType::NoCull},
    {"BuildPool", ObjectType::BuildPool},
    {"BuildPoolside", ObjectType::BuildPoolside},
    {"BuildBenchtopCreate", ObjectType::BuildBenchtopCreate},
    {"BuildBenchtop", ObjectType::BuildBenchtop},
    {"BuildBenchtopOptional", ObjectType::BuildBenchtopOptional},
    {"BuildWall", ObjectType::BuildWall},
    {"BuildWallIntersect", ObjectType::BuildWallIntersect},
    {"OccupiedNever", ObjectType::OccupiedNever},
    {"OccupiedMulti", ObjectType::OccupiedMulti},
    {"GetsBroken", ObjectType::GetsBroken},
    {"LowPoly", ObjectType::LowPoly},
    {"BuildAnywhere", ObjectType::BuildAnywhere},
    {"BuildOutside", ObjectType::BuildOutside},
    {"FloorNoCutThrough", ObjectType::FloorNoCutThrough},
    {"AtmosphereLayer", ObjectType::AtmosphereLayer},
    {"BuildNoPool", ObjectType::BuildNoPool},
};

// "None" has a value of its own so that an entry can refuse its parent's footprint flags: the
// field is then not empty and nothing is inherited. UpdateObjectType clears that bit afterwards.
constexpr serialization::EnumLayout::Name kObjectFactoryFootprintFlags[] = {
    {"NoFootprint", ObjectType::NoFootprint},   {"NoFootprintSpecial", ObjectType::NoFootprintSpecial},
    {"GhostFootprint", ObjectType::GhostFootprint}, {"Ghost1Tile", ObjectType::Ghost1Tile},
    {"GhostSpecial", ObjectType::GhostSpecial}, {"Static", ObjectType::Static},
    {"None", ObjectType::FootprintNone},
};

// A field taken from the parent when the value read is empty.
template <class T>
void ObjectFactoryInheritWhenEmpty(T& field, const ObjectType* parent, T ObjectType::*member)
{
    // Empty means equal to a default-constructed T: an empty symbol or string, or zero flags. An
    // entry therefore cannot override a parent's value with an empty one. One step up is enough,
    // because the parent's own field was filled from its parent when it was read.
    if (parent && field == T())
        field = parent->*member;
}

} // namespace

ObjectFactory::ObjectFactory()
    : m_Objects(std::make_unique<UpdatableDatabase>(kObjectsDataSetName)),
      m_Modifications(std::make_unique<UpdatableDatabase>(kModificationsDataSetName))
{
    m_FlagLayout.AddBits(kObjectFactoryObjectFlags);
    m_FootprintLayout.AddBits(kObjectFactoryFootprintFlags);
    // Types that a newer "objects" no longer lists keep extra-data handles
    // into the database it replaced, so every replaced one stays alive.
    m_Objects->m_KeepPreviousDatabases = true;
    // Both sets lead to the same full reload. Modifications add to and remove from what a type
    // holds, so they need freshly read types beneath them; applying a new set over an already
    // modified type would leave the old changes in place.
    m_Objects->SetChangedHandler([this](const UpdatableDatabase&) { ReloadObjects(); });
    m_Modifications->SetChangedHandler([this](const UpdatableDatabase&) { ReloadObjects(); });
    m_Instance = this;
    RegisterObjectFactory(this);
}

// The instance pointer is cleared only if it still names this factory, since a factory made later
// would have replaced it.
ObjectFactory::~ObjectFactory()
{
    DeregisterObjectFactory(this);
    if (m_Instance == this)
        m_Instance = nullptr;
    // The table goes first because its values are raw pointers to types that m_Types owns. Both
    // are emptied while the data sets still exist, as the types keep handles into their databases.
    m_Table.clear();
    m_Types.clear();
}

// The order of the passes matters: all entries, then the modifications, then validation of the
// final values, and last the new table. Until that last step m_Table must stay in use, because
// reading an entry looks up its parent there.
void ObjectFactory::ReloadObjects()
{
    if (!m_Objects->IsValid()) {
        // Without its types the lot has no furniture and no people. A file
        // that is there and does not load is named by the database; a
        // missing one is named here, once.
        VFS* vfs = VFS::GetVFS();
        const CString shipped = DataUpdater::GetOriginalPath(kObjectsDataSetName);
        IFileSystem::FileInfo info;
        // The flag is set only once the file is found to be missing, so a call made before there
        // is a VFS leaves the message for a later one.
        if (!m_NamedMissingObjects && vfs && !vfs->GetFileInfo(shipped, info)) {
            m_NamedMissingObjects = true;
            log::warn.GetStream() << "object database " << shipped.c_str() << " does not load: the file is missing\n";
        }
        return;
    }
    // The local shared pointer keeps this database alive until the load is done; the enums and
    // entries below are all read from it.
    const std::shared_ptr<serialization::Database> objects = m_Objects->GetDatabase();
    const BuyCategorySerializationContext categories(objects);
    const serialization::BoundEnumLayout flags(m_FlagLayout, objects->GetEnum("ObjectFlags"));
    const serialization::BoundEnumLayout footprintFlags(m_FootprintLayout, objects->GetEnum("FootprintFlags"));
    // This may be null. UpdateObjectType then resolves no action ids, and the rest of each type is
    // still loaded.
    const ActionFactory* actions = ActionFactory::GetInstance();

    const serialization::Array entries = objects->GetRoot().GetArray("object_types");
    const int count = entries.Size();
    // Entries are read in data order, and the position becomes the type's m_Index. A supertype
    // that is not in the table when its child is read counts as no parent.
    for (int index = 0; index < count; ++index)
        AddObjectType(entries.GetObject(index), actions, categories, flags, footprintFlags, index);

    // Every type was just read afresh, so the modifications apply once.
    if (m_Modifications->IsValid()) {
        const std::shared_ptr<serialization::Database> modifications = m_Modifications->GetDatabase();
        const BuyCategorySerializationContext modificationCategories(modifications);
        const serialization::Array changes = modifications->GetRoot().GetArray("modifications");
        const int changeCount = changes.Size();
        // Several changes to one type add up in file order. Children copied their parent's
        // categories in the loop above, so a change to a parent here does not pass down to them.
        for (int index = 0; index < changeCount; ++index) {
            const serialization::Object change = changes.GetObject(index);
            ApplyModification(change.Get<Symbol>("typeid"), modificationCategories, change);
        }
    }

    // The result is not acted on: a type that fails the test stays loaded and can be found like
    // the others.
    for (const std::unique_ptr<ObjectType>& type : m_Types)
        ValidateObject(*type);

    // The table's entries were made one at a time between the types, each
    // far from the others; made again together, in the order of the data,
    // the look-ups by id (many a frame) read a table of a few pages.
    std::unordered_map<Symbol, ObjectType*> packed;
    // Reserving up front lets the entries go in without a rehash. Each type adds exactly one
    // entry, since AddObjectType makes a new type only for an id the table lacks.
    packed.reserve(m_Types.size());
    for (const std::unique_ptr<ObjectType>& type : m_Types)
        packed.emplace(type->m_ID, type.get());
    m_Table.swap(packed);
}

// Abstract types are included, as nothing is filtered here. The pointers remain the factory's
// property.
vnstl::vector<const ObjectType*> ObjectFactory::FindObjectTypes() const
{
    vnstl::vector<const ObjectType*> found;
    found.reserve(m_Types.size());
    for (const std::unique_ptr<ObjectType>& type : m_Types)
        found.push_back(type.get());
    return found;
}

vnstl::vector<const ObjectType*> ObjectFactory::FindObjectTypes(const Symbol& id) const
{
    // A lambda is not a Symbol, so this call goes to the predicate template and not back into this
    // overload. The id is compared first because a type also counts as being of its own type.
    return FindObjectTypes([&id](const ObjectType* type) { return type->GetID() != id && type->IsType(id); });
}

void ObjectFactory::AddObjectType(const serialization::Object& entry, const ActionFactory* actions,
                                  const BuyCategorySerializationContext& categories,
                                  const serialization::BoundEnumLayout& flags,
                                  const serialization::BoundEnumLayout& footprintFlags, int index)
{
    const Symbol id = entry.Get<Symbol>("typeid");
    // Entries without an id are skipped, so the empty symbol never gets into the table and an
    // empty "supertype" finds no parent.
    if (id == Symbol())
        return;
    ObjectType* type = nullptr;
    // A known id is the normal case on a reload. It also covers an id listed twice in one load:
    // the later entry rewrites the same type, which keeps its first place in m_Types.
    if (const auto found = m_Table.find(id); found != m_Table.end()) {
        type = found->second;
    } else {
        m_Types.push_back(std::make_unique<ObjectType>());
        type = m_Types.back().get();
        type->m_ID = id;
        // The type gets the address of the count, not its value, so the bound on its chain walks
        // grows as further types are added.
        type->m_ChainBound = &m_TypeCount;
        m_Table.emplace(id, type);
        // The count has to include the new type before UpdateObjectType runs, because
        // WouldCloseLoop uses it as its limit.
        m_TypeCount = m_Types.size();
    }
    UpdateObjectType(entry, actions, categories, flags, footprintFlags, index, *type);
}

// Walks upward from the proposed parent looking for the type itself. If a chair is to get a seat
// as parent and the seat's parent is the chair, the second step meets the chair and the link is
// refused. A type naming itself is caught at the first step, and a null parent gives false.
bool ObjectFactory::WouldCloseLoop(const ObjectType& type, const ObjectType* parent) const
{
    // Links never form a loop, so the walk ends; the bound is a second guard.
    std::size_t step = 0;
    for (const ObjectType* current = parent; current && step <= m_TypeCount; current = current->m_SuperType, ++step)
        if (current == &type)
            return true;
    // With 3 types, a chain without a loop visits at most 3 and leaves step at 3 or less, giving
    // false. Reaching 4 means some type was visited twice, which counts as a loop.
    return step > m_TypeCount;
}

void ObjectFactory::UpdateObjectType(const serialization::Object& entry, const ActionFactory* actions,
                                     const BuyCategorySerializationContext& categories,
                                     const serialization::BoundEnumLayout& flags,
                                     const serialization::BoundEnumLayout& footprintFlags, int index,
                                     ObjectType& type)
{
    // An entry for another id is turned away before anything is changed, so the type keeps its
    // former state.
    if (entry.Get<Symbol>("typeid") != type.m_ID)
        return;
    // These lists are filled by appending, so without clearing them a reload would add the same
    // points, groups and actions again.
    type.m_InterestPoints.clear();
    type.m_InterestPointGroups.clear();
    type.m_Actions.clear();

    // A type naming itself, or a descendant of itself, gets no parent for
    // this load: the link would close a loop that every chain walk follows.
    const ObjectType* parent = GetObjectType(entry.Get<Symbol>("supertype"));
    if (parent && WouldCloseLoop(type, parent))
        parent = nullptr;
    // Set even when null, so that a type which has lost its supertype in newer data drops the old
    // link.
    type.m_SuperType = parent;
    type.m_Index = index;

    // The extra object is inherited whole: a type with its own sees none of
    // its parent's keys.
    type.m_Extra = entry.GetObject("extra");
    if (parent && !type.IsExtraDataUsable())
        type.m_Extra = parent->m_Extra;

    type.m_Description = entry.Get<Symbol>("description");
    ObjectFactoryInheritWhenEmpty(type.m_Description, parent, &ObjectType::m_Description);
    type.m_DescriptionLong = entry.Get<Symbol>("description_long");
    ObjectFactoryInheritWhenEmpty(type.m_DescriptionLong, parent, &ObjectType::m_DescriptionLong);
    type.m_ActionIconPath = entry.Get<CString>("action_icon_path");
    ObjectFactoryInheritWhenEmpty(type.m_ActionIconPath, parent, &ObjectType::m_ActionIconPath);
    type.m_InventoryIconPath = entry.Get<CString>("inventory_icon_path");
    ObjectFactoryInheritWhenEmpty(type.m_InventoryIconPath, parent, &ObjectType::m_InventoryIconPath);
    type.m_SpecialIconPath = entry.Get<CString>("special_icon_path");
    ObjectFactoryInheritWhenEmpty(type.m_SpecialIconPath, parent, &ObjectType::m_SpecialIconPath);

    type.m_BuyCategory = categories.Deserialize(entry.Get<int32_t>("buy_category", 0),
                                                entry.Get<int32_t>("buy_category_ext", 0));
    // The test is on the whole set of categories: an entry that names even one of its own gets
    // none of its parent's.
    ObjectFactoryInheritWhenEmpty(type.m_BuyCategory, parent, &ObjectType::m_BuyCategory);
    type.m_SellCategory = categories.Deserialize(entry.Get<int32_t>("sell_category", 0),
                                                 entry.Get<int32_t>("sell_category_ext", 0));
    ObjectFactoryInheritWhenEmpty(type.m_SellCategory, parent, &ObjectType::m_SellCategory);

    // The price is never inherited; only "Social" types require friends.
    const bool social = (type.m_BuyCategory & BuyCategory(BuyCategory::Social)) != BuyCategory::None;
    type.m_Price = Price(entry, social ? type.GetExtraData<int32_t>("num_friends_req", 0) : 0);

    // Footprint sizes inherit on the marker -1, the occupied count on 1.
    type.m_FootprintWidth = entry.Get<int32_t>("footprint_width", 0);
    if (parent && type.m_FootprintWidth == -1)
        type.m_FootprintWidth = parent->m_FootprintWidth;
    type.m_FootprintHeight = entry.Get<int32_t>("footprint_height", 0);
    if (parent && type.m_FootprintHeight == -1)
        type.m_FootprintHeight = parent->m_FootprintHeight;

    // An empty mesh (own and parent's) leaves the mesh as it was.
    CString mesh = entry.Get<CString>("mesh");
    if (mesh.empty() && parent && parent->m_Mesh)
        mesh = *parent->m_Mesh;
    if (!mesh.empty())
        type.m_Mesh = mesh;

    type.m_Locator = entry.Get<Symbol>("locator");
    ObjectFactoryInheritWhenEmpty(type.m_Locator, parent, &ObjectType::m_Locator);
    type.m_Flags = uint32_t(flags.DeserializeBitField(entry.Get<int32_t>("flags", 0)));
    // Flags are inherited all or none: an entry with a single flag set has to repeat any of its
    // parent's flags it wants to keep.
    ObjectFactoryInheritWhenEmpty(type.m_Flags, parent, &ObjectType::m_Flags);
    type.m_FootprintFlags = uint32_t(footprintFlags.DeserializeBitField(entry.Get<int32_t>("footprint_flags", 0)));
    ObjectFactoryInheritWhenEmpty(type.m_FootprintFlags, parent, &ObjectType::m_FootprintFlags);
    // This has to follow the inheritance step. Cleared earlier, an entry with just "None" would
    // look empty and take the parent's flags; cleared here, it ends with 0, and its own children
    // find 0 to inherit.
    type.m_FootprintFlags &= ~uint32_t(ObjectType::FootprintNone);
    type.m_OccupiedCount = entry.Get<int32_t>("occupied_count", 0);
    // A written 1 takes the parent's count, say 4, whereas a missing key reads as 0 and is left at
    // 0.
    if (parent && type.m_OccupiedCount == 1)
        type.m_OccupiedCount = parent->m_OccupiedCount;
    type.m_UnlockEvent = entry.Get<Symbol>("unlock_event");
    ObjectFactoryInheritWhenEmpty(type.m_UnlockEvent, parent, &ObjectType::m_UnlockEvent);

    const serialization::Array points = entry.GetArray("interest_points");
    const int pointCount = points.Size();
    for (int index = 0; index < pointCount; ++index) {
        const serialization::Object point = points.GetObject(index);
        type.m_InterestPoints.push_back({point.Get<int32_t>("x", 0), point.Get<int32_t>("y", 0),
                                         point.Get<int32_t>("floor", 0), point.Get<Symbol>("type"),
                                         point.Get<int32_t>("facing", 0)});
    }
    // The parent's points are taken as a whole list, and only when the entry has none. This must
    // be done before the groups are read, as they look points up in the type's final list.
    if (parent && type.m_InterestPoints.empty())
        type.m_InterestPoints = parent->m_InterestPoints;

    // Groups name points of this entry, or inherited ones, by their place.
    const serialization::Array groups = entry.GetArray("interest_point_groups");
    const int groupCount = groups.Size();
    for (int index = 0; index < groupCount; ++index) {
        // Groups are not inherited: a type whose entry lists none has none, even when its points
        // come from the parent.
        ObjectType::InterestPointGroup group;
        const serialization::Array elements = groups.GetObject(index).GetArray("elements");
        const int elementCount = elements.Size();
        for (int element = 0; element < elementCount; ++element) {
            const serialization::Object holderEntry = elements.GetObject(element);
            group.m_Specs.emplace_back(type.GetInterestPointIndexOf(holderEntry.GetObject("pointid")),
                                       holderEntry.Get<Symbol>("type"));
        }
        type.m_InterestPointGroups.push_back(std::move(group));
    }

    const serialization::Array actionIds = entry.GetArray("actions");
    const int actionCount = actionIds.Size();
    // Ids that the action factory does not know are passed over, so the list can be shorter than
    // the one in the data.
    for (int index = 0; actions && index < actionCount; ++index)
        if (const Action* action = actions->GetAction(actionIds.Get<Symbol>(index)))
            type.m_Actions.push_back(action);
    // The test is on the number of ids listed, not on the number found. An entry that names only
    // unknown actions ends with an empty list instead of its parent's.
    if (parent && actionCount == 0)
        type.m_Actions = parent->m_Actions;

    type.m_AnimationFile = entry.Get<CString>("animation_file");
    ObjectFactoryInheritWhenEmpty(type.m_AnimationFile, parent, &ObjectType::m_AnimationFile);
    // From here on the values come from the entry alone. A type below an abstract parent is thus
    // not abstract unless its own entry says so.
    type.m_Abstract = entry.Get<bool>("abstract", false);
    type.m_RandomInterestPoints = entry.Get<bool>("random_interest_points", false);
    type.m_UnlockedAtLevel = entry.Get<int32_t>("unlocked_at_level", 0);
    type.m_Quality = entry.Get<int32_t>("quality", 0);
    type.m_XPFactor = entry.Get<float>("xp_factor", 0.0f);
    type.m_SourceDatabase = entry.GetDatabase();
}

// Changes the named type in place, on top of what UpdateObjectType read. An id that is not loaded
// is ignored.
void ObjectFactory::ApplyModification(const Symbol& id, const BuyCategorySerializationContext& categories,
                                      const serialization::Object& modification)
{
    const auto found = m_Table.find(id);
    if (found == m_Table.end())
        return;
    ObjectType& type = *found->second;
    const BuyCategory added = categories.Deserialize(modification.Get<int32_t>("buy_category_add", 0),
                                                     modification.Get<int32_t>("buy_category_add_ext", 0));
    if (added != BuyCategory::None)
        type.m_BuyCategory |= added;
    // Removal comes after adding, so a category named in both ends up removed. With categories 1
    // and 2 held, adding 4 and removing 1 leaves 2 and 4.
    const BuyCategory removed = categories.Deserialize(modification.Get<int32_t>("buy_category_remove", 0),
                                                       modification.Get<int32_t>("buy_category_remove_ext", 0));
    if (removed != BuyCategory::None)
        type.m_BuyCategory &= ~removed;
    type.m_Price.ApplyModification(modification);
}

bool ObjectFactory::ValidateObject(const ObjectType& type)
{
    // This works one way: an id containing "ABSTRACT" must belong to an abstract type, but an
    // abstract type may have any id.
    if (std::string_view(type.GetID().c_str()).find("ABSTRACT") != std::string_view::npos && !type.IsAbstract())
        return false;
    // A type with a haunted level above 0 must be selectable and have a description and at least
    // one interest point; at level 0 none of this is asked.
    if (type.GetHauntedLevel() > 0 &&
        ((type.m_Flags & ObjectType::Selectable) == 0 || type.m_Description == Symbol() ||
         type.m_InterestPoints.empty()))
        return false;
    const bool zeb = (type.m_Flags & ObjectType::ObjectZeb) != 0;
    for (const Action* action : type.m_Actions) {
        // Either flag marks an action as one for people. A type with ObjectZeb may hold only such
        // actions and other types none of them; an empty list passes for both.
        const bool personAction = (action->GetFlags() & (Action::Zeb | Action::Solo)) != 0;
        if (personAction != zeb)
            return false;
    }
    return true;
}

} // namespace qf::app
