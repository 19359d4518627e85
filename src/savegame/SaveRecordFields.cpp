// Copying named fields between save records (see the header).
#include "savegame/SaveRecordFields.h"

#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

namespace {

// Carries a list of fields from one record to another, each field's kind choosing the type it is
// read and written as. CopySaveRecordFields passes the fields on one at a time in list order, and
// the source is only read. Every kind but the reference is written even when the source lacks the
// field, so the target then receives the default.
void SaveRecordCopyField(const serialization::Object& from, serialization::Object& to, const SaveRecordField& field)
{
    const char* name = field.m_Name;
    switch (field.m_Kind) {
    case SaveRecordField::kSymbol:
        to.Set(name, from.Get<Symbol>(name));
        return;
    case SaveRecordField::kInt32:
        // An absent number is written as 0 and replaces what the target held under that name.
        to.Set(name, from.Get<int32_t>(name, 0));
        return;
    case SaveRecordField::kInt64:
        to.Set(name, from.Get<int64_t>(name, 0));
        return;
    case SaveRecordField::kBool:
        to.Set(name, from.Get<bool>(name, false));
        return;
    case SaveRecordField::kFloat:
        to.Set(name, from.Get<float>(name, 0.0f));
        return;
    case SaveRecordField::kNarrowText:
        to.Set(name, from.Get<CString>(name));
        return;
    case SaveRecordField::kWideText:
        to.Set(name, from.Get<String>(name));
        return;
    // An array is tried before an object; if neither is valid, nothing is set.
    case SaveRecordField::kReference:
        // The new record points at the very array or object of the old one.
        if (const serialization::Array array = from.GetArray(name); array.IsValid())
            to.Set(name, array);
        else if (const serialization::Object object = from.GetObject(name); object.IsValid())
            to.Set(name, object);
        return;
    }
}

} // namespace

void CopySaveRecordFields(const serialization::Object& from, serialization::Object& to,
                          std::span<const SaveRecordField> fields)
{
    for (const SaveRecordField& field : fields)
        SaveRecordCopyField(from, to, field);
}

} // namespace qf::app
