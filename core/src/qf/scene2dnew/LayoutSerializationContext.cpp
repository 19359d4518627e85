// The native layouts of the layout and font databases, built once per
// database and bound to its declarations by name.
#include "qf/scene2dnew/LayoutSerializationContext.h"

#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/StructLayout.h"

#include <cstddef>
#include <initializer_list>

namespace qf::scene2d_new::layouts {

namespace {

using serialization::EnumLayout;
using serialization::FieldType;
using serialization::StructLayout;

// The colour layout below places its channels at the literal byte offsets 0 to 3. A Color with
// padding or wider channels would have them written to the wrong bytes, so it stops the build
// here. The size is all that is checked: the order of the channels has to match those offsets too.
static_assert(sizeof(Color) == 4, "a colour is four bytes, red first");

// Pairs the name of a field in the database with its byte offset in the native structure. The name
// is what binding goes by, so it has to match the database's spelling.
struct LayoutContextField {
    const char* m_Name;
    unsigned m_Offset;
};

// A native structure of fields of one type.
StructLayout LayoutContextFields(serialization::PrimitiveType type, std::initializer_list<LayoutContextField> fields)
{
    StructLayout layout;
    for (const LayoutContextField& field : fields)
        layout.AddFieldInfoInternal(field.m_Name, field.m_Offset, FieldType(type, 0));
    return layout;
}

StructLayout LayoutContextPointLayout()
{
    // The offsets are literal: four consecutive floats, position first and then the anchors, 16
    // bytes in all. One corner of the native rectangle has this shape.
    return LayoutContextFields(serialization::TYPE_FLOAT, {{"x", 0}, {"y", 4}, {"anchor_x", 8}, {"anchor_y", 12}});
}

// The two corners flatten into left, top, their anchors, then right,
// bottom and theirs: the order of the native rectangle.
StructLayout LayoutContextRectangleLayout()
{
    // The same point layout serves both corners. It covers bytes 0 to 15 from a corner's first
    // edge, so the second corner has to begin at 16. A member put in between would otherwise shift
    // the right and bottom edges unnoticed.
    static_assert(offsetof(Rectangle, m_Right) == 16, "the bottom-right corner follows the top-left one");
    const StructLayout point = LayoutContextPointLayout();
    StructLayout layout;
    layout.AddInlineStructInternal("top_left", offsetof(Rectangle, m_Left), point);
    // The offset of the corner is added to those of the point: "anchor_x" of the bottom-right
    // corner ends up at 16 + 8 = 24.
    layout.AddInlineStructInternal("bottom_right", offsetof(Rectangle, m_Right), point);
    return layout;
}

StructLayout LayoutContextColorLayout()
{
    return LayoutContextFields(serialization::TYPE_UINT8, {{"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}});
}

StructLayout LayoutContextSizeLayout()
{
    return LayoutContextFields(serialization::TYPE_INT32, {{"width", offsetof(SubLayoutEntity::Size, m_Width)},
                                                           {"height", offsetof(SubLayoutEntity::Size, m_Height)}});
}

// One row of a translation table: the name as the database declares it and the number the engine
// uses for it.
struct LayoutContextEnumName {
    const char* m_Name;
    int m_Value;
};

template <size_t N>
serialization::BoundEnumLayout LayoutContextBindEnum(serialization::Database& database, const char* name,
                                                     const LayoutContextEnumName (&values)[N])
{
    // Collects the native numbers by name, then binds them to the enumeration the database
    // declares under `name`. A database that lists "Add" third stores 2 for it, and through the
    // bound layout that 2 becomes the native 69.
    EnumLayout layout;
    for (const LayoutContextEnumName& value : values)
        layout.Add(value.m_Name, value.m_Value);
    return serialization::BoundEnumLayout(layout, database.GetEnum(name));
}

constexpr LayoutContextEnumName kStretchModeNames[] = {{"None", 0}, {"Stretch", 1}, {"Repeat", 2}};
constexpr LayoutContextEnumName kCaseTransformNames[] = {
    {"NONE", 0}, {"UPPERCASE", 1}, {"LOWERCASE", 2}, {"MIXED", 3}};
constexpr LayoutContextEnumName kHAlignmentNames[] = {{"LEFT", 0}, {"HCENTER", 1}, {"RIGHT", 2}};
constexpr LayoutContextEnumName kVAlignmentNames[] = {{"TOP", 0}, {"BASELINE", 1}, {"VCENTER", 2}, {"BOTTOM", 3}};
constexpr LayoutContextEnumName kTextOverflowNames[] = {
    {"NONE", 0}, {"WRAPPED", 1}, {"SCROLLING", 2}, {"PINGPONG", 3}};
// These native numbers have gaps and are not in ascending order, so a stored position can't stand
// in for one: it has to go through the bound layout.
constexpr LayoutContextEnumName kBlendModeNames[] = {
    {"Alpha", 64}, {"AlphaAdd", 65}, {"AlphaPremultiplied", 71}, {"Add", 69}, {"Opaque", 68}};
constexpr LayoutContextEnumName kLoopTypeNames[] = {{"Stop", 0}, {"Loop", 1}, {"PingPong", 2}};

} // namespace

Color ReadLayoutColor(const serialization::BoundStructLayout& layout, const serialization::Object& object,
                      Color fallback)
{
    // Deserialize fills a local copy, and a failure returns `fallback` itself, so channels written
    // before the failure don't leak into the result.
    Color color = fallback;
    if (!layout.Deserialize(object, &color))
        return fallback;
    return color;
}

int ReadLayoutEnum(const serialization::Object& object, const char* key, const serialization::BoundEnumLayout& layout)
{
    // The 0 for a missing key is a stored number, not a native one, and is translated like the
    // rest. In a database whose "StretchMode" begins with "Stretch", a missing key therefore gives
    // the native 1 and not 0, "None".
    return layout.Deserialize(object.Get<int>(key, 0));
}

// The parameter is moved from first, so the other initialisers have to go through `m_Database`.
// That works because `m_Database` is declared before them in the class, and members are
// initialised in the order of declaration. The pointer must not be null, as it is dereferenced at
// once. The five content structures are kept as plain handles, without a native layout.
LayoutSerializationContext::LayoutSerializationContext(std::shared_ptr<serialization::Database> database)
    : m_Database(std::move(database)),
      m_PointLayout(LayoutContextPointLayout(), m_Database->GetStruct("Point")),
      m_RectangleLayout(LayoutContextRectangleLayout(), m_Database->GetStruct("Rect")),
      m_ColorLayout(LayoutContextColorLayout(), m_Database->GetStruct("Color")),
      m_SizeLayout(LayoutContextSizeLayout(), m_Database->GetStruct("Size")),
      m_StretchModeLayout(LayoutContextBindEnum(*m_Database, "StretchMode", kStretchModeNames)),
      m_CaseTransformLayout(LayoutContextBindEnum(*m_Database, "CaseTransform", kCaseTransformNames)),
      m_HAlignmentLayout(LayoutContextBindEnum(*m_Database, "HAlignmentType", kHAlignmentNames)),
      m_VAlignmentLayout(LayoutContextBindEnum(*m_Database, "VAlignmentType", kVAlignmentNames)),
      m_TextOverflowLayout(LayoutContextBindEnum(*m_Database, "TextOverflow", kTextOverflowNames)),
      m_BlendModeLayout(LayoutContextBindEnum(*m_Database, "BlendMode", kBlendModeNames)),
      m_LoopTypeLayout(LayoutContextBindEnum(*m_Database, "LoopType", kLoopTypeNames)),
      m_ImageStruct(m_Database->GetStruct("Image")),
      m_TextStruct(m_Database->GetStruct("Text")),
      m_FillRectStruct(m_Database->GetStruct("FillRect")),
      m_SubLayoutStruct(m_Database->GetStruct("SubLayout")),
      m_GradientStruct(m_Database->GetStruct("Gradient"))
{
}

// Binds the same native colour and case tables to the font database's own declarations, whose
// order may differ from the layout database's. As above, `m_Database` has to stay the first
// member.
FontSerializationContext::FontSerializationContext(std::shared_ptr<serialization::Database> database)
    : m_Database(std::move(database)),
      m_ColorLayout(LayoutContextColorLayout(), m_Database->GetStruct("Color")),
      m_CaseTransformLayout(LayoutContextBindEnum(*m_Database, "CaseTransform", kCaseTransformNames))
{
}

} // namespace qf::scene2d_new::layouts
