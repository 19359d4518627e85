// What every reader of a layout or font database receives: the database and
// the native layouts of its shared structures and enumerations, bound by
// field and value name so that the stored order and numbering may differ.
#pragma once

#include "qf/math/Color.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/BoundStructLayout.h"
#include "qf/serialization/Struct.h"

#include <list>
#include <memory>
#include <vector>

namespace qf::serialization {
class Database;
class Object;
}

namespace qf::scene2d_new::layouts {

class LayoutEntity;

// The colour `object` holds through the bound "Color" layout; `fallback`
// when it is missing or not a whole "Color".
Color ReadLayoutColor(const serialization::BoundStructLayout& layout, const serialization::Object& object,
                      Color fallback);
// The stored enumeration value under `key` (0 when missing) translated
// through `layout`: -1 for a value without a native one.
int ReadLayoutEnum(const serialization::Object& object, const char* key, const serialization::BoundEnumLayout& layout);

class LayoutSerializationContext {
public:
    explicit LayoutSerializationContext(std::shared_ptr<serialization::Database> database);

    std::shared_ptr<serialization::Database> m_Database;
    serialization::BoundStructLayout m_PointLayout;
    serialization::BoundStructLayout m_RectangleLayout;
    serialization::BoundStructLayout m_ColorLayout;
    serialization::BoundStructLayout m_SizeLayout;
    serialization::BoundEnumLayout m_StretchModeLayout;
    serialization::BoundEnumLayout m_CaseTransformLayout;
    serialization::BoundEnumLayout m_HAlignmentLayout;
    serialization::BoundEnumLayout m_VAlignmentLayout;
    serialization::BoundEnumLayout m_TextOverflowLayout;
    serialization::BoundEnumLayout m_BlendModeLayout;
    serialization::BoundEnumLayout m_LoopTypeLayout;
    serialization::Struct m_ImageStruct;
    serialization::Struct m_TextStruct;
    serialization::Struct m_FillRectStruct;
    serialization::Struct m_SubLayoutStruct;
    serialization::Struct m_GradientStruct;
    // The "clips" arrays of the layouts being loaded, innermost last.
    std::vector<serialization::Array> m_ClipStack;
    // Referenced layouts kept alive while a load copies them.
    std::list<std::shared_ptr<LayoutEntity>> m_LoadedSubLayouts;
};

class FontSerializationContext {
public:
    explicit FontSerializationContext(std::shared_ptr<serialization::Database> database);

    std::shared_ptr<serialization::Database> m_Database;
    serialization::BoundStructLayout m_ColorLayout;
    serialization::BoundEnumLayout m_CaseTransformLayout;
};

} // namespace qf::scene2d_new::layouts
