// Frames of published models drawn on Mesa: the content mounted at
// "/published" with the animation data cache emptied around each test, and a
// row of models seen by a parallel camera in front of it, a little above and
// to its right, against a plain background.
#pragma once

#include "world/model/AnimData3D.h"
#include "world/model/MAZModelAssembly.h"
#include "world/model/ModelTestSupport.h"

#include "maz/MAZModelFactory.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"

#include <cmath>
#include <memory>

namespace qf::app::test {

class PublishedModelsFrameTest : public ::m3g::test::MesaFrameTest {
protected:
    void SetUp() override
    {
        AnimData3D::ClearCache();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    }
    void TearDown() override
    {
        ::m3g::test::MesaFrameTest::TearDown();
        qf::VFS::GetVFS()->Clear();
        AnimData3D::ClearCache();
    }

    // Looks at the row's middle at `height` from 300 units away, turned 20
    // degrees about the vertical and tilted down by `pitchDegrees`, with a
    // field `fieldHeight` units high; draws the world into a frame of the
    // size and reads it back.
    qf::m3g::FramePixels RenderRow(::m3g::World& world, int width, int height, float pitchDegrees, float lookHeight,
                                   float fieldHeight)
    {
        using namespace Vectormath::Aos;
        const Quat view = Quat::rotationY(20.0f * float(M_PI) / 180.0f) *
                          Quat::rotationX(-pitchDegrees * float(M_PI) / 180.0f);
        const Vector3 eye = Vector3(0.0f, lookHeight, 0.0f) - rotate(view, Vector3(0.0f, 0.0f, -1.0f)) * 300.0f;
        auto* camera = new ::m3g::Camera();
        camera->SetParallel(fieldHeight, float(width) / float(height), 1.0f, 1000.0f);
        camera->SetTranslation(eye.getX(), eye.getY(), eye.getZ());
        camera->SetOrientation(view);
        world.AddChild(camera);
        world.SetActiveCamera(camera);
        midp::ReferenceCountedPointer<::m3g::Background> background(new ::m3g::Background());
        background->SetColor(int(0xFF4060A0u));
        world.SetBackground(background.get());

        Open(width, height);
        m_Renderer->Bind(m_Frame);
        m_Renderer->Render(&world);
        return EndFrame();
    }

    // The published appearance databases with their modifications, dressed
    // by the model side, as the application's start-up installs them, and
    // the factory at the test's application.
    void InstallPublishedAppearances(MAZModelFactory& factory)
    {
        factory.AddDatabases();
        factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
        MAZModelAssembly::Install(factory);
        m_Application.m_Factory = &factory;
    }

    qf::m3g::ObjectCache m_Cache;
    CacheApplication m_Application{&m_Cache};
};

} // namespace qf::app::test
