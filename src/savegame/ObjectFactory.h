// Loads every object type from the "objects" data set, applies the
// "objects_modifications" data set on top, and answers look-ups and searches
// over the types it owns; reloads rewrite the types in place.
#pragma once

#include "savegame/ObjectType.h"
#include "definitions/IObjectFactory.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace qf::serialization {
class BoundEnumLayout;
class Object;
} // namespace qf::serialization

namespace qf::app {

class ActionFactory;
class BuyCategorySerializationContext;
class UpdatableDatabase;

class ObjectFactory final : public IObjectFactory {
public:
    static constexpr const char* kObjectsDataSetName = "objects";
    static constexpr const char* kModificationsDataSetName = "objects_modifications";

    // Opens both data sets and becomes the game's object factory; loads
    // nothing until ReloadObjects.
    ObjectFactory();
    // Deletes every type, then releases both data sets.
    ~ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // Loads or reloads every type and applies the modifications once. With
    // no objects data loaded it changes nothing, and a missing shipped file
    // is named in the log (once).
    void ReloadObjects();

    bool HasObjectType(const Symbol& id) const { return m_Table.count(id) != 0; }
    const ObjectType* GetObjectType(const Symbol& id) const override
    {
        const auto found = m_Table.find(id);
        return found == m_Table.end() ? nullptr : found->second;
    }

    // Searches walk the types in the order their ids first appeared in data.
    vnstl::vector<const ObjectType*> FindObjectTypes() const;
    // The types that are of the type `id`, other than that type itself.
    vnstl::vector<const ObjectType*> FindObjectTypes(const Symbol& id) const;
    template <class Predicate>
    vnstl::vector<const ObjectType*> FindObjectTypes(const Predicate& predicate) const
    {
        vnstl::vector<const ObjectType*> found;
        for (const std::unique_ptr<ObjectType>& type : m_Types)
            if (predicate(type.get()))
                found.push_back(type.get());
        return found;
    }
    template <class Predicate>
    const ObjectType* FirstObjectType(const Predicate& predicate) const
    {
        for (const std::unique_ptr<ObjectType>& type : m_Types)
            if (predicate(type.get()))
                return type.get();
        return nullptr;
    }

    // Loading steps of ReloadObjects.
    void AddObjectType(const serialization::Object& entry, const ActionFactory* actions,
                       const BuyCategorySerializationContext& categories, const serialization::BoundEnumLayout& flags,
                       const serialization::BoundEnumLayout& footprintFlags, int index);
    void UpdateObjectType(const serialization::Object& entry, const ActionFactory* actions,
                          const BuyCategorySerializationContext& categories, const serialization::BoundEnumLayout& flags,
                          const serialization::BoundEnumLayout& footprintFlags, int index, ObjectType& type);
    void ApplyModification(const Symbol& id, const BuyCategorySerializationContext& categories,
                           const serialization::Object& modification);

    // A consistency test whose result is informational.
    static bool ValidateObject(const ObjectType& type);

    // The two data sets, for the updater and for tests.
    UpdatableDatabase& GetObjectsDatabase() { return *m_Objects; }
    UpdatableDatabase& GetModificationsDatabase() { return *m_Modifications; }

    // The game's object factory; null while none exists.
    static ObjectFactory* m_Instance;
    static ObjectFactory* GetInstance() { return m_Instance; }

private:
    // True when making `parent` the parent of `type` would close a loop.
    bool WouldCloseLoop(const ObjectType& type, const ObjectType* parent) const;

    std::unique_ptr<UpdatableDatabase> m_Objects;
    std::unique_ptr<UpdatableDatabase> m_Modifications;
    // Look-ups by the interned id; the list keeps the types in the order
    // their ids first appeared, which every search walks.
    std::unordered_map<Symbol, ObjectType*> m_Table;
    vnstl::vector<std::unique_ptr<ObjectType>> m_Types;
    // The types' chain walks are bounded by it.
    std::size_t m_TypeCount = 0;
    serialization::EnumLayout m_FlagLayout;
    serialization::EnumLayout m_FootprintLayout;
    // The log has named the missing shipped objects file.
    bool m_NamedMissingObjects = false;
};

} // namespace qf::app
