// Writes trees of chunks in the engine's IFF variant: groups without a type
// field, "PROP" with its type before its size, big-endian sizes and a pad
// byte after each odd-sized data chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zchunk {

// One chunk to write. The identifier says what it is: "FORM", "LIST" and
// "CAT " are groups, "PROP" a property group of type m_Type, "    " a
// filler, anything else a data chunk holding m_Data.
struct IFFNode {
    std::string m_Id;
    std::string m_Type;
    std::vector<uint8_t> m_Data;
    std::vector<IFFNode> m_Children;

    static IFFNode Group(const std::string& id, std::vector<IFFNode> children);
    static IFFNode Property(const std::string& type, std::vector<IFFNode> children);
    static IFFNode Data(const std::string& id, std::vector<uint8_t> data);

    bool IsGroup() const;
};

class IFFWriter {
public:
    // The file of one top-level group. False, with the reason, for a tree the
    // reader would refuse: identifiers that are not four characters or are
    // reserved ("FOR1".."CAT9"), a top chunk that is not a group, a data
    // chunk holding children, a group holding bytes, a property outside a
    // LIST or holding no chunk, or a size past 32 bits.
    static bool Write(const IFFNode& top, std::vector<uint8_t>& bytes, std::string& error);
};

} // namespace zchunk
