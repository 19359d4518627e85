// The runtime house benchmarks' common ground: the published save template
// (for the house's own structs), the surfaces, a headless GL context and
// renderer, a world of two storeys with a camera looking at its centre, and
// a ten-room, two-storey house record.
#pragma once

#include "house/live/House.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/HouseRecord.h"
#include "savegame/SurfaceData.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Camera.h"

#include "microedition/m3g/Transform.h"
#include "vectormath/Matrix4.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace zt::bench {

constexpr int kHouseBenchFrameSide = 8;
constexpr int kHouseBenchGridTiles = 64;
// With rooms four tiles wide, five to a storey span x from -10 to 10, well within the 64-tile
// grid.
constexpr int kHouseBenchRoomsPerStorey = 5;

// The published save template (for the house's own structs), surfaces, a GL
// context and renderer, a grid of two storeys and a camera looking at it.
class HouseBench {
public:
    // Runs once, before any record or house is made. The steps build on each other: a current GL
    // context has to exist before the GL setup and the renderer. A false return leaves the earlier
    // steps in place, and TheHouseBench ends the process on it.
    bool Start()
    {
        // The mount gives SurfaceData its "/published" path below; the save template is read
        // straight from disk instead.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        std::ifstream file(ZT_PUBLISHED_CONTENT_DIR "/savegames/default.sb", std::ios::binary);
        const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        qf::MemoryBuffer buffer(image.data(), image.size());
        qf::MemoryBufferStream stream(buffer);
        // A file that can't be opened gives an empty image, so the load is not even tried.
        if (image.empty() || !m_Save.Load(stream, qf::serialization::Database::kLoadCopy))
            return false;
        m_Surfaces = std::make_unique<qf::app::SurfaceData>();
        m_Surfaces->AddDatabase(qf::CString("/published/data/surfaces.sb"));
        m_Context = qf::GLContext::CreateHeadless(2, true, kHouseBenchFrameSide, kHouseBenchFrameSide);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        qf::gles::Init(2);
        m_Renderer = new ::m3g::OpenGLESRenderer(&m_Binder);
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        for (int32_t storey = 0; storey < 2; ++storey)
            m_World.SetAttributeLayer(storey, kHouseBenchGridTiles, kHouseBenchGridTiles);
        m_World.SetGameCamera(std::make_shared<qf::app::gamecamera::Camera>(std::string()));
        // lookAt yields a world-to-camera matrix, while the camera node stores its own placement
        // in the world, hence the inverse. The eye at (0, 400, 400) looks down at the origin at 45
        // degrees.
        m_World.GetGameCamera()->GetWorldTransform()->SetMatrix(Vectormath::Aos::orthoInverse(
            Vectormath::Aos::Matrix4::lookAt(Vectormath::Aos::Point3(0.0f, 400.0f, 400.0f), Vectormath::Aos::Point3(0.0f),
                                             Vectormath::Aos::Vector3(0.0f, 1.0f, 0.0f))));
        return true;
    }

    // Lets go of the house and camera, then clears the application's renderer pointer before
    // dropping the renderer it refers to. The GL context stays until the object itself is
    // destroyed. Start does not run again, so no house should be built after this.
    void Release()
    {
        m_World.SetHouse(nullptr);
        m_World.ClearGameCamera();
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        m_Renderer.reset();
        m_Surfaces.reset();
    }

    // Five 4 x 4 rooms in a row on each of two storeys.
    std::shared_ptr<qf::app::HouseRecord> TenRoomRecord()
    {
        // The "House2" struct comes from the loaded template, so Start must have succeeded first.
        qf::serialization::Object object = m_Save.CreateObject(m_Save.GetStruct("House2"));
        object.Set("houseid", qf::app::Symbol("HOUSE_BENCH"));
        object.Set("extra", m_Save.CreateObject());
        object.GetOrCreateArray("objects", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 0);
        auto record = std::make_shared<qf::app::HouseRecord>(object);
        record->SetFloors(2);
        record->SetWallSurface(qf::app::Symbol("SURFACE_WALL_BRICK"));
        for (int32_t storey = 0; storey < 2; ++storey)
            for (int32_t i = 0; i < kHouseBenchRoomsPerStorey; ++i)
                record->AddRoom(RoomAt(storey, i), qf::app::Symbol("SURFACE_FLOOR_OAK"),
                                qf::app::Symbol("SURFACE_WALL_PAPER_BLUE"));
        return record;
    }

    static qf::app::Footprint RoomAt(int32_t storey, int32_t index)
    {
        // Rooms touch without gaps: index 0 starts at x = -10 and index 4 at x = 6. The storey
        // changes nothing else, so upper rooms lie exactly over lower ones.
        return qf::app::Footprint(storey, -10 + 4 * index, -4, 4, 4);
    }

    std::shared_ptr<qf::app::House> Build(const std::shared_ptr<qf::app::HouseRecord>& record)
    {
        auto house = std::make_shared<qf::app::House>(record, &m_World);
        // The world gets the house before Create runs, and takes it in place of the one from an
        // earlier Build.
        m_World.SetHouse(house);
        house->Create(nullptr);
        return house;
    }

    qf::serialization::Database m_Save;
    std::unique_ptr<qf::app::SurfaceData> m_Surfaces;
    // Members are destroyed in reverse order, so the world, the renderer and the binder whose
    // address the renderer was given all go before the context.
    std::unique_ptr<qf::GLContext> m_Context;
    ::m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<::m3g::OpenGLESRenderer> m_Renderer;
    qf::app::ZebWorld m_World;
};

inline HouseBench& TheHouseBench()
{
    static HouseBench s_Bench;
    // A function-local static is initialised once, so the first call, whoever makes it, pays for
    // Start and later calls just return the object.
    static const bool s_Started = [] {
        if (!s_Bench.Start()) {
            std::fprintf(stderr, "the house bench could not start (content, GL context)\n");
            std::exit(1);
        }
        return true;
    }();
    (void)s_Started;
    return s_Bench;
}

} // namespace zt::bench
