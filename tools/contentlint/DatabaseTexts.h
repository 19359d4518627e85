// Walks the text values of a database (symbols and strings) with the name of
// the field holding each, so that a rule can find every value of a field
// wherever it stands: in a record, a record's levels or a struct.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/Object.h"
#include "qf/String.h"

#include <string>
#include <type_traits>

namespace zt::content {

// Calls `visit(field, text, type)` for every symbol or string value below
// `value`; an array's elements take the name `field` of the field holding
// the array. Databases are trees; the depth bound only keeps a broken one
// finite.
template <class Value, class Visit>
void VisitDatabaseTexts(const Value& value, const std::string& field, const Visit& visit, int depth = 0)
{
    if (!value.IsValid() || depth > 32)
        return;
    auto one = [&](auto key, const std::string& name, qf::serialization::PrimitiveType type) {
        if (type == qf::serialization::TYPE_SYMBOL || type == qf::serialization::TYPE_CSTRING ||
            type == qf::serialization::TYPE_STRING) {
            const qf::CString text = value.template Get<qf::CString>(key, qf::CString());
            visit(name, std::string(text.data(), text.size()), type);
        } else if (type == qf::serialization::TYPE_OBJECT && value.GetObject(key).IsValid() &&
                   value.GetObject(key).GetType() != 2) {
            VisitDatabaseTexts(value.GetObject(key), name, visit, depth + 1);
        } else if (type == qf::serialization::TYPE_OBJECT || type == qf::serialization::TYPE_ARRAY) {
            // An array of its own is referenced like an object.
            VisitDatabaseTexts(value.GetArray(key), name, visit, depth + 1);
        }
    };
    if constexpr (std::is_same_v<Value, qf::serialization::Array>) {
        for (int index = 0; index < value.Size(); ++index)
            one(index, field, value.GetElementType().m_Type);
    } else {
        for (int index = 0; index < value.GetFieldCount(); ++index) {
            const qf::serialization::Field entry = value.GetField(index);
            if (entry.IsValid() && entry.GetName())
                one(entry.GetName(), entry.GetName(), entry.GetType().m_Type);
        }
    }
}

} // namespace zt::content
