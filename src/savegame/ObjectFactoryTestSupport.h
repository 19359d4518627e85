// Test support for the object factory: "objects" and "objects_modifications"
// databases built in code, with stored enums in orders of the test's choosing,
// and their images for the data-set folders.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace qf::app::test {

class DefinitionsDatabaseBuilder {
public:
    // Declares `name` with `names` in that order; later Bits calls read it.
    void DeclareEnum(const char* name, std::initializer_list<const char*> names)
    {
        // Declared here rather than with the tables' test support, which the
        // benchmark (built without the test libraries) cannot include.
        serialization::Array array =
            m_Database.CreateArray(serialization::FieldType(serialization::TYPE_STRING, 0), int(names.size()));
        int index = 0;
        for (const char* text : names)
            array.Set(index++, text);
        m_Database.CreateEnumWithArray(name, array.GetObjectIndex());
        m_Enums[name] = std::vector<std::string>(names.begin(), names.end());
    }

    // The stored bit field of `names` in the declared enum `name`.
    int32_t Bits(const char* name, std::initializer_list<const char*> names) const
    {
        uint32_t bits = 0;
        const std::vector<std::string>& declared = m_Enums.at(name);
        for (const char* wanted : names) {
            const auto found = std::find(declared.begin(), declared.end(), wanted);
            if (found != declared.end())
                bits |= 1u << (found - declared.begin());
        }
        return int32_t(bits);
    }

    // A new element of the root array, in the order added.
    serialization::Object Add()
    {
        serialization::Object entry = m_Database.CreateObject();
        m_Entries.push_back(entry);
        return entry;
    }

    // A new object type: its id, its parent (none when null), the named bits
    // of the declared enum "ObjectFlags" and its footprint in tiles.
    serialization::Object AddObjectType(const char* id, const char* supertype,
                                        std::initializer_list<const char*> flags, int32_t width = 1,
                                        int32_t depth = 1)
    {
        serialization::Object entry = Add();
        entry.Set("typeid", Symbol(id));
        if (supertype)
            entry.Set("supertype", Symbol(supertype));
        entry.Set<int32_t>("flags", Bits("ObjectFlags", flags));
        entry.Set<int32_t>("footprint_width", width);
        entry.Set<int32_t>("footprint_height", depth);
        return entry;
    }

    serialization::Database& GetDatabase() { return m_Database; }

    // The image with the root array `arrayKey` and the version pair that
    // lets a downloaded copy replace the shipped one.
    std::string Image(const char* arrayKey, int32_t version)
    {
        serialization::Object root = m_Database.GetRoot();
        root.Set<int32_t>("stream_version", 1);
        root.Set<int32_t>("version", version);
        serialization::Array array = root.GetOrCreateArray(
            arrayKey, serialization::FieldType(serialization::TYPE_OBJECT, 0), int(m_Entries.size()));
        for (std::size_t i = 0; i < m_Entries.size(); ++i)
            array.Set(int(i), m_Entries[i]);
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        if (!m_Database.Save(stream))
            return std::string();
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    }

private:
    serialization::Database m_Database;
    std::map<std::string, std::vector<std::string>> m_Enums;
    std::vector<serialization::Object> m_Entries;
};

// An "objects" database whose enums list the names in orders unlike the
// program's, so that only a translation by name reads them right.
class ObjectsDatabaseBuilder : public DefinitionsDatabaseBuilder {
public:
    ObjectsDatabaseBuilder()
    {
        DeclareEnum("ObjectFlags", {"BuildWall", "Disabled", "ObjectZeb", "Selectable", "NoStarRating",
                                    "BuildWallIntersect", "FutureFlag", "Object", "BuildNoPool",
                                    // Town-map buildings.
                                    "MacroMap"});
        DeclareEnum("FootprintFlags", {"Static", "None", "NoFootprint", "GhostSpecial"});
        DeclareEnum("BuyCategory", {"Kitchen", "Living", "Social", "Disabled", "Pets"});
        DeclareEnum("BuyCategoryExt", {"Floors", "Construction"});
        DeclareEnum("RepositionFlags", {"IPBehind", "OffsetOrigin", "Elsewhere", "IPInfront"});
    }

    // A type entry with its id and, when given, its supertype.
    serialization::Object AddType(const char* id, const char* supertype = nullptr)
    {
        serialization::Object entry = Add();
        entry.Set("typeid", Symbol(id));
        if (supertype)
            entry.Set("supertype", Symbol(supertype));
        return entry;
    }

    std::string Image(int32_t version = 1) { return DefinitionsDatabaseBuilder::Image("object_types", version); }
};

// An "objects_modifications" database with its own category order.
class ModificationsDatabaseBuilder : public DefinitionsDatabaseBuilder {
public:
    ModificationsDatabaseBuilder()
    {
        DeclareEnum("BuyCategory", {"Pets", "Social", "Disabled", "Kitchen", "Living"});
        DeclareEnum("BuyCategoryExt", {"Construction", "Floors"});
    }

    serialization::Object AddModification(const char* id)
    {
        serialization::Object entry = Add();
        entry.Set("typeid", Symbol(id));
        return entry;
    }

    std::string Image(int32_t version = 1) { return DefinitionsDatabaseBuilder::Image("modifications", version); }
};

} // namespace qf::app::test
