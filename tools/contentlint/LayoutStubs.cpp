// Builds the grey-box layouts in the layout source's own JSON form: new
// entity, struct and array objects appended after the hand-made ones, and the
// new layouts appended to the root's layout list.
#include "LayoutStubs.h"

#include "ContractFiles.h"
#include "LayoutSourceFile.h"

#include <rapidjson/document.h>

#include <map>
#include <set>
#include <utility>

namespace zt::content {

namespace {

using rapidjson::Value;

// Rows of the stacked nodes, in points: each node is a row this tall, with
// this gap, inside a panel of this width and margin.
constexpr int kStubRowHeight = 20;
constexpr int kStubRowGap = 4;
// With a row of 20 and this gap, rows start 24 points apart.
constexpr int kStubWidth = 240;
constexpr int kStubMargin = 8;
// A clip of nominal length: one second at 30 frames a second.
constexpr float kStubClipFps = 30.0f;
constexpr int kStubClipFrames = 30;
constexpr const char* kStubFont = "default";

// Adds stubs to a document that the caller owns. Prepare must have returned true before AddStub is
// called, since it fills in the struct and enum positions, the layout list's index and the known
// names. Objects are appended and none is removed, so indexes stay valid throughout; references
// into the objects array do not, which is why the methods hand indexes to each other.
class StubBuilder {
public:
    explicit StubBuilder(rapidjson::Document& document) : m_Document(document), m_Allocator(document.GetAllocator()) {}

    bool Prepare(std::string& error)
    {
        if (!m_Document.IsObject() || !m_Document.HasMember("objects") || !m_Document["objects"].IsArray() ||
            m_Document["objects"].Empty() || !m_Document.HasMember("structs") || !m_Document["structs"].IsArray()) {
            error = "is not a layout source: no \"structs\" and \"objects\"";
            return false;
        }
        // Rect, Color and Size are used for struct fields, the other three for entity contents.
        // All are looked up before a stub is begun, so a source that lacks one fails with the
        // document unchanged.
        const char* structs[] = {"Rect", "Color", "Size", "Text", "SubLayout", "FillRect"};
        for (const char* name : structs)
            if (!FindIndex(m_Document["structs"], name, m_Structs[name])) {
                error = std::string("has no struct \"") + name + "\" to make stubs of";
                return false;
            }
        if (!m_Document.HasMember("enums") || !FindIndex(m_Document["enums"], "LoopType", m_LoopEnum)) {
            error = "has no enum \"LoopType\" to make clips of";
            return false;
        }
        Value& root = m_Document["objects"][0];
        m_LayoutList = -1;
        if (root.HasMember("fields") && root["fields"].IsArray())
            for (Value& field : root["fields"].GetArray())
                if (field.HasMember("name") && field["name"] == "Layouts" && field.HasMember("value") &&
                    field["value"].IsInt())
                    m_LayoutList = field["value"].GetInt();
        Value& objects = m_Document["objects"];
        // The list's object must have an "elements" array, because AddStub appends to it without
        // another check.
        if (m_LayoutList < 0 || m_LayoutList >= int(objects.Size()) || !objects[m_LayoutList].HasMember("elements") ||
            !objects[m_LayoutList]["elements"].IsArray()) {
            error = "has no \"Layouts\" list in its root";
            return false;
        }
        for (const Value& element : objects[m_LayoutList]["elements"].GetArray()) {
            // An entry that names no object is skipped, as this loop just gathers the names
            // already taken.
            if (!element.IsInt() || element.GetInt() < 0 || element.GetInt() >= int(objects.Size()))
                continue;
            const Value& layout = objects[element.GetInt()];
            if (layout.HasMember("fields") && layout["fields"].IsArray())
                for (const Value& field : layout["fields"].GetArray())
                    if (field.HasMember("name") && field["name"] == "name" && field.HasMember("value") &&
                        field["value"].IsString())
                        m_Existing.insert(field["value"].GetString());
        }
        return true;
    }

    // Knows the layouts read by Prepare and also each stub added since, helpers included.
    bool Has(const std::string& name) const { return m_Existing.count(name) != 0; }

    // `widgetClass`, when not empty, is the class of the layout's root, which
    // a sub-layout referring to it takes on.
    void AddStub(const LayoutContract& contract, const std::string& widgetClass = std::string())
    {
        // Top-level nodes in contract order, each with its inner nodes.
        std::vector<std::string> order;
        std::map<std::string, std::string> kinds;
        std::map<std::string, std::vector<LayoutContract::Node>> inner;
        for (const LayoutContract::Node& node : contract.m_Nodes) {
            // Without a slash, find gives npos and substr keeps the whole path as the top name. A
            // path "a/b/c" files "b/c" under "a", and the next level splits it again.
            const size_t slash = node.m_Path.find('/');
            const std::string top = node.m_Path.substr(0, slash);
            if (!kinds.count(top)) {
                order.push_back(top);
                // A node first met through an inner path counts as a group until a row of its own
                // gives its kind, so "a/b" may stand before or after "a" in the contract.
                kinds[top] = "group";
            }
            if (slash == std::string::npos)
                kinds[top] = node.m_Kind;
            else
                inner[top].push_back(LayoutContract::Node{node.m_Path.substr(slash + 1), node.m_Kind});
        }
        std::vector<int> entities;
        entities.push_back(AddPanel());
        for (size_t row = 0; row < order.size(); ++row) {
            const std::string& name = order[row];
            // Rows 0, 1 and 2 start at 8, 32 and 56.
            const int top = kStubMargin + int(row) * (kStubRowHeight + kStubRowGap);
            const std::string& kind = kinds[name];
            if (kind == "text" && !inner.count(name)) {
                entities.push_back(AddText(name, top));
                continue;
            }
            // A node with a widget class or inner nodes is a sub-layout of
            // a helper stub that holds them.
            LayoutContract helper;
            // Names grow with the depth: node "b" inside node "a" of layout "L" ends up in the
            // helper "L__a__b".
            helper.m_Name = contract.m_Name + "__" + name;
            helper.m_Nodes = inner[name];
            // The clips the node must have as a sub-layout are the helper's
            // own; those of nodes inside it go down with them.
            const std::string prefix = name + "/";
            // For the node "a", a clip listed under "a" becomes a clip of the helper, and one
            // listed under "a/b" is handed down under "b". The slash in the prefix keeps a sibling
            // such as "ab/c" from matching.
            for (const auto& [path, clip] : contract.m_NodeClips) {
                if (path == name)
                    helper.m_Clips.push_back(clip);
                else if (path.compare(0, prefix.size(), prefix) == 0)
                    helper.m_NodeClips.emplace_back(path.substr(prefix.size()), clip);
            }
            // Lengths are looked up by clip name alone, so the whole table goes down to each
            // level.
            helper.m_ClipFrames = contract.m_ClipFrames;
            // A layout that already has the helper's name is used as it is, even a hand-made one.
            // The recursion ends because each level takes one segment off the paths.
            if (!Has(helper.m_Name))
                AddStub(helper, kind == "text" || kind == "group" ? std::string() : kind);
            entities.push_back(AddSubLayout(name, top, helper.m_Name));
        }
        // Three rows give 16 + 3 * 24 = 88, which counts a gap after the last row too; no rows
        // give the two margins, 16.
        const int height = kStubMargin * 2 + int(order.size()) * (kStubRowHeight + kStubRowGap);
        std::vector<int> clips;
        for (const std::string& clip : contract.m_Clips) {
            const auto frames = contract.m_ClipFrames.find(clip);
            clips.push_back(AddClip(clip, frames == contract.m_ClipFrames.end() ? kStubClipFrames : frames->second));
        }

        Value fields(rapidjson::kArrayType);
        fields.PushBack(Field("name", "TYPE_STRING", Text(contract.m_Name)), m_Allocator);
        if (!widgetClass.empty())
            fields.PushBack(Field("widget_class", "TYPE_STRING", Text(widgetClass)), m_Allocator);
        Value size(rapidjson::kObjectType);
        size.AddMember("width", kStubWidth, m_Allocator);
        size.AddMember("height", height, m_Allocator);
        fields.PushBack(StructField("default_size", "Size", std::move(size)), m_Allocator);
        // Without clips the field is left out instead of pointing at an empty array.
        if (!clips.empty())
            fields.PushBack(Field("clips", "TYPE_OBJECT", Value(AddArray(clips))), m_Allocator);
        fields.PushBack(Field("entities", "TYPE_OBJECT", Value(AddArray(entities))), m_Allocator);
        const int layout = AddObject(std::move(fields));
        // The list is looked up anew through its index, since the objects appended above can have
        // moved the array's storage. The layout enters the list after its entities, clips and
        // helpers exist.
        m_Document["objects"][m_LayoutList]["elements"].PushBack(layout, m_Allocator);
        // Recorded so that Has answers for this stub from now on.
        m_Existing.insert(contract.m_Name);
    }

private:
    static bool FindIndex(const Value& list, const char* name, int& index)
    {
        if (!list.IsArray())
            return false;
        for (rapidjson::SizeType at = 0; at < list.Size(); ++at)
            if (list[at].IsObject() && list[at].HasMember("name") && list[at]["name"] == name) {
                // The position is the result because a field's "parameter" refers to a struct or
                // enum by its place in the list.
                index = int(at);
                return true;
            }
        return false;
    }

    // Copies the characters into the document's allocator, so the string passed in may be a
    // temporary.
    Value Text(const std::string& text) { return Value(text.c_str(), rapidjson::SizeType(text.size()), m_Allocator); }

    Value Field(const char* name, const char* type, Value value)
    {
        Value field(rapidjson::kObjectType);
        field.AddMember("name", Value(name, m_Allocator), m_Allocator);
        field.AddMember("type", Value(type, m_Allocator), m_Allocator);
        // RapidJSON's AddMember moves the value in and leaves the argument null, so a value can be
        // added once.
        field.AddMember("value", value, m_Allocator);
        return field;
    }

    Value StructField(const char* name, const char* structName, Value value)
    {
        Value field(rapidjson::kObjectType);
        field.AddMember("name", Value(name, m_Allocator), m_Allocator);
        field.AddMember("type", "TYPE_STRUCT", m_Allocator);
        // The name must be one that Prepare looked up: for another, operator[] would insert 0 and
        // the field would silently refer to the first struct.
        field.AddMember("parameter", m_Structs[structName], m_Allocator);
        field.AddMember("value", value, m_Allocator);
        return field;
    }

    int Append(Value object)
    {
        Value& objects = m_Document["objects"];
        objects.PushBack(object, m_Allocator);
        // The new object's index, which other objects store as their reference to it.
        return int(objects.Size()) - 1;
    }

    int AddObject(Value fields)
    {
        Value object(rapidjson::kObjectType);
        object.AddMember("kind", "object", m_Allocator);
        object.AddMember("fields", fields, m_Allocator);
        return Append(std::move(object));
    }

    int AddStruct(const char* structName, Value values)
    {
        Value object(rapidjson::kObjectType);
        object.AddMember("kind", "struct", m_Allocator);
        // Struct objects carry the struct's name here, unlike StructField, which writes its index.
        object.AddMember("struct", Value(structName, m_Allocator), m_Allocator);
        object.AddMember("values", values, m_Allocator);
        return Append(std::move(object));
    }

    int AddArray(const std::vector<int>& indexes)
    {
        Value elements(rapidjson::kArrayType);
        for (int index : indexes)
            elements.PushBack(index, m_Allocator);
        Value object(rapidjson::kObjectType);
        object.AddMember("kind", "array", m_Allocator);
        object.AddMember("type", "TYPE_OBJECT", m_Allocator);
        object.AddMember("elements", elements, m_Allocator);
        return Append(std::move(object));
    }

    Value Point(int x, int y, int anchorX, int anchorY)
    {
        Value point(rapidjson::kObjectType);
        point.AddMember("x", x, m_Allocator);
        point.AddMember("y", y, m_Allocator);
        point.AddMember("anchor_x", anchorX, m_Allocator);
        point.AddMember("anchor_y", anchorY, m_Allocator);
        return point;
    }

    // The fields every entity has; `top` < 0 fills the parent.
    Value EntityFields(const std::string& name, int top, uint8_t grey)
    {
        Value rect(rapidjson::kObjectType);
        if (top < 0) {
            rect.AddMember("top_left", Point(0, 0, 0, 0), m_Allocator);
            rect.AddMember("bottom_right", Point(0, 0, 1, 1), m_Allocator);
        } else {
            // A row at 32 runs from x 8 on anchor 0 to x -8 on anchor 1, and from y 32 to 52. Both
            // y values use anchor 0, so a row keeps its height whatever the parent's is.
            rect.AddMember("top_left", Point(kStubMargin, top, 0, 0), m_Allocator);
            rect.AddMember("bottom_right", Point(-kStubMargin, top + kStubRowHeight, 1, 0), m_Allocator);
        }
        Value color(rapidjson::kObjectType);
        // One value for all three channels gives a grey; the callers pass 128 for the panel, 32
        // for texts and 200 for sub-layouts, which tells them apart on screen.
        color.AddMember("r", grey, m_Allocator);
        color.AddMember("g", grey, m_Allocator);
        color.AddMember("b", grey, m_Allocator);
        color.AddMember("a", 255, m_Allocator);
        Value fields(rapidjson::kArrayType);
        fields.PushBack(Field("entityid", "TYPE_SYMBOL", Text(name)), m_Allocator);
        fields.PushBack(StructField("rect", "Rect", std::move(rect)), m_Allocator);
        fields.PushBack(StructField("color", "Color", std::move(color)), m_Allocator);
        fields.PushBack(Field("visible", "TYPE_BOOL", Value(true)), m_Allocator);
        return fields;
    }

    int AddPanel()
    {
        Value fields = EntityFields("_greybox", -1, 128);
        // The content is appended before the entity, because the entity's "content" field holds
        // its index; AddText and AddSubLayout keep the same order.
        const int content = AddStruct("FillRect", Value(rapidjson::kObjectType));
        fields.PushBack(Field("content", "TYPE_OBJECT", Value(content)), m_Allocator);
        return AddObject(std::move(fields));
    }

    int AddText(const std::string& name, int top)
    {
        Value values(rapidjson::kObjectType);
        values.AddMember("case_transform", 0, m_Allocator);
        values.AddMember("halign", 0, m_Allocator);
        values.AddMember("valign", 2, m_Allocator);
        values.AddMember("overflow", 1, m_Allocator);
        values.AddMember("font", Value(kStubFont, m_Allocator), m_Allocator);
        values.AddMember("stringid", "", m_Allocator);
        // The node's name shows where the game's text will go.
        values.AddMember("mock_string", Text(name), m_Allocator);
        values.AddMember("formatting", false, m_Allocator);
        values.AddMember("line_height_modifier", 0, m_Allocator);
        Value fields = EntityFields(name, top, 32);
        const int content = AddStruct("Text", std::move(values));
        fields.PushBack(Field("content", "TYPE_OBJECT", Value(content)), m_Allocator);
        return AddObject(std::move(fields));
    }

    int AddSubLayout(const std::string& name, int top, const std::string& layout)
    {
        Value values(rapidjson::kObjectType);
        // The sub-layout refers to its layout by name and not by index, so it works alike for a
        // helper just made and for a layout that was there before.
        values.AddMember("layout", Text(layout), m_Allocator);
        Value fields = EntityFields(name, top, 200);
        const int content = AddStruct("SubLayout", std::move(values));
        fields.PushBack(Field("content", "TYPE_OBJECT", Value(content)), m_Allocator);
        return AddObject(std::move(fields));
    }

    int AddClip(const std::string& name, int frames)
    {
        Value fields(rapidjson::kArrayType);
        fields.PushBack(Field("name", "TYPE_SYMBOL", Text(name)), m_Allocator);
        // Given as a double so that the JSON number is written with a fraction, 30.0, in keeping
        // with the float type.
        fields.PushBack(Field("fps", "TYPE_FLOAT", Value(double(kStubClipFps))), m_Allocator);
        fields.PushBack(Field("start_frame", "TYPE_INT32", Value(0)), m_Allocator);
        // With the start at 0, the end frame is also the clip's length: 45 frames at 30 a second
        // last 1.5 seconds.
        fields.PushBack(Field("end_frame", "TYPE_INT32", Value(frames)), m_Allocator);
        // Built by hand because an enum field needs a "parameter" with the enum's position, which
        // Field does not write.
        Value loop(rapidjson::kObjectType);
        loop.AddMember("name", "loop", m_Allocator);
        loop.AddMember("type", "TYPE_ENUM", m_Allocator);
        loop.AddMember("parameter", m_LoopEnum, m_Allocator);
        loop.AddMember("value", 0, m_Allocator);
        fields.PushBack(loop, m_Allocator);
        return AddObject(std::move(fields));
    }

    rapidjson::Document& m_Document;
    rapidjson::Document::AllocatorType& m_Allocator;
    std::map<std::string, int> m_Structs;
    int m_LoopEnum = -1;
    // Index of the object that holds the layout list, kept as a number because appending objects
    // can move them.
    int m_LayoutList = -1;
    std::set<std::string> m_Existing;
};

} // namespace

// Reads both inputs, adds a stub for each contract layout the source lacks, and writes the result
// once at the end, so a failure before that leaves `outPath` untouched. `added` gets the
// contract's names and not those of the helpers made along the way.
bool WriteLayoutStubs(const std::string& handmadePath, const std::string& contractPath, const std::string& outPath,
                      std::vector<std::string>& added, std::string& error)
{
    std::vector<LayoutContract> contracts;
    if (!ReadLayoutsContract(contractPath, contracts, error)) {
        // The contract reader's message names a line or entry but not the file, so the path is put
        // in front; ReadLayoutSourceFile below already includes its own.
        error = contractPath + ": " + error;
        return false;
    }
    rapidjson::Document document;
    if (!ReadLayoutSourceFile(handmadePath, document, error))
        return false;
    StubBuilder builder(document);
    if (!builder.Prepare(error)) {
        error = handmadePath + ": " + error;
        return false;
    }
    // Has is asked again for each contract, so a name listed twice, or one already made as a
    // helper, is not added a second time.
    for (const LayoutContract& contract : contracts)
        if (!builder.Has(contract.m_Name)) {
            builder.AddStub(contract, contract.m_WidgetClass);
            added.push_back(contract.m_Name);
        }
    return WriteLayoutSourceFile(outPath, document, error);
}

} // namespace zt::content
