// Layout and font databases written in code, for tests and benchmarks: their
// shared structures declared with the fields (and enumerations with the
// names) in another order than the engine's, so that reading binds by name.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/Symbol.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace qf::scene2d_new::layouts {

// The image of a database, as its file holds it.
inline std::string LayoutTestImage(serialization::Database& database)
{
    // Saves into memory instead of a file. The string is built with an explicit length because the
    // image is binary and may contain zero bytes, and a failed save gives an empty string.
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Declares what layout and font databases share.
class LayoutTestDatabase {
public:
    using Object = serialization::Object;
    using Array = serialization::Array;
    using FieldType = serialization::FieldType;

    // The order of the calls matters: a field that holds a structure stores that structure's
    // index, so "Point" has to exist before "Rect" is given its corners. The enumerations come
    // here too, so that derived databases can refer to their indices.
    LayoutTestDatabase()
    {
        using namespace serialization;
        // The engine's point runs x, y, anchor_x, anchor_y. Read by position instead of by name,
        // this one would put the vertical anchor into x.
        m_Point = Declare("Point", {{"anchor_y", TYPE_FLOAT}, {"y", TYPE_FLOAT}, {"x", TYPE_FLOAT}, {"anchor_x", TYPE_FLOAT}});
        // Declare gives its fields the type index 0, which suits primitive types. The corners need
        // the index of "Point", so their fields are added by hand.
        m_Rect = m_Database.CreateStruct("Rect");
        m_Rect.AddField("bottom_right", FieldType(TYPE_STRUCT, m_Point.GetIndex()));
        m_Rect.AddField("top_left", FieldType(TYPE_STRUCT, m_Point.GetIndex()));
        m_Color = Declare("Color", {{"a", TYPE_UINT8}, {"b", TYPE_UINT8}, {"g", TYPE_UINT8}, {"r", TYPE_UINT8}});
        // The height is stored in 16 bits although the native field has 32, so reading has to cope
        // with a differing type as well as a differing order. Heights used in tests have to fit 16
        // bits.
        m_Size = Declare("Size", {{"height", TYPE_INT16}, {"width", TYPE_INT32}});
        m_Root = m_Database.GetRoot();
        // Stored in another order than the engine's values; the first name
        // is what a missing key stands for.
        m_BlendMode = DeclareEnum("BlendMode", {"Alpha", "Opaque", "Add", "AlphaPremultiplied", "AlphaAdd"});
        // Here UPPERCASE is stored as 3 while its native value is 1, so a reader that forgets to
        // translate gets MIXED.
        m_CaseTransform = DeclareEnum("CaseTransform", {"NONE", "MIXED", "LOWERCASE", "UPPERCASE"});
        m_LoopType = DeclareEnum("LoopType", {"Stop", "PingPong", "Loop"});
        // The first name differs from the engine's: a stored 0 means "Stretch", native 1, and not
        // "None", native 0.
        m_StretchMode = DeclareEnum("StretchMode", {"Stretch", "Repeat", "None"});
        m_HAlignment = DeclareEnum("HAlignmentType", {"LEFT", "RIGHT", "HCENTER"});
        m_VAlignment = DeclareEnum("VAlignmentType", {"TOP", "BOTTOM", "VCENTER", "BASELINE"});
        m_TextOverflow = DeclareEnum("TextOverflow", {"NONE", "PINGPONG", "SCROLLING", "WRAPPED"});
    }

    serialization::Database& GetDatabase() { return m_Database; }
    Object GetRoot() const { return m_Root; }

    // The channels are set by name, so their stored order doesn't matter here. Each is stored in
    // one unsigned byte and has to lie between 0 and 255.
    Object MakeColor(int r, int g, int b, int a)
    {
        Object color = m_Database.CreateObject(m_Color);
        color.Set("r", r);
        color.Set("g", g);
        color.Set("b", b);
        color.Set("a", a);
        return color;
    }
    Object MakeSize(int width, int height)
    {
        Object size = m_Database.CreateObject(m_Size);
        size.Set("width", width);
        size.Set("height", height);
        return size;
    }
    // Left, top and their anchors; right, bottom and theirs.
    Object MakeRect(std::initializer_list<float> edges)
    {
        // Reads two groups of four without looking at the size, so `edges` has to hold eight
        // values. {0, 0, 0, 0, 0, 0, 1, 1} puts the first corner at the parent's top left and
        // anchors the second to its bottom right: the rectangle fills its parent.
        const float* e = edges.begin();
        Object rect = m_Database.CreateObject(m_Rect);
        for (const char* corner : {"top_left", "bottom_right"}) {
            // The corner is written through this object and not set back afterwards, so it has to
            // refer to the structure inside `rect`.
            Object point = rect.GetObject(corner);
            point.Set("x", e[0]);
            point.Set("y", e[1]);
            point.Set("anchor_x", e[2]);
            point.Set("anchor_y", e[3]);
            e += 4;
        }
        return rect;
    }
    // Stores the position of `name` in the enumeration under `key`.
    void SetEnum(Object object, const char* key, const serialization::Enum& enumeration, const char* name)
    {
        // The position alone would be ambiguous, so the field's type also names the enumeration it
        // belongs to. "PingPong" in the loop types is stored as 1, for which the engine's own
        // number is 2.
        object.Set(key, enumeration.GetValue(name), FieldType(serialization::TYPE_ENUM, enumeration.GetIndex()));
    }
    // Appends `element` to the array of objects under `key`, made when absent.
    static void Append(Object object, const char* key, const Object& element)
    {
        // A new array starts with length 0, so the first element takes the same path as later
        // ones: grow by one, then fill the last place.
        Array array = object.GetOrCreateArray(key, FieldType(serialization::TYPE_OBJECT, 0), 0);
        const int count = array.Size();
        array.Resize(count + 1);
        array.Set(count, element);
    }

    serialization::Struct Declare(const char* name,
                                  std::initializer_list<std::pair<const char*, serialization::PrimitiveType>> fields)
    {
        serialization::Struct declared = m_Database.CreateStruct(name);
        // The order of the list becomes the order of the fields. With the index 0 this suits
        // primitive types; a structure or enumeration field needs AddField with the index of its
        // type.
        for (const auto& [field, type] : fields)
            declared.AddField(field, FieldType(type, 0));
        return declared;
    }
    serialization::Enum DeclareEnum(const char* name, std::initializer_list<const char*> names)
    {
        // The names live in an array of their own under the root, "enum_BlendMode" for instance,
        // and the enumeration refers to it by object index. The position of a name in that array
        // is the number stored for it. A second call with the same name would reach the same
        // array.
        Array values = m_Database.GetRoot().GetOrCreateArray(
            (std::string("enum_") + name).c_str(), FieldType(serialization::TYPE_CSTRING, 0), int(names.size()));
        int i = 0;
        for (const char* value : names)
            values.Set(i++, value);
        return m_Database.CreateEnumWithArray(name, values.GetObjectIndex());
    }

    // Declared first, so it is constructed before the handles below that refer into it and
    // destroyed after them.
    serialization::Database m_Database;
    Object m_Root;
    serialization::Struct m_Point, m_Rect, m_Color, m_Size;
    serialization::Enum m_BlendMode, m_CaseTransform, m_LoopType, m_StretchMode, m_HAlignment, m_VAlignment,
        m_TextOverflow;
};

// A layout database: layouts of entities of the five content kinds.
class LayoutTestLayouts : public LayoutTestDatabase {
public:
    // The base constructor has already run, so the indices of the enumerations and of "Color" used
    // here are valid.
    LayoutTestLayouts()
    {
        using namespace serialization;
        m_Image = m_Database.CreateStruct("Image");
        m_Image.AddField("stretch", FieldType(TYPE_ENUM, m_StretchMode.GetIndex()));
        m_Image.AddField("image", FieldType(TYPE_CSTRING, 0));
        m_Text = m_Database.CreateStruct("Text");
        m_Text.AddField("mock_string", FieldType(TYPE_STRING, 0));
        m_Text.AddField("stringid", FieldType(TYPE_SYMBOL, 0));
        m_Text.AddField("font", FieldType(TYPE_SYMBOL, 0));
        m_Text.AddField("valign", FieldType(TYPE_ENUM, m_VAlignment.GetIndex()));
        m_Text.AddField("halign", FieldType(TYPE_ENUM, m_HAlignment.GetIndex()));
        m_Text.AddField("overflow", FieldType(TYPE_ENUM, m_TextOverflow.GetIndex()));
        m_Text.AddField("case_transform", FieldType(TYPE_ENUM, m_CaseTransform.GetIndex()));
        m_Text.AddField("formatting", FieldType(TYPE_BOOL, 0));
        m_Text.AddField("line_height_modifier", FieldType(TYPE_INT32, 0));
        m_FillRect = m_Database.CreateStruct("FillRect");
        // The helpers below leave this byte alone: what matters about a fill rectangle is which
        // structure its content has.
        m_FillRect.AddField("unused", FieldType(TYPE_INT8, 0));
        m_SubLayout = m_Database.CreateStruct("SubLayout");
        // MakeSubLayout sets the layout's name and nothing else. The two objects of properties
        // stay unset until a test fills them in, for instance with MakeProperties.
        m_SubLayout.AddField("subproperties", FieldType(TYPE_OBJECT, 0));
        m_SubLayout.AddField("properties", FieldType(TYPE_OBJECT, 0));
        m_SubLayout.AddField("layout", FieldType(TYPE_CSTRING, 0));
        m_Gradient = m_Database.CreateStruct("Gradient");
        m_Gradient.AddField("color2", FieldType(TYPE_STRUCT, m_Color.GetIndex()));
        // Made up front, so that a database without layouts still has an empty "Layouts" array.
        m_Root.GetOrCreateArray("Layouts", FieldType(TYPE_OBJECT, 0), 0);
    }

    Object AddLayout(const char* name)
    {
        // The handle returned refers to the object already in the array, so entities and clips
        // added through it later become part of the database.
        Object layout = m_Database.CreateObject();
        layout.Set("name", name);
        Append(m_Root, "Layouts", layout);
        return layout;
    }
    // An entity of `layout` with a rectangle; `content` of one of the five
    // structures, or none for a group.
    Object AddEntity(Object layout, const char* identifier, const Object& content = Object())
    {
        // A null `identifier` leaves the key out altogether, which differs from storing an empty
        // one.
        Object entity = m_Database.CreateObject();
        if (identifier != nullptr)
            entity.Set("entityid", Symbol(identifier));
        entity.Set("rect", MakeRect({0, 0, 0, 0, 0, 0, 1, 1}));
        // An invalid object means no "content" key, which is how a group is told from the five
        // content kinds.
        if (content.IsValid())
            entity.Set("content", content);
        Append(layout, "entities", entity);
        return entity;
    }
    Object MakeImage(const char* image)
    {
        Object content = m_Database.CreateObject(m_Image);
        content.Set("image", image);
        return content;
    }
    Object MakeText(const char* font, const char* stringID)
    {
        Object content = m_Database.CreateObject(m_Text);
        // Both fields are declared as symbols, so the texts are converted before they are set.
        content.Set("font", Symbol(font));
        content.Set("stringid", Symbol(stringID));
        return content;
    }
    Object MakeSubLayout(const char* layout)
    {
        Object content = m_Database.CreateObject(m_SubLayout);
        content.Set("layout", layout);
        return content;
    }
    Object MakeFillRect() { return m_Database.CreateObject(m_FillRect); }
    Object MakeGradient() { return m_Database.CreateObject(m_Gradient); }
    // A clip of `layout`.
    Object AddClip(Object layout, const char* name, float fps, int start, int end, const char* loop = nullptr)
    {
        // Without `loop` the key is left out. Read with a default of 0, that means the first
        // declared name, "Stop".
        Object clip = m_Database.CreateObject();
        clip.Set("name", Symbol(name));
        clip.Set("fps", fps);
        clip.Set("start_frame", start);
        clip.Set("end_frame", end);
        if (loop != nullptr)
            SetEnum(clip, "loop", m_LoopType, loop);
        Append(layout, "clips", clip);
        return clip;
    }
    // A properties object of texts.
    Object MakeProperties(std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        // The object has no structure, so it takes whatever names the caller gives; the values are
        // stored as texts.
        Object properties = m_Database.CreateObject();
        for (const auto& [name, value] : texts)
            properties.Set(name, value);
        return properties;
    }

    serialization::Struct m_Image, m_Text, m_FillRect, m_SubLayout, m_Gradient;
};

} // namespace qf::scene2d_new::layouts
