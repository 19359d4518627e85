// A bulk item either views an image (and keeps it alive) or shares a buffer.
#include "qf/serialization/BulkItem.h"

namespace qf::serialization {

BulkItem::BulkItem()
    : m_ViewBytes(nullptr), m_ViewSize(0)
{
}

BulkItem::BulkItem(size_t size)
    : m_ViewBytes(nullptr), m_ViewSize(0)
{
    m_Buffer.Resize(size);
}

unsigned BulkItem::GetSize() const
{
    return IsView() ? m_ViewSize : unsigned(m_Buffer.GetSize());
}

const uint8_t* BulkItem::GetConstData() const
{
    if (IsView())
        return m_ViewBytes;
    return m_Buffer.IsEmpty() ? nullptr : m_Buffer.GetData();
}

uint8_t* BulkItem::GetData() const
{
    if (IsView() || m_Buffer.IsEmpty())
        return nullptr;
    return m_Buffer.GetData();
}

void BulkItem::Clear()
{
    // A fresh buffer rather than emptying the shared one: other holders of
    // the same bytes (the database's own item) keep them.
    m_Buffer = MemoryBuffer();
    m_Image = nullptr;
    m_ViewBytes = nullptr;
    m_ViewSize = 0;
}

void BulkItem::SetData(const MemoryBuffer& buffer)
{
    m_Image = nullptr;
    m_ViewBytes = nullptr;
    m_ViewSize = 0;
    m_Buffer = buffer;
}

void BulkItem::SetData(const uint8_t* bytes, unsigned size, MemoryMap* image)
{
    m_ViewBytes = bytes;
    m_ViewSize = size;
    m_Image = image;
    m_Buffer = MemoryBuffer();
}

} // namespace qf::serialization
