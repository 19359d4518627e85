// Searching the elements in order, and making room for one more.
#include "SaveArrayElement.h"

#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"

namespace qf::app {

serialization::Object AppendSaveArrayElement(serialization::Array& array)
{
    if (!array.IsValid())
        return serialization::Object();
    const int index = array.Size();
    array.Resize(index + 1);
    // Struct elements live in the array; object elements are made here.
    serialization::Object element = array.GetObject(index);
    if (!element.IsValid()) {
        array.GetOrCreateObject(index);
        element = array.GetObject(index);
    }
    // An array of another element type takes no element.
    if (!element.IsValid()) {
        array.Resize(index);
        return serialization::Object();
    }
    return element;
}

serialization::Array GetOrCreateSaveArray(serialization::Object parent, const char* key, const char* structName)
{
    serialization::Array array = parent.GetArray(key);
    if (array.IsValid() || !parent.IsValid())
        return array;
    const serialization::Struct definition = parent.GetDatabase()->GetStruct(structName);
    const serialization::FieldType element =
        definition.IsValid() ? serialization::FieldType(serialization::TYPE_STRUCT, definition.GetIndex())
                             : serialization::FieldType(serialization::TYPE_OBJECT, 0);
    return parent.GetOrCreateArray(key, element, 0);
}

int FindSaveArrayElement(const serialization::Array& array, const char* key, const Symbol& value)
{
    const int count = array.Size();
    for (int index = 0; index < count; ++index) {
        if (array.GetObject(index).Get<Symbol>(key) == value)
            return index;
    }
    return -1;
}

} // namespace qf::app
