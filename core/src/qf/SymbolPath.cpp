// The process-wide table of interned symbol paths and its two root records.
#include "qf/SymbolPath.h"

namespace qf {

SymbolPathData* SymbolPath::s_EmptyPathData = nullptr;
SymbolPathData* SymbolPath::s_RootPathData = nullptr;
SymbolPath SymbolPath::s_Empty(nullptr);
SymbolPath SymbolPath::s_Root(nullptr);
Symbol SymbolPath::s_Dot;
Symbol SymbolPath::s_DoubleDot;

namespace {

struct PathHashAdapter {
    size_t operator()(const SymbolPathData* path) const { return SymbolPathDataHash()(path); }
};

using PathMap = vnstl::hash_map<SymbolPathData*, int32_t, PathHashAdapter, SymbolPathDataEqual>;

// Set up and torn down on one thread by the system's start-up and shutdown.
PathMap* s_PathTable = nullptr;

bool IsRootRecord(const SymbolPathData* path)
{
    return path->m_Parent == nullptr;
}

} // namespace

uint32_t SymbolPathDataHash::operator()(const SymbolPathData* path) const
{
    if (IsRootRecord(path))
        return 2166136261u;
    const uint32_t parent = (*this)(path->m_Parent);
    return (parent * 16777619u) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(path->m_Name));
}

bool SymbolPathDataEqual::operator()(const SymbolPathData* a, const SymbolPathData* b) const
{
    if (IsRootRecord(a) || IsRootRecord(b))
        return a == b;
    return a->m_Parent == b->m_Parent && a->m_Name == b->m_Name;
}

void SymbolPath::Init()
{
    if (!s_PathTable)
        s_PathTable = new PathMap(1);
    if (!s_EmptyPathData) {
        s_EmptyPathData = new SymbolPathData{nullptr, Symbol::s_EmptyName, 1};
        s_PathTable->emplace(s_EmptyPathData, -1);
    }
    if (!s_RootPathData) {
        s_RootPathData = new SymbolPathData{nullptr, Symbol::s_EmptyName, 0};
        s_PathTable->emplace(s_RootPathData, -1);
    }
    s_Empty = SymbolPath(s_EmptyPathData);
    s_Root = SymbolPath(s_RootPathData);
    s_Dot = Symbol(".");
    s_DoubleDot = Symbol("..");
}

void SymbolPath::Shutdown()
{
    if (s_PathTable) {
        for (auto& entry : *s_PathTable)
            delete entry.first;
        PathMap(1).swap(*s_PathTable);
    }
    // Null and empty rather than dangling: the records are gone, and the
    // symbol table is shut down next.
    s_EmptyPathData = nullptr;
    s_RootPathData = nullptr;
    s_Empty = SymbolPath(nullptr);
    s_Root = SymbolPath(nullptr);
    s_Dot = Symbol();
    s_DoubleDot = Symbol();
}

} // namespace qf
