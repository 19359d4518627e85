// The process-wide table of interned texts and their switch values. Finding
// a text that is already interned takes no lock: while the table lives,
// entries are only ever added, each published whole by a release store that
// finders pair with an acquire load; interning a new text takes the lock.
#include "qf/Symbol.h"

#include "qf/ThreadLock.h"

#include <atomic>
#include <cstring>
#include <new>

namespace qf {

const char Symbol::s_EmptyName[] = "";

namespace {

constexpr int32_t kNoSwitchValue = -1;

// One interned text: its record, then its characters and NUL in the same
// allocation, so that a comparison reads one place in memory.
struct Entry {
    size_t m_Length;
    uint32_t m_Hash;
    uint32_t m_Serial;
    std::atomic<int32_t> m_SwitchValue;

    char* Text() { return reinterpret_cast<char*>(this + 1); }
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};

// A text to find, with its hash and length taken in one pass.
struct Key {
    const char* m_Text;
    size_t m_Length;
    uint32_t m_Hash;
};

Key MakeKey(const char* text)
{
    uint32_t hash = 2166136261u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p; ++p) {
        hash *= 16777619u;
        hash ^= *p;
    }
    return Key{text, size_t(reinterpret_cast<const char*>(p) - text), hash};
}

bool Matches(const Entry& entry, const Key& key)
{
    return entry.m_Hash == key.m_Hash && entry.m_Length == key.m_Length &&
           std::memcmp(entry.Text(), key.m_Text, key.m_Length) == 0;
}

// Entries are carved one after another from large blocks: creating one costs
// no call to the heap, and Shutdown frees them all at once.
class EntryArena {
public:
    // A record with room for `length` characters and the NUL; null when
    // memory runs out.
    void* Allocate(size_t length)
    {
        constexpr size_t kAlign = alignof(Entry);
        const size_t size = (sizeof(Entry) + length + 1 + kAlign - 1) & ~(kAlign - 1);
        if (size > kBlockSize / 4) {
            // A long text gets a block of its own, leaving the current block
            // to the short texts that follow.
            Block* block = NewBlock(size, m_Large);
            return block ? block->Data() : nullptr;
        }
        if (size_t(m_End - m_Cursor) < size) {
            Block* block = NewBlock(kBlockSize, m_Blocks);
            if (!block)
                return nullptr;
            m_Cursor = block->Data();
            m_End = m_Cursor + kBlockSize;
        }
        void* memory = m_Cursor;
        m_Cursor += size;
        return memory;
    }

    void Release()
    {
        FreeBlocks(m_Blocks);
        FreeBlocks(m_Large);
        m_Cursor = m_End = nullptr;
    }

private:
    struct alignas(Entry) Block {
        Block* m_Next;
        char* Data() { return reinterpret_cast<char*>(this + 1); }
    };

    static constexpr size_t kBlockSize = 64 * 1024;

    static Block* NewBlock(size_t size, Block*& list)
    {
        void* memory = ::operator new(sizeof(Block) + size, std::nothrow);
        if (!memory)
            return nullptr;
        Block* block = new (memory) Block{list};
        list = block;
        return block;
    }

    static void FreeBlocks(Block*& list)
    {
        while (list) {
            Block* next = list->m_Next;
            ::operator delete(list);
            list = next;
        }
    }

    Block* m_Blocks = nullptr;
    Block* m_Large = nullptr;
    char* m_Cursor = nullptr;
    char* m_End = nullptr;
};

// A power-of-two array of slots searched by linear probing from a home slot
// taken from the hash's mixed top bits. A slot holds null or an entry and,
// once set, never changes. When the table grows, the array it replaces stays
// alive (linked from the new one) for finders that still walk it, until
// Shutdown.
struct SlotArray {
    size_t m_Mask;
    unsigned m_Shift;
    SlotArray* m_Replaced;

    std::atomic<Entry*>* Slots() { return reinterpret_cast<std::atomic<Entry*>*>(this + 1); }
    size_t Home(uint32_t hash) const { return size_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> m_Shift); }
    size_t Capacity() const { return m_Mask + 1; }

    static SlotArray* New(unsigned bits, SlotArray* replaced)
    {
        const size_t count = size_t(1) << bits;
        void* memory = ::operator new(sizeof(SlotArray) + count * sizeof(std::atomic<Entry*>), std::nothrow);
        if (!memory)
            return nullptr;
        SlotArray* array = new (memory) SlotArray{count - 1, 64 - bits, replaced};
        std::atomic<Entry*>* slots = array->Slots();
        for (size_t i = 0; i < count; ++i)
            new (&slots[i]) std::atomic<Entry*>(nullptr);
        return array;
    }

    // Frees this array and every array it replaced.
    static void FreeAll(SlotArray* array)
    {
        while (array) {
            SlotArray* replaced = array->m_Replaced;
            ::operator delete(array);
            array = replaced;
        }
    }

    // The entry for `key`, or null. Safe while other threads insert: a
    // slot is read once and, when set, points at a complete entry.
    Entry* Find(const Key& key)
    {
        std::atomic<Entry*>* slots = Slots();
        for (size_t i = Home(key.m_Hash);; i = (i + 1) & m_Mask) {
            Entry* entry = slots[i].load(std::memory_order_acquire);
            if (!entry || Matches(*entry, key))
                return entry;
        }
    }

    // Places an entry known to be absent; the caller holds the table lock
    // and has left a free slot.
    void Insert(Entry* entry)
    {
        std::atomic<Entry*>* slots = Slots();
        size_t i = Home(entry->m_Hash);
        while (slots[i].load(std::memory_order_relaxed))
            i = (i + 1) & m_Mask;
        slots[i].store(entry, std::memory_order_release);
    }
};

// A new table's slot count, as a power of two.
constexpr unsigned kFirstBits = 4;

struct SymbolTable {
    // Read by every finder; kept apart from what interning writes.
    alignas(64) std::atomic<SlotArray*> m_Slots{SlotArray::New(kFirstBits, nullptr)};

    // Written under the lock only.
    alignas(64) size_t m_Count = 0;
    // Never reset, so a serial names one text for the whole process.
    uint32_t m_LastSerial = 0;
    EntryArena m_Arena;
    ThreadLock* m_Lock = new ThreadLock;

    // The empty text is interned as s_EmptyName itself, without an entry.
    std::atomic<bool> m_HasEmpty{false};
    std::atomic<int32_t> m_EmptySwitchValue{kNoSwitchValue};

    Entry* Find(const Key& key) const
    {
        SlotArray* array = m_Slots.load(std::memory_order_acquire);
        return array ? array->Find(key) : nullptr;
    }

    // Interns a text that a finder did not see, under the lock; s_EmptyName
    // when memory runs out, rather than a text that is not shared.
    const char* Intern(const Key& key)
    {
        ScopedThreadLock guard(*m_Lock);
        SlotArray* array = m_Slots.load(std::memory_order_relaxed);
        if (array) {
            // Another thread may have interned it since.
            if (Entry* entry = array->Find(key))
                return entry->Text();
        }
        // At most half the slots are used, which keeps probes short and
        // always leaves a free slot to end a search.
        if (!array || (m_Count + 1) * 2 > array->Capacity()) {
            array = Grow(array);
            if (!array)
                return Symbol::s_EmptyName;
        }
        void* memory = m_Arena.Allocate(key.m_Length);
        if (!memory)
            return Symbol::s_EmptyName;
        // The serial is written before the entry is published, so a finder
        // that sees the entry sees its serial.
        Entry* entry = new (memory) Entry{key.m_Length, key.m_Hash, ++m_LastSerial, {kNoSwitchValue}};
        std::memcpy(entry->Text(), key.m_Text, key.m_Length + 1);
        array->Insert(entry);
        ++m_Count;
        return entry->Text();
    }

    // Publishes an array of twice the slots holding every entry; null (and
    // the table unchanged) when memory runs out.
    SlotArray* Grow(SlotArray* array)
    {
        const unsigned bits = array ? 64 - array->m_Shift + 1 : kFirstBits;
        SlotArray* grown = SlotArray::New(bits, array);
        if (!grown)
            return nullptr;
        if (array) {
            std::atomic<Entry*>* slots = array->Slots();
            for (size_t i = 0; i < array->Capacity(); ++i) {
                if (Entry* entry = slots[i].load(std::memory_order_relaxed))
                    grown->Insert(entry);
            }
        }
        m_Slots.store(grown, std::memory_order_release);
        return grown;
    }

    // The switch value's cell for a symbol's text, or null for the empty
    // text before it was ever looked up. Every other text a symbol holds is
    // the character part of its entry, so the cell is found without hashing:
    // switches on symbols read it on every frame.
    std::atomic<int32_t>* SwitchValueOf(const char* text)
    {
        if (!*text)
            return m_HasEmpty.load(std::memory_order_acquire) ? &m_EmptySwitchValue : nullptr;
        return &(reinterpret_cast<Entry*>(const_cast<char*>(text)) - 1)->m_SwitchValue;
    }
};

// Created on first use, from whichever thread comes first (the language
// makes that creation safe), and never destroyed: symbols with static
// storage may intern or compare until the process ends.
SymbolTable& Table()
{
    static SymbolTable* s_Table = new SymbolTable;
    return *s_Table;
}

} // namespace

void Symbol::Init()
{
    // An existing lock is kept: replacing it could pull it from under a
    // thread that is interning.
    (void)Table();
}

uint32_t Symbol::Hash(const char* text)
{
    return MakeKey(text ? text : s_EmptyName).m_Hash;
}

const char* Symbol::Lookup(const char* text)
{
    SymbolTable& table = Table();
    if (!text || !*text) {
        if (!table.m_HasEmpty.load(std::memory_order_relaxed))
            table.m_HasEmpty.store(true, std::memory_order_release);
        return s_EmptyName;
    }
    const Key key = MakeKey(text);
    if (Entry* entry = table.Find(key))
        return entry->Text();
    return table.Intern(key);
}

uint32_t Symbol::GetSerial() const
{
    if (!*m_Text)
        return 0;
    // Every non-empty text is the character part of its entry.
    return (reinterpret_cast<const Entry*>(m_Text) - 1)->m_Serial;
}

int Symbol::GetSwitchValue() const
{
    std::atomic<int32_t>* value = Table().SwitchValueOf(m_Text);
    return value ? value->load(std::memory_order_acquire) : kNoSwitchValue;
}

void Symbol::SetSwitchValue(Symbol symbol, int value)
{
    SymbolTable& table = Table();
    // The lock orders settings among themselves; the exchange keeps the
    // first one and publishes it to finders that take no lock.
    ScopedThreadLock guard(*table.m_Lock);
    if (std::atomic<int32_t>* cell = table.SwitchValueOf(symbol.m_Text)) {
        int32_t unset = kNoSwitchValue;
        cell->compare_exchange_strong(unset, value, std::memory_order_acq_rel, std::memory_order_relaxed);
    }
}

void Symbol::Shutdown()
{
    // Called while no other thread uses symbols, so nothing still walks the
    // arrays or entries freed here.
    SymbolTable& table = Table();
    ScopedThreadLock guard(*table.m_Lock);
    SlotArray::FreeAll(table.m_Slots.load(std::memory_order_relaxed));
    table.m_Arena.Release();
    table.m_Count = 0;
    table.m_Slots.store(SlotArray::New(kFirstBits, nullptr), std::memory_order_release);
    table.m_HasEmpty.store(false, std::memory_order_relaxed);
    table.m_EmptySwitchValue.store(kNoSwitchValue, std::memory_order_relaxed);
}

} // namespace qf
