// A scripted scene for the world-anchored widgets' tests: a camera that looks
// along +z and maps a world point (x, y, z) to the screen point
// (x, 200 - y) at depth z, storeys the test sets, notification flags, and
// placed objects and people that are counted objects of the test's own.
#pragma once

#include "worldview/ui/IWorldspaceScene.h"

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include "qf/scene2dnew/LayoutEntity.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

namespace qf::app {

// A layout entity that lists the clips with their lengths in seconds.
inline std::shared_ptr<scene2d_new::layouts::SubLayoutEntity>
WorldspaceTestEntity(std::initializer_list<std::pair<const char*, float>> clips)
{
    using scene2d_new::layouts::LayoutEntity;
    auto entity = std::make_shared<scene2d_new::layouts::SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
    for (const auto& [name, seconds] : clips)
        entity->AddChildClip(qf::Symbol(name), seconds);
    return entity;
}

// A stand-in for a placed object or a person: the widgets never follow the
// pointer themselves, the scene below converts it back.
class WorldspaceTestObject : public qf::RefCounted {
public:
    explicit WorldspaceTestObject(const Vectormath::Aos::Point3& position = Vectormath::Aos::Point3(0.0f))
        : m_Position(position)
    {
    }
    MapObject* AsMapObject() { return reinterpret_cast<MapObject*>(this); }
    ZebObject* AsZebObject() { return reinterpret_cast<ZebObject*>(this); }

    Vectormath::Aos::Point3 m_Position;
    Symbol m_ID;
    bool m_Platinum = false;
    CString m_HobbyIcon;
    bool m_HasModel = false;
    bool m_Active = false;
    bool m_HasMoodGem = false;
    Vectormath::Aos::Point3 m_Pelvis{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Point3 m_MoodGem{0.0f, 0.0f, 0.0f};
};

// A setting of the scripted scene that its view stamp covers: an assignment
// that changes it hands out a new stamp, so that reading the stamp costs a
// load. (The game's scene cannot see every write of its camera, and compares
// what its placements read on each call instead.)
template <class T>
class ViewSetting {
public:
    ViewSetting(uint64_t& stamp, T value) : m_Stamp(stamp), m_Value(value) {}
    ViewSetting(const ViewSetting&) = delete;
    ViewSetting& operator=(const ViewSetting&) = delete;
    ViewSetting& operator=(T value)
    {
        if (std::memcmp(&value, &m_Value, sizeof(T)) != 0)
            m_Stamp = IWorldspaceScene::NewViewStamp();
        m_Value = value;
        return *this;
    }
    operator T() const { return m_Value; }

private:
    uint64_t& m_Stamp;
    T m_Value;
};

class WorldspaceTestScene : public IWorldspaceScene {
protected:
    // Declared before the settings that renew it.
    uint64_t m_ViewStamp = NewViewStamp();

public:
    WorldspaceTestScene() { Install(this); }
    ~WorldspaceTestScene() override
    {
        if (Get() == this)
            Install(nullptr);
    }

    bool HasActiveCamera() const override { return m_HasCamera; }
    Vectormath::Aos::Point3 CoordWorldToScreen(const Vectormath::Aos::Point3& point) const override
    {
        return Vectormath::Aos::Point3(point.getX(), 200.0f - point.getY(), point.getZ());
    }
    int32_t GetCurrentFloor() const override { return m_Floor; }
    int32_t GetTopFloor() const override { return m_TopFloor; }
    // The projection is fixed: the stamp follows the camera switch and the
    // storeys. A scene that moves its projection stamps that too.
    uint64_t GetViewStamp() const override { return m_ViewStamp; }
    Vectormath::Aos::Point3 GetCameraPosition() const override { return m_CameraPosition; }
    bool IsMapMode() const override { return m_MapMode; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const override { return (m_NotificationFlags & flags) != 0; }
    bool IsFullScreenNotificationDisplayed() const override { return m_FullScreen; }

    static const WorldspaceTestObject* Of(const void* object)
    {
        return reinterpret_cast<const WorldspaceTestObject*>(object);
    }
    Symbol GetObjectID(const MapObject* object) const override { return object ? Of(object)->m_ID : Symbol(); }
    Symbol GetZebID(const ZebObject* zeb) const override { return zeb ? Of(zeb)->m_ID : Symbol(); }
    Vectormath::Aos::Point3 GetObjectPosition(const MapObject* object) const override
    {
        return object ? Of(object)->m_Position : Vectormath::Aos::Point3(0.0f);
    }
    Vectormath::Aos::Point3 GetZebPosition(const ZebObject* zeb) const override
    {
        return zeb ? Of(zeb)->m_Position : Vectormath::Aos::Point3(0.0f);
    }
    bool HasModel(const ZebObject* zeb) const override { return zeb && Of(zeb)->m_HasModel; }
    bool IsActiveInScene(const ZebObject* zeb) const override { return zeb && Of(zeb)->m_Active; }
    bool GetModelPoint(const ZebObject* zeb, ZebPoint point, Vectormath::Aos::Point3& out) const override
    {
        if (!zeb || !Of(zeb)->m_HasModel)
            return false;
        if (point == ZebPoint::MoodGem) {
            if (!Of(zeb)->m_HasMoodGem)
                return false;
            out = Of(zeb)->m_MoodGem;
            return true;
        }
        out = Of(zeb)->m_Pelvis;
        return true;
    }
    const MapObject* AsMapObject(const ZebObject* zeb) const override { return reinterpret_cast<const MapObject*>(zeb); }
    bool HasPlatinumMood(const ZebObject* zeb) const override { return zeb && Of(zeb)->m_Platinum; }
    CString GetCurrentHobbyIcon(const ZebObject* zeb) const override { return zeb ? Of(zeb)->m_HobbyIcon : CString(); }
    const qf::RefCounted* AsRefCounted(const MapObject* object) const override { return Of(object); }
    const qf::RefCounted* AsRefCounted(const ZebObject* zeb) const override { return Of(zeb); }
    const ZebObject* GetPlayerZeb() const override { return m_PlayerZeb; }
    int32_t GetCameraMode() const override { return m_CameraMode; }

    ViewSetting<bool> m_HasCamera{m_ViewStamp, true};
    ViewSetting<int32_t> m_Floor{m_ViewStamp, 0};
    ViewSetting<int32_t> m_TopFloor{m_ViewStamp, 1};
    Vectormath::Aos::Point3 m_CameraPosition{0.0f, 0.0f, 0.0f};
    bool m_MapMode = false;
    int32_t m_NotificationFlags = 0;
    bool m_FullScreen = false;
    const ZebObject* m_PlayerZeb = nullptr;
    int32_t m_CameraMode = 0;
};

// The scripted scene with a camera that pans: the screen point moves by the
// pan, and so does the view stamp.
class PanningWorldspaceTestScene : public WorldspaceTestScene {
public:
    Vectormath::Aos::Point3 CoordWorldToScreen(const Vectormath::Aos::Point3& point) const override
    {
        const Vectormath::Aos::Point3 still = WorldspaceTestScene::CoordWorldToScreen(point);
        return Vectormath::Aos::Point3(still.getX() + m_PanX, still.getY() + m_PanY, still.getZ());
    }

    // The camera's pan, in screen points.
    ViewSetting<float> m_PanX{m_ViewStamp, 0.0f};
    ViewSetting<float> m_PanY{m_ViewStamp, 0.0f};
};

} // namespace qf::app
