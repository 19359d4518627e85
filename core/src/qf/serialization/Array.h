// A handle naming an array object of a database: reads and writes its
// elements by index, converting to and from the array's element type, which
// never changes.
#pragma once

#include "qf/serialization/FieldType.h"
#include "qf/serialization/ObjectBase.h"

#include <cstdint>

namespace qf::serialization {

class Database;
class Object;

class Array : public internal::ObjectBase<Array, int> {
public:
    // The empty handle.
    Array();
    // Reads the element type and stride from the array's header; an index
    // that does not name an array gives an empty handle of that database.
    Array(Database& database, int objectIndex);

    bool operator==(const Array& other) const;
    bool operator!=(const Array& other) const { return !(*this == other); }

    // The element count; 0 for an empty handle.
    int Size() const;
    FieldType GetElementType() const { return m_ElementType; }
    int GetStride() const { return m_Stride; }
    // The element type, whatever the index.
    FieldType GetFieldType(int) const { return m_ElementType; }

    // Storage of element i, null outside 0 .. size-1. Pointers into the object
    // data stay valid only until the next operation that may move or grow it.
    const uint8_t* GetData(int index) const;
    // GetData, with the element type in `type`.
    const uint8_t* GetTypedData(int index, FieldType& type) const
    {
        type = m_ElementType;
        return type.m_Type == TYPE_NONE ? nullptr : GetData(index);
    }
    // The same storage, for writing a value of `type`: null unless `type`
    // is the element type (FieldType ==, parameters compared for codes 14
    // to 19). An array never changes its element type, and storage of one
    // type cannot take a value of another, whose size may differ. Set
    // without a type asks for the element type, so values convert to it.
    uint8_t* GetDataForWrite(int index, FieldType type);
    // Every element's storage in one run, element i at i * GetStride(), with
    // the element count in `count`: for a caller that walks the elements
    // every frame and so looks the array up once rather than per element.
    // Null, and `count` 0, for an empty handle or an array whose elements
    // do not lie in the object data. Valid as long as GetData's pointers.
    const uint8_t* GetElements(int& count) const;
    // The same storage, for writing values of the element type's own layout;
    // it counts as a write of the database (see Database::GetWriteCount).
    uint8_t* GetElementsForWrite(int& count);
    int GetDataOffset() const { return 0; }

    // New elements are initialised; shrinking keeps the elements below n.
    void Resize(int count);
    // Moves the later elements down; an index outside the array changes nothing.
    void RemoveAtIndex(int index);

    // The declarations that the source's referenced objects need.
    void InternalCloneStructs(const Array& source);
    // Copies the source's elements (of any database) into the elements of
    // the same index, as Object::InternalClone copies values.
    void InternalClone(const Array& source);

    // Follows keys separated by "#", the first a decimal element index.
    Object FindObject(const char* path) const;

    // Writes always convert to the element type: GetDataForWrite with the
    // element type in `type`.
    template <class T>
    uint8_t* GetDataForValueWrite(int index, const T&, FieldType& type)
    {
        type = m_ElementType;
        return GetDataForWrite(index, type);
    }

private:
    FieldType m_ElementType;
    int m_Stride;
};

} // namespace qf::serialization

namespace qf::serialization::internal {
extern template class ObjectBase<Array, int>;
}
