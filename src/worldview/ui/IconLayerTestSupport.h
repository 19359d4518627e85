// The icon layer's tests over the published layouts: a 480 x 320 icon layer
// with the layout factory, a scripted scene and recorded sounds, the content's
// layouts loaded for the test's life.
#pragma once

#include "worldview/ui/IconLayer.h"

#include "LayoutFactoryTestSupport.h"
#include "RecordingSoundManager.h"
#include "WorldspaceTestScene.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace qf::app {

class PublishedIconLayerTest : public ::testing::Test {
protected:
    // The layout factory knows only the given widget classes.
    explicit PublishedIconLayerTest(std::initializer_list<UILayoutFactory::TypeName> typeNames = {})
        : m_Application(typeNames)
    {
    }
    void SetUp() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        m_Layer = std::make_shared<IconLayer>();
        m_Layer->SetSize(480, 320);
    }
    void TearDown() override
    {
        m_Layer.reset();
        VFS::GetVFS()->Clear();
    }

    void Frame(int ms = 16) { m_Layer->OnUpdate(Timestep(ms)); }

    LayoutFactoryTestApplication m_Application;
    WorldspaceTestScene m_Scene;
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<IconLayer> m_Layer;
};

} // namespace qf::app
