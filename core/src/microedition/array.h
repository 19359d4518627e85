// Java-style arrays for the scene graph: a handle whose copies share one
// counted storage block, so passing an array around never copies elements.
// Element access is unchecked (asserted in debug builds): callers that take
// counts from files check them before they index.
#pragma once

#include "microedition/Object.h"
#include "qf/Memory.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace midp {

// The storage block that the copies of one array share.
class array_data : public ReferenceCounted {
public:
    array_data(void* elements, int32_t elementSize, int32_t count, bool ownsStorage)
        : m_Elements(elements), m_ElementSize(elementSize), m_Count(count), m_OwnsStorage(ownsStorage)
    {
    }
    ~array_data() override = default;

    void* m_Elements;
    int32_t m_ElementSize;
    int32_t m_Count;
    // Whether the elements were allocated by the array and go with the block.
    bool m_OwnsStorage;
};

class array_base : public Object {
public:
    int32_t Length() const { return m_Length; }
    bool IsEmpty() const { return m_Length == 0; }
    // The shared block (null when empty); copies of one array return the same block.
    const array_data* GetBlock() const { return m_Data; }

    // Detaches this handle from its block; the last handle frees the elements.
    virtual void Discard() = 0;

protected:
    array_base() : m_Length(0), m_Data(nullptr) {}
    ~array_base() override = default;

    int32_t m_Length;
    array_data* m_Data;
};

template <class T>
class array : public array_base {
public:
    array() = default;
    // A length below 1 makes an empty array; so does a failed allocation.
    explicit array(int32_t length) { Allocate(length); }
    array(const array& other) : array_base() { Share(other); }
    array& operator=(const array& other)
    {
        if (other.m_Data != m_Data)
            Share(other);
        else
            m_Length = other.m_Length;
        return *this;
    }
    ~array() override { array::Discard(); }

    void Discard() override
    {
        array_data* block = m_Data;
        m_Data = nullptr;
        m_Length = 0;
        if (!block || !block->_decRef())
            return;
        if (block->m_OwnsStorage) {
            T* elements = static_cast<T*>(block->m_Elements);
            if constexpr (!std::is_trivially_destructible_v<T>) {
                for (int32_t i = 0; i < block->m_Count; ++i)
                    elements[i].~T();
            }
            qf::Dealloc(elements);
        }
        delete block;
    }

    // The first element, null for an empty array.
    T* Data() const { return m_Data ? static_cast<T*>(m_Data->m_Elements) : nullptr; }
    T& operator[](int32_t index) const
    {
        assert(index >= 0 && index < m_Length);
        return Data()[index];
    }

private:
    void Share(const array& other)
    {
        if (other.m_Data)
            other.m_Data->_incRef();
        Discard();
        m_Data = other.m_Data;
        m_Length = other.m_Length;
    }

    void Allocate(int32_t length)
    {
        Discard();
        if (length < 1)
            return;
        void* storage = qf::Alloc(sizeof(T) * static_cast<size_t>(length), "array", typeid(T).name(), __FILE__,
                                  __LINE__);
        if (!storage)
            return;
        T* elements = static_cast<T*>(storage);
        // Value-initialised: numbers zero, pointers null, nested arrays empty.
        for (int32_t i = 0; i < length; ++i)
            new (elements + i) T();
        array_data* block = new (std::nothrow) array_data(elements, sizeof(T), length, true);
        if (!block) {
            if constexpr (!std::is_trivially_destructible_v<T>) {
                for (int32_t i = 0; i < length; ++i)
                    elements[i].~T();
            }
            qf::Dealloc(storage);
            return;
        }
        block->_incRef();
        m_Data = block;
        m_Length = length;
    }
};

// `rows` arrays of `columns` zero-filled elements each.
template <class T>
array<array<T>> array2D(int32_t rows, int32_t columns)
{
    array<array<T>> result(rows);
    for (int32_t row = 0; row < result.Length(); ++row)
        result[row] = array<T>(columns);
    return result;
}

} // namespace midp
