// Registration of singletons for ordered release: items are released newest
// first by System::Shutdown.
#pragma once

#include <cstdio>
#include <memory>
#include <new>

namespace qf {

class SystemShutdownItem {
public:
    // Inserts the item at the front of the shutdown list.
    SystemShutdownItem();
    // Unlinks the item; an item that Shutdown already took off touches nothing.
    virtual ~SystemShutdownItem();
    SystemShutdownItem(const SystemShutdownItem&) = delete;
    SystemShutdownItem& operator=(const SystemShutdownItem&) = delete;

    // Releases what the item guards.
    virtual void Shutdown() = 0;

    bool IsLinked() const { return m_Next != nullptr; }

private:
    friend class System;
    friend struct SystemShutdownList;
    SystemShutdownItem* m_Next;
    SystemShutdownItem* m_Prev;

    struct HeadTag {};
    explicit SystemShutdownItem(HeadTag);
};

// Owns a singleton and deletes it at shutdown (or at process exit if the
// shutdown was skipped).
template <class T>
class SystemShutdownPointer : public SystemShutdownItem {
public:
    explicit SystemShutdownPointer(T* pointer, const char* name = nullptr) : m_Pointer(pointer), m_Name(name) {}
    ~SystemShutdownPointer() override { delete m_Pointer; }

    void Shutdown() override
    {
        if (m_Name)
            std::fprintf(stderr, "Shutdown %s\n", m_Name);
        T* pointer = m_Pointer;
        m_Pointer = nullptr;
        delete pointer;
    }

    T* Get() const { return m_Pointer; }

private:
    T* m_Pointer;
    const char* m_Name;
};

// Holds a shared owner of a singleton until shutdown.
template <class T>
class SystemShutdownSharedPointer : public SystemShutdownItem {
public:
    // Becomes the first owner of `pointer`. When the shared count cannot be
    // allocated the object is deleted and the item stays empty.
    explicit SystemShutdownSharedPointer(T* pointer, const char* name = nullptr) : m_Name(name)
    {
        try {
            m_Pointer.reset(pointer);
        } catch (const std::bad_alloc&) {
            // shared_ptr has already deleted the object.
        }
        AnnounceStartup();
    }
    SystemShutdownSharedPointer(std::shared_ptr<T> pointer, const char* name = nullptr)
        : m_Pointer(std::move(pointer)), m_Name(name)
    {
        AnnounceStartup();
    }

    void Shutdown() override
    {
        if (m_Name)
            std::fprintf(stderr, "Shutdown %s\n", m_Name);
        m_Pointer.reset();
    }

    const std::shared_ptr<T>& Get() const { return m_Pointer; }

private:
    void AnnounceStartup()
    {
        if (m_Name)
            std::fprintf(stderr, "Startup %s\n", m_Name);
    }

    std::shared_ptr<T> m_Pointer;
    const char* m_Name;
};

} // namespace qf
