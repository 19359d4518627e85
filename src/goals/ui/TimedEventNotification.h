// The custom notification of a live event: a layout whose buttons run the
// event's post-condition scripts, show other notifications or close it, and
// the restyling of any layout widget by an event's "LayoutCustomization".
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "goals/OverridableObject.h"

#include <cstdint>
#include <memory>

namespace qf {
class Event;
class PointerEvent;
} // namespace qf

namespace qf::app {

class TimedEventNotification : public NotificationWidget {
public:
    static constexpr NotificationType kNotificationType = 26;
    static constexpr uint16_t kNotificationFlags = 0x168;
    // Nested "children" customizations stop here: the data is downloaded.
    static constexpr int kMaxCustomizationDepth = 16;

    explicit TimedEventNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TimedEventNotification() override;

    // Takes the pack, close button, buttons, sound and root customization of
    // a "CustomNotification" definition.
    void Setup(const OverridableObject& definition);
    // A button of the definition was pressed.
    void CustomButtonPressed(const OverridableObject& definition, const OverridableObject& button);

    bool OnEvent(const Event& event) override;
    void OnPointerPressed(const PointerEvent& event);
    void OnPointerCancelled(const PointerEvent& event);
    void OnPointerReleased(const PointerEvent& event);

    bool IsTapToClose() const { return m_TapToClose; }

    // Applies a "LayoutCustomization" to `widget` (not null).
    static void CustomizeNode(LayoutWidget* widget, const OverridableObject& customization);
    // The special-purpose adjustment `id`; only "XMAS_PROGRESS" is known.
    static void ApplyHax(LayoutWidget* widget, const Symbol& id, const OverridableObject& extra);
    // Starts `anim` from its start on the widget's node `node`, when it has one.
    static void StartNodeAnimation(LayoutWidget* widget, const CString& node, const Symbol& anim);
    // Whether downloaded data may name this texture pack: a published path
    // without "..", "@" or a scheme. Refusals are logged.
    static bool IsAcceptedTexturePack(const CString& pack);

private:
    static void CustomizeNodeAtDepth(LayoutWidget* widget, const OverridableObject& customization, int depth);

    bool m_TapToClose = false;
    int32_t m_PressedPointer = -1;
};

} // namespace qf::app
