// Merges a device's layout source over the common one in the sources' own
// JSON form: the device's layouts are copied in after the common objects,
// the layout list points at them, and what only the replaced layouts used
// is dropped, keeping every remaining object in its order.
#include "LayoutOverlay.h"

#include "LayoutSourceFile.h"

#include <rapidjson/document.h>

#include <cstring>
#include <functional>

namespace zt::content {

namespace {

using rapidjson::Value;

// Guarantees the outer shape that later code indexes without asking: "objects", "structs" and
// "enums" are arrays, and "objects" has at least one entry because its entry 0 is read as the
// root. What stands inside the arrays is not checked here, so the helpers below test each member
// before they use it.
bool ReadLayoutSource(const std::string& path, rapidjson::Document& document, std::string& error)
{
    if (!ReadLayoutSourceFile(path, document, error))
        return false;
    if (!document.IsObject() || !document.HasMember("objects") || !document["objects"].IsArray() ||
        document["objects"].Empty() || !document.HasMember("structs") || !document["structs"].IsArray() ||
        !document.HasMember("enums") || !document["enums"].IsArray()) {
        error = path + ": is not a layout source: no \"structs\", \"enums\" and \"objects\"";
        return false;
    }
    return true;
}

// The index of the root's layout list, or -1.
int FindLayoutList(const rapidjson::Document& document)
{
    const Value& objects = document["objects"];
    const Value& root = objects[0];
    if (!root.IsObject() || !root.HasMember("fields") || !root["fields"].IsArray())
        return -1;
    for (const Value& field : root["fields"].GetArray())
        if (field.IsObject() && field.HasMember("name") && field["name"] == "Layouts" && field.HasMember("value") &&
            field["value"].IsInt()) {
            const int list = field["value"].GetInt();
            // Index 0 is the root itself, so a list has to stand above it. A "Layouts" field that
            // points at anything but an array object is passed over, and the search ends in -1.
            if (list > 0 && list < int(objects.Size()) && objects[list].IsObject() &&
                objects[list].HasMember("elements") && objects[list]["elements"].IsArray())
                return list;
        }
    return -1;
}

std::string LayoutName(const Value& layout)
{
    if (layout.IsObject() && layout.HasMember("fields") && layout["fields"].IsArray())
        for (const Value& field : layout["fields"].GetArray())
            if (field.IsObject() && field.HasMember("name") && field["name"] == "name" && field.HasMember("value") &&
                field["value"].IsString())
                return field["value"].GetString();
    return std::string();
}

// The object index of an enum's value list when it names one of `count`.
const Value* EnumValues(const Value& declaration, int count)
{
    if (!declaration.IsObject() || !declaration.HasMember("values") || !declaration["values"].IsInt())
        return nullptr;
    // The result points at the "values" member and not at the list it names: null says there is no
    // usable index, and the callers read the index with GetInt().
    const int index = declaration["values"].GetInt();
    return index >= 0 && index < count ? &declaration["values"] : nullptr;
}

// Both sources declare the same enums, by name and value names, wherever
// their value lists stand.
bool SameEnums(const rapidjson::Document& base, const rapidjson::Document& overlay)
{
    const Value& a = base["enums"];
    const Value& b = overlay["enums"];
    if (a.Size() != b.Size())
        return false;
    // Enums are compared pair by pair in declaration order, since fields refer to an enum by its
    // position.
    for (rapidjson::SizeType at = 0; at < a.Size(); ++at) {
        const Value* aValues = EnumValues(a[at], int(base["objects"].Size()));
        const Value* bValues = EnumValues(b[at], int(overlay["objects"].Size()));
        if (!a[at].IsObject() || !b[at].IsObject() || !a[at].HasMember("name") || !b[at].HasMember("name") ||
            a[at]["name"] != b[at]["name"] || (aValues == nullptr) != (bValues == nullptr))
            return false;
        // The value lists are compared by content, as their indexes may differ: in the test the
        // same list is object 1 of the base and object 3 of the device. Comparing the declarations
        // whole would refuse such a pair.
        if (aValues && base["objects"][aValues->GetInt()] != overlay["objects"][bValues->GetInt()])
            return false;
    }
    return true;
}

// Calls `visit` with every object reference a value of the type holds; a
// struct's values are walked by its declaration. False when `visit` is.
class References {
public:
    using Visit = std::function<bool(Value& reference)>;

    // Keeps a reference to the struct declarations, which must outlive this object.
    explicit References(const Value& structs) : m_Structs(structs) {}

    bool InObject(Value& object, const Visit& visit) const
    {
        if (!object.IsObject() || !object.HasMember("kind") || !object["kind"].IsString())
            return true;
        const std::string kind = object["kind"].GetString();
        if (kind == "object" && object.HasMember("fields") && object["fields"].IsArray()) {
            for (Value& field : object["fields"].GetArray())
                if (field.IsObject() && field.HasMember("value") && !InValue(field, field["value"], visit))
                    return false;
        } else if (kind == "array" && object.HasMember("elements") && object["elements"].IsArray()) {
            // An array states its element type once, on the array object itself, so that object
            // serves as the `typed` of each element.
            for (Value& element : object["elements"].GetArray())
                if (!InValue(object, element, visit))
                    return false;
        } else if (kind == "struct" && object.HasMember("struct") && object["struct"].IsString() &&
                   object.HasMember("values")) {
            // A struct object gives its struct by name, while a field of struct type gives it by
            // index in "parameter". An unknown name yields a null declaration, which counts as
            // holding no references.
            return InStruct(FindStruct(object["struct"].GetString()), object["values"], visit);
        }
        return true;
    }

private:
    // `typed` carries the value's "type" and "parameter".
    bool InValue(const Value& typed, Value& value, const Visit& visit) const
    {
        if (!typed.HasMember("type") || !typed["type"].IsString())
            return true;
        const char* type = typed["type"].GetString();
        // A negative or non-integer value is no reference and passes without a visit, so a visitor
        // can rely on an index of 0 or more but must check the upper bound itself.
        if (std::strcmp(type, "TYPE_OBJECT") == 0)
            return !value.IsInt() || value.GetInt() < 0 || visit(value);
        if (std::strcmp(type, "TYPE_STRUCT") == 0 && typed.HasMember("parameter") && typed["parameter"].IsInt()) {
            const int index = typed["parameter"].GetInt();
            return index < 0 || index >= int(m_Structs.Size()) || InStruct(&m_Structs[index], value, visit);
        }
        return true;
    }

    // The declaration decides what is a reference: in the test's SubLayout, "subproperties" of 1
    // is visited because it is declared TYPE_OBJECT, and "layout" is not. The recursion follows
    // the nesting of the JSON values, so it ends where they end even if a struct is declared to
    // hold itself.
    bool InStruct(const Value* declaration, Value& values, const Visit& visit) const
    {
        if (declaration == nullptr || !values.IsObject() || !declaration->HasMember("fields") ||
            !(*declaration)["fields"].IsArray())
            return true;
        for (const Value& field : (*declaration)["fields"].GetArray()) {
            if (!field.IsObject() || !field.HasMember("name") || !field["name"].IsString())
                continue;
            const auto member = values.FindMember(field["name"]);
            if (member != values.MemberEnd() && !InValue(field, member->value, visit))
                return false;
        }
        return true;
    }

    const Value* FindStruct(const char* name) const
    {
        for (const Value& declaration : m_Structs.GetArray())
            if (declaration.IsObject() && declaration.HasMember("name") && declaration["name"] == name)
                return &declaration;
        return nullptr;
    }

    const Value& m_Structs;
};

// The objects reachable from `starts`, in ascending order as a map from old
// index to new (-1 for the others), numbered from `first`; false with a
// message on a reference to no object.
bool NumberReachable(Value& objects, const References& references, const std::vector<int>& starts, int first,
                     std::vector<int>& numbers, std::string& error)
{
    // The starts are used as indexes unchecked, so the caller must pass valid ones; duplicates
    // among them are harmless.
    const int count = int(objects.Size());
    std::vector<bool> reached(size_t(count), false);
    std::vector<int> work;
    for (int start : starts)
        if (!reached[size_t(start)]) {
            // An object is marked when it is put on the work list, not when it is taken off, so it
            // is queued once and reference cycles come to an end.
            reached[size_t(start)] = true;
            work.push_back(start);
        }
    while (!work.empty()) {
        const int index = work.back();
        work.pop_back();
        const bool ok = references.InObject(objects[rapidjson::SizeType(index)], [&](Value& reference) {
            const int target = reference.GetInt();
            if (target >= count) {
                error = "object " + std::to_string(index) + " refers to object " + std::to_string(target) +
                        ", which does not exist";
                return false;
            }
            if (!reached[size_t(target)]) {
                reached[size_t(target)] = true;
                work.push_back(target);
            }
            return true;
        });
        if (!ok)
            return false;
    }
    // Numbers are given in a second pass by old index, not in the order of discovery, which keeps
    // the objects' order. In the test the device's layouts 4 and 7 reach 1, 4, 5, 6 and 7;
    // numbered from 7 these become 7 to 11, and 0, 2 and 3 stay at -1.
    numbers.assign(size_t(count), -1);
    int next = first;
    for (int index = 0; index < count; ++index)
        if (reached[size_t(index)])
            numbers[size_t(index)] = next++;
    return true;
}

// Copies the numbered objects of `from`, in order, to the end of `to`, with
// their references renumbered.
void CopyNumbered(Value& from, const References& references, const std::vector<int>& numbers, Value& to,
                  rapidjson::Document::AllocatorType& allocator)
{
    for (rapidjson::SizeType index = 0; index < from.Size(); ++index) {
        if (numbers[index] < 0)
            continue;
        // The deep copy is renumbered and `from` keeps its old indexes, which the caller still
        // needs to look up layout names. `from` and `to` must be different arrays, because
        // appending can move the elements of `to`.
        Value copy(from[index], allocator);
        references.InObject(copy, [&](Value& reference) {
            // The lookup cannot give -1: NumberReachable walked the same references and numbered
            // each target of a numbered object.
            reference.SetInt(numbers[size_t(reference.GetInt())]);
            return true;
        });
        to.PushBack(copy, allocator);
    }
}

} // namespace

// Works on the base document in memory: appends the overlay's reachable objects, redirects the
// layout list to them, then sweeps out what the root and the enums no longer reach. The names are
// added to `replaced` and `added` without clearing them, and they may already be there when a
// later step returns false.
bool WriteLayoutOverlay(const std::string& basePath, const std::string& overlayPath, const std::string& outPath,
                        std::vector<std::string>& replaced, std::vector<std::string>& added, std::string& error)
{
    rapidjson::Document base;
    rapidjson::Document overlay;
    if (!ReadLayoutSource(basePath, base, error) || !ReadLayoutSource(overlayPath, overlay, error))
        return false;
    // Objects name their structs and enums by index: both sources must
    // declare them alike.
    if (base["structs"] != overlay["structs"] || !SameEnums(base, overlay)) {
        error = overlayPath + ": declares other structs or enums than " + basePath;
        return false;
    }
    const int baseList = FindLayoutList(base);
    const int overlayList = FindLayoutList(overlay);
    if (baseList < 0 || overlayList < 0) {
        error = (baseList < 0 ? basePath : overlayPath) + ": has no \"Layouts\" list in its root";
        return false;
    }
    rapidjson::Document::AllocatorType& allocator = base.GetAllocator();
    Value& objects = base["objects"];
    // The base's declarations serve for walking both documents, which the comparison of the
    // structs above makes valid.
    const References references(base["structs"]);

    // The overlay's layouts and what they use, after the base's objects.
    std::vector<int> overlayLayouts;
    // Refusing the root and indexes out of range here also gives NumberReachable the valid starts
    // it needs.
    for (const Value& element : overlay["objects"][overlayList]["elements"].GetArray()) {
        if (!element.IsInt() || element.GetInt() <= 0 || element.GetInt() >= int(overlay["objects"].Size())) {
            error = overlayPath + ": its layout list names no object";
            return false;
        }
        overlayLayouts.push_back(element.GetInt());
    }
    std::vector<int> numbers;
    // Numbering starts at the base's object count, so that each copy's number is the position it
    // gets when CopyNumbered appends it.
    if (!NumberReachable(overlay["objects"], references, overlayLayouts, int(objects.Size()), numbers, error)) {
        error = overlayPath + ": " + error;
        return false;
    }
    CopyNumbered(overlay["objects"], references, numbers, objects, allocator);

    // Taken after the copies are appended, since growing the objects array can move its elements
    // and would leave an earlier reference dangling.
    Value& list = objects[baseList]["elements"];
    for (int layout : overlayLayouts) {
        const std::string name = LayoutName(overlay["objects"][rapidjson::SizeType(layout)]);
        const int copied = numbers[size_t(layout)];
        bool found = false;
        for (Value& element : list.GetArray())
            if (element.IsInt() && element.GetInt() >= 0 && element.GetInt() < int(objects.Size()) &&
                LayoutName(objects[rapidjson::SizeType(element.GetInt())]) == name) {
                // Just the list entry is redirected; the old layout object stays until the sweep
                // below. In the test the list [3, 5] becomes [8, 5] for "a", and the new "c" makes
                // it [8, 5, 11].
                element.SetInt(copied);
                found = true;
                break;
            }
        if (!found)
            list.PushBack(copied, allocator);
        (found ? replaced : added).push_back(name);
    }

    // What only the replaced layouts used goes; the root and the enums'
    // value lists stay.
    std::vector<int> roots {0};
    // The enums' value lists are named by declarations and not by object references, so the walk
    // would not find them from the root; without these starts they would be dropped.
    for (Value& declaration : base["enums"].GetArray())
        if (const Value* values = EnumValues(declaration, int(objects.Size())))
            roots.push_back(values->GetInt());
    // In the test 12 objects are left after the merge and the old "a" (3) and its list (4) are not
    // reached, so 5 to 11 move down to 3 to 9 and 10 objects remain.
    if (!NumberReachable(objects, references, roots, 0, numbers, error)) {
        error = basePath + ": " + error;
        return false;
    }
    Value kept(rapidjson::kArrayType);
    CopyNumbered(objects, references, numbers, kept, allocator);
    objects.Swap(kept);
    // The declarations still hold the old indexes and are moved to the new ones here. The bound is
    // the size of `numbers`, which is the object count before the sweep, as `objects` may now be
    // shorter.
    for (Value& declaration : base["enums"].GetArray())
        if (declaration.IsObject() && declaration.HasMember("values") && declaration["values"].IsInt() &&
            declaration["values"].GetInt() >= 0 && declaration["values"].GetInt() < int(numbers.size()))
            declaration["values"].SetInt(numbers[size_t(declaration["values"].GetInt())]);

    // The sole write to `outPath`, after all checks, so a failure before this leaves an existing
    // file as it was.
    return WriteLayoutSourceFile(outPath, base, error);
}

} // namespace zt::content
