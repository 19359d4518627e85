// The stubs that stand in for GL until a context fills the table, the loader
// that fills it by name, and the choice between the driver's table and a
// replacement.
#include "platform/opengles/DispatchTable.h"

#include <mutex>

namespace qf::gles {

namespace {

// A stub answers the zero of its result type and touches nothing.
template <class Function>
struct DispatchStub;

template <class Result, class... Arguments>
struct DispatchStub<Result(GL_APIENTRY*)(Arguments...)> {
    static Result GL_APIENTRY Call(Arguments...) { return Result(); }
};

const char* const kDispatchEntryNames[] = {
#define QF_GLES_ENTRY_NAME(ret, name, params, args) "gl" #name,
    QF_GLES_ENTRIES(QF_GLES_ENTRY_NAME)
#undef QF_GLES_ENTRY_NAME
};
static_assert(sizeof(kDispatchEntryNames) / sizeof(kDispatchEntryNames[0]) == kEntryCount);

constexpr DispatchTable MakeDispatchStubs()
{
    DispatchTable table;
#define QF_GLES_STUB_ENTRY(ret, name, params, args) table.name = &DispatchStub<decltype(table.name)>::Call;
    QF_GLES_ENTRIES(QF_GLES_STUB_ENTRY)
#undef QF_GLES_STUB_ENTRY
    return table;
}

// Constant-initialised and trivially destroyed, so that GL calls made while
// other statics are built or destroyed still find a table.
constinit DispatchTable s_DriverTable = MakeDispatchStubs();
constinit bool s_DriverLoaded = false;
constinit const DispatchTable* s_OverrideTable = nullptr;
std::mutex s_DriverLock;

} // namespace

namespace detail {
constinit std::atomic<const DispatchTable*> s_ActiveTable{&s_DriverTable};
}

const char* GetEntryName(uint32_t entry)
{
    return entry < kEntryCount ? kDispatchEntryNames[entry] : nullptr;
}

DispatchTable MakeStubTable()
{
    return MakeDispatchStubs();
}

DispatchTable LoadDispatchTable(GetProcAddressFunction getProcAddress)
{
    DispatchTable table = MakeStubTable();
    if (getProcAddress == nullptr)
        return table;
#define QF_GLES_LOAD_ENTRY(ret, name, params, args)                                                            \
    if (GLProc proc = getProcAddress("gl" #name))                                                              \
        table.name = reinterpret_cast<decltype(table.name)>(proc);
    QF_GLES_ENTRIES(QF_GLES_LOAD_ENTRY)
#undef QF_GLES_LOAD_ENTRY
    return table;
}

void SetDriverTable(const DispatchTable& table)
{
    std::lock_guard<std::mutex> hold(s_DriverLock);
    s_DriverTable = table;
    s_DriverLoaded = true;
}

const DispatchTable& GetDriverTable()
{
    return s_DriverTable;
}

bool IsDriverTableLoaded()
{
    std::lock_guard<std::mutex> hold(s_DriverLock);
    return s_DriverLoaded;
}

const DispatchTable* SetOverrideTable(const DispatchTable* table)
{
    const DispatchTable* previous = s_OverrideTable;
    s_OverrideTable = table;
    detail::s_ActiveTable.store(table != nullptr ? table : &s_DriverTable, std::memory_order_release);
    return previous;
}

} // namespace qf::gles
