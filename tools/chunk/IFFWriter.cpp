// Serialises chunk trees; a group's size is the bytes its children take
// with their headers and pad bytes.
#include "IFFWriter.h"

#include <cstring>

namespace zchunk {

namespace {

// Reads id[3], so the identifier must have four characters; WriteNode tests that first. "FOR1" is
// reserved, while "FORM" and "FOR0" are not.
bool IsReserved(const std::string& id)
{
    return (id.compare(0, 3, "FOR") == 0 || id.compare(0, 3, "LIS") == 0 || id.compare(0, 3, "CAT") == 0) &&
           id[3] >= '1' && id[3] <= '9';
}

// Overwrites four bytes that must already exist at that position.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

// Checks a node, then writes it and its children depth first. On failure it leaves partial output,
// which IFFWriter::Write clears.
bool WriteNode(const IFFNode& node, const IFFNode* parent, std::vector<uint8_t>& bytes, std::string& error)
{
    const std::string where = "chunk \"" + node.m_Id + "\"";
    if (node.m_Id.size() != 4 || IsReserved(node.m_Id))
        return error = where + ": not a usable identifier", false;
    const bool property = node.m_Id == "PROP";
    if (property && (node.m_Type.size() != 4 || !parent || parent->m_Id != "LIST"))
        return error = where + ": a property needs a four-character type and a LIST around it", false;
    if (!node.IsGroup() && !node.m_Children.empty())
        return error = where + ": only groups hold chunks", false;
    if (node.IsGroup() && !node.m_Data.empty())
        return error = where + ": a group holds chunks, not bytes", false;
    if (!parent && !node.IsGroup())
        return error = where + ": the top chunk must be a group", false;

    bytes.insert(bytes.end(), node.m_Id.begin(), node.m_Id.end());
    // A property's type goes before its size, so its header takes 12 bytes instead of 8.
    if (property)
        bytes.insert(bytes.end(), node.m_Type.begin(), node.m_Type.end());
    // The size is known only after the content is written, so four bytes are held for it. An index
    // is kept rather than a pointer because the vector may reallocate.
    const size_t sizeAt = bytes.size();
    bytes.resize(bytes.size() + 4);
    const size_t start = bytes.size();
    if (node.IsGroup()) {
        for (const IFFNode& child : node.m_Children)
            if (!WriteNode(child, &node, bytes, error))
                return false;
    } else {
        bytes.insert(bytes.end(), node.m_Data.begin(), node.m_Data.end());
    }
    const size_t size = bytes.size() - start;
    // Must come before the cast below, which would drop the high bits.
    if (size > UINT32_MAX)
        return error = where + ": larger than 4 GiB", false;
    // Even an empty chunk takes 8 bytes, four of identifier and four of size, so less means no
    // children.
    if (property && size < 8)
        return error = where + ": a property must hold a chunk", false;
    PutBigEndian(bytes, sizeAt, uint32_t(size));
    // The pad comes after the size is taken, so it counts in the parent's size but not in the
    // chunk's own: three bytes of data give size 3 and take 12 in all. Groups need no pad because
    // each child already takes an even number of bytes.
    if (!node.IsGroup() && (size & 1))
        bytes.push_back(0);
    return true;
}

} // namespace

IFFNode IFFNode::Group(const std::string& id, std::vector<IFFNode> children)
{
    IFFNode node;
    node.m_Id = id;
    node.m_Children = std::move(children);
    return node;
}

IFFNode IFFNode::Property(const std::string& type, std::vector<IFFNode> children)
{
    IFFNode node = Group("PROP", std::move(children));
    node.m_Type = type;
    return node;
}

IFFNode IFFNode::Data(const std::string& id, std::vector<uint8_t> data)
{
    IFFNode node;
    node.m_Id = id;
    node.m_Data = std::move(data);
    return node;
}

bool IFFNode::IsGroup() const
{
    return m_Id == "FORM" || m_Id == "LIST" || m_Id == "CAT " || m_Id == "PROP";
}

bool IFFWriter::Write(const IFFNode& top, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    if (!WriteNode(top, nullptr, bytes, error)) {
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace zchunk
