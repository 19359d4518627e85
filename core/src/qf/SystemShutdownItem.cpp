// The shutdown list. Registration, unlinking and the release walk take one
// lock, since singletons register from several threads; the lock is never
// held while an item releases what it guards, so an item may create or
// destroy other items from its Shutdown().
#include "qf/SystemShutdownItem.h"

#include "qf/System.h"

#include <mutex>

namespace qf {

bool System::s_SkipShutdown = false;
bool System::s_SkipStaticShutdown = false;
bool System::s_SuppressErrorTrap = false;

namespace {

std::mutex& ListLock()
{
    static std::mutex s_Lock;
    return s_Lock;
}

} // namespace

struct SystemShutdownList {
    static void Unlink(SystemShutdownItem* item)
    {
        item->m_Prev->m_Next = item->m_Next;
        item->m_Next->m_Prev = item->m_Prev;
        item->m_Next = nullptr;
        item->m_Prev = nullptr;
    }
};

SystemShutdownItem::SystemShutdownItem(HeadTag)
    : m_Next(this), m_Prev(this)
{
}

SystemShutdownItem& System::GetShutdownList()
{
    // The sentinel is a plain item that is never destroyed, so items whose
    // static storage outlives it at process exit can still unlink safely.
    struct Head : SystemShutdownItem {
        Head() : SystemShutdownItem(HeadTag{}) {}
        void Shutdown() override {}
    };
    static Head* s_Head = new Head;
    return *s_Head;
}

SystemShutdownItem::SystemShutdownItem()
{
    SystemShutdownItem& head = System::GetShutdownList();
    std::lock_guard<std::mutex> guard(ListLock());
    m_Prev = &head;
    m_Next = head.m_Next;
    head.m_Next->m_Prev = this;
    head.m_Next = this;
}

SystemShutdownItem::~SystemShutdownItem()
{
    if (this == &System::GetShutdownList())
        return;
    std::lock_guard<std::mutex> guard(ListLock());
    if (m_Next)
        SystemShutdownList::Unlink(this);
}

void System::ShutdownRegisteredItems()
{
    SystemShutdownItem& head = GetShutdownList();
    for (;;) {
        SystemShutdownItem* item;
        {
            std::lock_guard<std::mutex> guard(ListLock());
            item = head.m_Next;
            if (item == &head)
                return;
            // Taken off (and marked unlinked) before it runs, so its later
            // destruction touches nothing.
            SystemShutdownList::Unlink(item);
        }
        item->Shutdown();
    }
}

uint32_t NextPowerOfTwo(uint32_t x)
{
    uint32_t y = x - 1;
    y |= y >> 1;
    y |= y >> 2;
    y |= y >> 4;
    y |= y >> 8;
    y |= y >> 16;
    return y + 1;
}

uint32_t LogNextPowerOfTwo(uint32_t x)
{
    uint32_t s16 = x >= 65536 ? 16 : 0;
    x >>= s16;
    uint32_t s8 = x > 255 ? 8 : 0;
    x >>= s8;
    uint32_t s4 = x > 15 ? 4 : 0;
    x >>= s4;
    uint32_t s2 = x > 3 ? 2 : 0;
    x >>= s2;
    return s16 | s8 | s4 | s2 | (x >> 1);
}

} // namespace qf
