// The base of every widget anchored to a point of the 3D world: each update
// and draw it projects its anchor through the game camera, places and scales
// its box there, shows only on the storey the world shows, and may expire
// after a lifetime. The icon layer owns these widgets.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"
#include "vectormath/Point3.h"
#include "worldview/ui/WorldObjectRef.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf {
class PointerEvent;
class TextureImage;
}

namespace qf::app {

class IWorldspaceScene;
class ZebObject;

class WorldspaceWidget : public LayoutWidget {
public:
    using LocationAccessor = std::function<Vectormath::Aos::Point3()>;
    using ScaleAccessor = std::function<float()>;

    explicit WorldspaceWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // The identifier becomes the widget's node identifier.
    WorldspaceWidget(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~WorldspaceWidget() override;

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;
    void TranslateChildLayouts(float dx, float dy) override;

    // A widget with a lifetime is dead once it has run out.
    virtual bool IsDead() const;
    // Whether the icon layer's queue may show the widget now.
    virtual bool ReadyToSpawn();
    // Projects the anchor and places the box; see the placement rules.
    virtual void UpdatePosition();

    void SetLifetime(int32_t milliseconds);
    void SetScaleMinMax(float minimum, float maximum);
    // Both store the function and place the widget at once.
    void SetLocationAccessor(LocationAccessor accessor);
    void SetScaleAccessor(ScaleAccessor accessor);
    // Location functions that follow a person's model, falling back to the
    // person's position without one.
    static LocationAccessor GetPelvisAccessor(const ZebObject* zeb);
    static LocationAccessor GetMoodgemAccessor(const ZebObject* zeb);
    // Starts the widget's clip and makes the widget die when it has played
    // once; false (lifetime unchanged) without such a clip.
    bool SetAnimationCalculateLifetime(const Symbol& clip);
    // Shows the layout cache's image on the child sprite with the identifier;
    // the image then survives a texture pack change.
    void ReplaceImage(const Symbol& sprite, const CString& image);

    // The setters of what the placement reads wake the update, which a
    // resting town-map icon leaves out while nothing it reads changes.
    void SetPosition(const Vectormath::Aos::Point3& position)
    {
        m_Position = position;
        WakeUpdate();
    }
    const Vectormath::Aos::Point3& GetPosition() const { return m_Position; }
    void SetWorldOffset(const Vectormath::Aos::Point3& offset)
    {
        m_WorldOffset = offset;
        ++m_SettingsSerial;
        WakeUpdate();
    }
    const Vectormath::Aos::Point3& GetWorldOffset() const { return m_WorldOffset; }
    void SetScreenOffset(float x, float y)
    {
        m_ScreenOffsetX = x;
        m_ScreenOffsetY = y;
        ++m_SettingsSerial;
        WakeUpdate();
    }
    void SetPivot(float x, float y)
    {
        m_PivotX = x;
        m_PivotY = y;
        ++m_SettingsSerial;
        WakeUpdate();
    }
    void SetScaleHeight(float height)
    {
        m_ScaleHeight = height;
        WakeUpdate();
    }
    float GetScaleHeight() const { return m_ScaleHeight; }
    bool HasLifetime() const { return m_HasLifetime; }
    void ClearLifetime() { m_HasLifetime = false; }
    int32_t GetLifetime() const { return m_Lifetime; }
    void SetBaseSize(int32_t width, int32_t height)
    {
        m_BaseWidth = width;
        m_BaseHeight = height;
        ++m_SettingsSerial;
        WakeUpdate();
    }
    int32_t GetBaseWidth() const { return m_BaseWidth; }
    int32_t GetBaseHeight() const { return m_BaseHeight; }
    void SetDismissAnimated(bool animated) { m_DismissAnimated = animated; }
    bool IsDismissAnimated() const { return m_DismissAnimated; }
    void SetDismissCallback(std::function<void()> callback) { m_DismissCallback = std::move(callback); }
    const std::function<void()>& GetDismissCallback() const { return m_DismissCallback; }
    bool IsImageReplaced() const { return m_ImageReplaced; }
    void SetSuppressed(bool suppressed)
    {
        m_Suppressed = suppressed;
        ++m_SettingsSerial;
        WakeUpdate();
    }
    bool IsSuppressed() const { return m_Suppressed; }
    void SetIconType(const Symbol& type) { m_IconType = type; }
    const Symbol& GetIconType() const { return m_IconType; }
    // Starts a clip on the node from time 0, forwards, at speed 1.
    static bool StartClip(scene2d_new::Node& node, const Symbol& clip);
    // A picture of the loaded packs by its name, or by a file path's name
    // without folder and extension ("hud_events/events_icon_car.tif" finds
    // "events_icon_car"); null when no pack has it.
    static std::shared_ptr<TextureImage> FindImage(const CString& name);

protected:
    // A pointer's coordinate rounded to the nearest whole unit, as the box's
    // hit test takes it.
    static int WholeUnit(float value);
    // Pointer events, after the base's handling of the event: true consumes
    // it. A plain world-space widget takes no touches.
    virtual bool OnPointerPress(const PointerEvent& event);
    virtual bool OnPointerRelease(const PointerEvent& event);
    virtual bool OnPointerCancel(const PointerEvent& event);
    // The placement and lifetime run every frame, but the layout widget's
    // update is asked for only while it has work.
    bool CanBaseUpdateRest() const override;
    // Whether the next placement under the view stamp would find everything
    // as the last one left it and write nothing: no lifetime or location
    // functions, the same settings, anchor, box, visibility and children.
    bool IsPlacementKeptUnder(uint64_t viewStamp) const;

    Vectormath::Aos::Point3 m_Position{0.0f, 0.0f, 0.0f};
    LocationAccessor m_LocationAccessor;
    ScaleAccessor m_ScaleAccessor;
    bool m_HasLifetime = false;
    int32_t m_Lifetime = 0;
    float m_ScaleHeight = 8.0f;
    bool m_DismissAnimated = false;
    std::function<void()> m_DismissCallback;
    bool m_ImageReplaced = false;
    Symbol m_IconType;

private:
    // The placement's settings: written only through the setters above,
    // which count every write in the serial, so a kept placement can tell
    // that none changed without comparing each.
    float m_ScreenOffsetX = 0.0f;
    float m_ScreenOffsetY = 0.0f;
    Vectormath::Aos::Point3 m_WorldOffset{0.0f, 0.0f, 0.0f};
    int32_t m_BaseWidth = 0;
    int32_t m_BaseHeight = 0;
    float m_ScaleMin = 1.0f;
    float m_ScaleMax = 1.0f;
    float m_PivotX = 0.5f;
    float m_PivotY = 0.5f;
    bool m_Suppressed = false;
    uint64_t m_SettingsSerial = 0;

    // What the placement read besides the settings, as it read it, with the
    // box and visibility it wrote: equal inputs under the same non-zero view
    // stamp give the same placement, so the projections are skipped and the
    // same box and visibility are written again. Plain fields without
    // padding, compared bit for bit.
    struct PlacementInputs {
        uint64_t m_ViewStamp;
        uint64_t m_SettingsSerial;
        float m_Position[3];
        float m_ScaleHeight;
    };
    // Projects the anchor and writes the box and visibility, keeping what it
    // read and wrote.
    void Place(const IWorldspaceScene& scene, const PlacementInputs& inputs);
    // What a placement under `viewStamp` would read now.
    PlacementInputs GetPlacementInputs(uint64_t viewStamp) const
    {
        return PlacementInputs{viewStamp,
                               m_SettingsSerial,
                               {m_Position.getX(), m_Position.getY(), m_Position.getZ()},
                               m_ScaleHeight};
    }
    // Whether the box and children stand as the kept placement left them:
    // writing its box again would change nothing.
    bool IsPlacedBoxKept() const;

    PlacementInputs m_PlacedFrom{};
    float m_PlacedBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_PlacedEdges[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_PlacedVisible = false;
    // How many children the last placement laid out against its box: the
    // children laid out against a box keep their layout while it stays,
    // but a child added since has not been laid out against it.
    size_t m_PlacedChildCount = 0;
};

// The location function that follows a person's model point: while the
// person is active in the scene and has a model, the point becomes the last
// known position, which is what it returns. The person is held weakly: once
// it is gone the last known position stays.
class ZebModelAccessor {
public:
    ZebModelAccessor(const ZebObject* zeb, int point) : m_Zeb(zeb), m_Point(point) {}
    Vectormath::Aos::Point3 operator()();

private:
    WorldObjectRef<ZebObject> m_Zeb;
    int m_Point;
    Vectormath::Aos::Point3 m_LastPosition{0.0f, 0.0f, 0.0f};
};

} // namespace qf::app
