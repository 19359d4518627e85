// Each key is read as an object first and, when it is not one, as an array.
#include "qf/serialization/PathWalk.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <cstring>

namespace qf::serialization::internal {

namespace {

// A whole decimal index below `size`.
bool ParseIndex(const char* first, const char* last, int size, int& index)
{
    if (first == last)
        return false;
    long long value = 0;
    for (const char* p = first; p != last; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        // Checking after each digit keeps the value below an int, so the next multiplication
        // cannot overflow however long the key is. With size 3, "12" fails at its second digit;
        // with size 0 each index fails.
        if (value >= size)
            return false;
    }
    index = int(value);
    return true;
}

} // namespace

Object FindObjectPath(const Object* object, const Array* array, const char* path)
{
    if (!path || (!object && !array))
        return Object();
    if (*path == '#')
        ++path;
    Object currentObject = object ? *object : Object();
    Array currentArray = array ? *array : Array();
    // An object wins when both starts are given; the array is used only without one.
    bool inArray = !object;
    for (;;) {
        const char* end = std::strchr(path, '#');
        const bool last = end == nullptr;
        if (!end)
            end = path + std::strlen(path);
        Object next;
        Array nextArray;
        if (inArray) {
            int index = 0;
            if (!ParseIndex(path, end, currentArray.Size(), index))
                return Object();
            next = currentArray.GetObject(index);
            // An array is tried only for an inner key, because a path has to end at an object.
            if (!last && !next.IsValid())
                nextArray = currentArray.GetArray(index);
        } else {
            const CString key(path, size_t(end - path));
            next = currentObject.GetObject(key.c_str());
            if (!last && !next.IsValid())
                nextArray = currentObject.GetArray(key.c_str());
        }
        // For "a#2#b" from an object, "a" gives an array, "2" its element and "b" the object
        // returned here.
        if (last)
            return next.IsValid() ? next : Object();
        if (next.IsValid()) {
            currentObject = next;
            inArray = false;
        } else if (nextArray.GetObjectIndex() != -1) {
            currentArray = nextArray;
            inArray = true;
        } else {
            return Object();
        }
        // Steps over the separator. A path ending in "#" therefore leaves an empty last key, which
        // no array accepts as an index.
        path = end + 1;
    }
}

} // namespace qf::serialization::internal
