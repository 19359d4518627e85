// The named fields that a migration copies from an old save record into the
// record that replaces it, each read with its kind's default.
#pragma once

#include "qf/serialization/Object.h"

#include <span>

namespace qf::app {

// One copied field: its name and the kind it is read as.
struct SaveRecordField {
    enum Kind : int {
        kSymbol,
        kInt32,
        kInt64,
        kBool,
        kFloat,
        kNarrowText,
        kWideText,
        // An object or array, referenced by the new record, never duplicated.
        kReference,
    };
    const char* m_Name;
    Kind m_Kind;
};

// Copies `fields` from `from` into `to`, each read with its default when
// absent and written with the type `to` declares for it.
void CopySaveRecordFields(const serialization::Object& from, serialization::Object& to,
                          std::span<const SaveRecordField> fields);

} // namespace qf::app
