// A number that rises from a person or an object when money, experience,
// lifestyle points, construction coins or hobby skill change; it plays the
// earned sound of its kind when the icon layer shows a gain, and stands still
// while a notification with flag 0x100 is displayed.
#pragma once

#include "qf/String.h"
#include "worldview/ui/WorldObjectRef.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MapObject;

class FloatyValueWidget : public WorldspaceWidget {
public:
    enum Type : int32_t {
        TYPE_NONE = 0,
        TYPE_MONEY = 1,
        TYPE_XP = 2,
        TYPE_LIFESTYLE_POINTS = 3,
        TYPE_CONSTRUCTION_COINS = 4,
        TYPE_HOBBY_SKILL = 5,
    };
    // The notification flag that freezes floating values.
    static constexpr int32_t kFreezingNotificationFlag = 0x100;

    explicit FloatyValueWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    FloatyValueWidget(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~FloatyValueWidget() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    bool ReadyToSpawn() override;

    // The object the value rises from; the node identifier becomes its id.
    void SetMapObject(const MapObject* object);
    // Stores both and writes the amount into the layout's "TEXT".
    void SetValue(int32_t type, int32_t amount);
    // The format becomes the localised string of the symbol.
    void SetFormat(const Symbol& format);
    void SetFormatText(const String& format);

    int32_t GetType() const { return m_Type; }
    int32_t GetValue() const { return m_Value; }
    const String& GetFormat() const { return m_Format; }
    const String& GetText() const { return m_Text; }
    void SetSourceKey(int32_t key) { m_SourceKey = key; }
    int32_t GetSourceKey() const { return m_SourceKey; }
    // The object is a key: it is compared, never followed.
    const MapObject* GetMapObject() const { return m_MapObject.GetKey(); }
    // The earned sound of a type; empty for none.
    static Symbol GetEarnedSound(int32_t type);

private:
    void UpdateText();

    int32_t m_Type = TYPE_NONE;
    int32_t m_Value = -1;
    String m_Format;
    int32_t m_SourceKey = 0;
    WorldObjectRef<MapObject> m_MapObject;
    String m_Text;
};

} // namespace qf::app
