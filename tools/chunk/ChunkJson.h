// The text forms the chunk tool reads: a chunk tree as JSON, and a file of
// typed objects as JSON (types with named fields, objects by number, named
// roots), turned into the writers' input.
#pragma once

#include "BinxWriter.h"
#include "IFFWriter.h"

#include <cstddef>
#include <string>

namespace zchunk {

class ChunkJson {
public:
    // {"id": "FORM", "children": [{"id": "HEDR", "hex": "0102"},
    //  {"id": "PROP", "type": "TYPE", "children": [...]}, {"id": "NAME", "text": "abc"}]}
    static bool ParseTree(const char* json, size_t length, IFFNode& top, std::string& error);

    // {"types": [{"name": "Effect", "fields": [{"name": "Scale", "type": "float"}, ...]}],
    //  "objects": [{"type": "Effect", "values": {"Scale": 1.5}}], "roots": {"Root": 1}}
    // Field types: "int", "uint", "ushort", "bool", "float", "string", the
    // same with "[]" for arrays, and "objects" for an array of object
    // numbers (counting from 1, 0 for none). Fields without a value are 0.
    static bool ParseObjects(const char* json, size_t length, BinxWriter& writer, std::string& error);
};

} // namespace zchunk
