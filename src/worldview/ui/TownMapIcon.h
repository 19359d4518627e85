// TownMapIcon: a widget anchored in the world over a building of the town
// map, from the world view and its HUD. So far it is made from its layout
// entity and keeps the mode it is put in; its subsystem fills it in.
#pragma once

#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MapObject;

class TownMapIcon : public WorldspaceWidget {
public:
    explicit TownMapIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownMapIcon() override;

    // What the icon shows of its building (8: the home during the town map's intro).
    void SetMode(int mode) { m_Mode = mode; }
    int GetMode() const { return m_Mode; }

    // The building the icon stands over and its object type; the icon's
    // subsystem builds what it shows of them, until then Setup does nothing
    // and the icon is never drawn.
    virtual void Setup() {}
    void SetMapObject(MapObject* object) { m_MapObject = object; }
    MapObject* GetMapObject() const { return m_MapObject; }
    void SetObjectType(const Symbol& type) { m_ObjectType = type; }
    const Symbol& GetObjectType() const { return m_ObjectType; }
    virtual bool ShouldRender() const { return false; }

    // ---- Town-map buildings ----
    // Where in the world the icon stands (the building's centre).
    void SetWorldPosition(const Vectormath::Aos::Point3& position) { m_WorldPosition = position; }
    const Vectormath::Aos::Point3& GetWorldPosition() const { return m_WorldPosition; }

private:
    Vectormath::Aos::Point3 m_WorldPosition { 0.0f, 0.0f, 0.0f };
    int m_Mode = 0;
    MapObject* m_MapObject = nullptr;
    Symbol m_ObjectType;
};

} // namespace qf::app
