// The published content the overlay's benchmarks draw from: mounted, its
// layouts loaded and the overlay's cell classes registered, once a process.
#pragma once

#include "zorb/ui/KOTAN_CellClasses.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"

#include <memory>

namespace zt::bench {

inline void OverlayBenchContent()
{
    static const bool s_Loaded = [] {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        zorb::RegisterKOTANCellClasses();
        return true;
    }();
    (void)s_Loaded;
}

} // namespace zt::bench
