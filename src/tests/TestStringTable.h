// For tests that read the interface's texts: loads a string table made in
// code from pairs of string id and text into the process's string helper.
#pragma once

#include "qf/String.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "ui/StringHelper.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace qf::app::test {

// `file` names the table's file, one per caller; `save` writes the table and
// gives its virtual path (the layout tests' folder unless told).
inline void LoadTestStringTable(std::initializer_list<std::pair<const char*, const char*>> pairs, const char* file,
                                CString (*save)(serialization::Database&, const std::string&) =
                                    &scene2d_new::layouts::LayoutTestSave)
{
    serialization::Database database;
    serialization::Array array = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
        "stringpairs", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(pairs.size()));
    int index = 0;
    for (const auto& [id, text] : pairs) {
        serialization::Object pair = array.GetOrCreateObject(index++);
        pair.Set("stringid", CString(id));
        pair.Set("string", CString(text));
    }
    StringHelper::GetInstance().LoadStringTable(save(database, file));
}

} // namespace qf::app::test
