// Searching the elements in order, and making room for one more.
#include "savegame/SaveArrayElement.h"

#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"

namespace qf::app {

// An element that already reads as an object is returned untouched, which covers inline structs.
// If the handle is still empty after the attempt to make one, the array cannot hold objects, and
// AppendSaveArrayElement relies on that answer.
serialization::Object GetOrCreateSaveArrayElement(serialization::Array& array, int index)
{
    // Struct elements live in the array; object elements are made here.
    serialization::Object element = array.GetObject(index);
    if (!element.IsValid() && index >= 0 && index < array.Size()) {
        array.GetOrCreateObject(index);
        element = array.GetObject(index);
    }
    return element;
}

serialization::Object AppendSaveArrayElement(serialization::Array& array)
{
    if (!array.IsValid())
        return serialization::Object();
    // The old size is the new element's index: an array of 3 grows to 4 and the element is made at
    // 3.
    const int index = array.Size();
    array.Resize(index + 1);
    const serialization::Object element = GetOrCreateSaveArrayElement(array, index);
    // An array of another element type takes no element.
    if (!element.IsValid()) {
        // Takes back the slot added above, so a failed append leaves the size unchanged.
        array.Resize(index);
        return serialization::Object();
    }
    return element;
}

// Adds one entry more than the array has elements, after whatever `objects` already holds. An
// array with index 12 and two inline elements adds 12, 12, 12.
void AppendSaveArrayObjects(const serialization::Array& array, std::vector<int>& objects)
{
    objects.push_back(array.GetObjectIndex());
    const int count = array.Size();
    for (int index = 0; index < count; ++index)
        objects.push_back(array.GetObject(index).GetObjectIndex());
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

void RemoveSaveArrayElements(serialization::Array& array, const char* key, const Symbol& value)
{
    int index = 0;
    while (index < array.Size()) {
        // After a removal the next element moves into this position, so the index stays. Removing
        // B from A, B, B, C tests position 1 three times, and the size is read anew on each pass.
        if (array.GetObject(index).Get<Symbol>(key) == value)
            array.RemoveAtIndex(index);
        else
            ++index;
    }
}

serialization::Array GetOrCreateSaveArray(serialization::Object owner, const char* key, const char* structName)
{
    serialization::Array array = owner.GetArray(key);
    // An existing array is returned whatever its element type, without a check against
    // `structName`. Leaving on an empty owner also keeps GetDatabase from being used below without
    // a live object.
    if (array.IsValid() || !owner.IsValid())
        return array;
    const serialization::Struct definition =
        structName ? owner.GetDatabase()->GetStruct(structName) : serialization::Struct();
    const serialization::FieldType element =
        definition.IsValid() ? serialization::FieldType(serialization::TYPE_STRUCT, definition.GetIndex())
                             : serialization::FieldType(serialization::TYPE_OBJECT, 0);
    return owner.GetOrCreateArray(key, element, 0);
}

} // namespace qf::app
