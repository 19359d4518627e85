// The base of the render framework tests' databases: made in memory, with
// the framework's types registered, enumerations and bulk items added the
// way the content tools write them, and objects read back as assets.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/prism/PrismTypes.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"

#include <cstring>
#include <memory>
#include <vector>

namespace qf::prism::test {

class TestDatabase {
public:
    TestDatabase() : m_Database(std::make_shared<serialization::Database>()) { InitPrismTypes(); }

    serialization::Database& Db() { return *m_Database; }

    template <class T>
    Ref<T> Read(const serialization::Object& stored)
    {
        const Ref<reflect::Object> object = reflect::Deserialize(m_Database, stored);
        return Ref<T>(dynamic_cast<T*>(object.get()));
    }

protected:
    // The stored enumeration's index; values are stored by position.
    int MakeEnum(const char* name, const std::vector<const char*>& values)
    {
        using namespace serialization;
        Array names = Db().CreateArray(FieldType(TYPE_CSTRING, 0), int(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            names.Set(int(i), values[i]);
        return Db().CreateEnumWithArray(name, names.GetObjectIndex()).GetIndex();
    }

    void SetBulk(serialization::Object& object, const char* field, const std::vector<uint8_t>& bytes)
    {
        using namespace serialization;
        const int32_t item = Db().CreateBulkItem(MemoryBuffer(bytes.data(), bytes.size()));
        std::memcpy(object.GetDataForWrite(field, FieldType(TYPE_BULK, 0)), &item, sizeof(item));
    }

private:
    std::shared_ptr<serialization::Database> m_Database;
};

} // namespace qf::prism::test
