// The usage-sharing page over the platform SDK's switch.
#include "notifications/ui/UsageSharingWidget.h"

#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "zorb/LogTelemetry.h"
#include "zorb/TelemetrySwitch.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// The telemetry event of the page's opening.
constexpr int32_t kUsageSharingOpenedEvent = 30024;

} // namespace

// Shows the state of the telemetry switch and lets the player change it. Setup binds the buttons,
// logs the opening and sets the texts; a press goes through EnableTelemetry, which writes the
// switch and then sets the texts again. The buttons follow by another path: OnUpdate reads the
// switch anew each time and keeps no copy in the widget.
UsageSharingWidget::UsageSharingWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

UsageSharingWidget::~UsageSharingWidget() = default;

bool UsageSharingWidget::OnEvent(const Event& event)
{
    // The call names LayoutWidget, so any event handling that MenuWidget adds is passed over.
    return LayoutWidget::OnEvent(event);
}

void UsageSharingWidget::OnUpdate(const Timestep& timestep)
{
    MenuWidget::OnUpdate(timestep);
    const bool enabled = zorb::IsTelemetryEnabled();
    // With telemetry on, the enable button gets false and the disable button true, so the one that
    // can be pressed is the one that would change something.
    const std::pair<const char*, bool> buttons[] = {{"USAGESHARING_ENABLE", !enabled},
                                                   {"USAGESHARING_DISABLE", enabled}};
    for (const auto& [name, usable] : buttons)
        if (const auto button = GetCastNodeNoCreate<UIButton>(name)) {
            // The disabled state borrows the ACTIVE animation, so the button that can't be pressed
            // reads as the current choice. A layout without one of the buttons is skipped.
            button->SetStateAnimation(UIButton::ButtonStateDisabled, Symbol(ACTIVE).GetSymbol());
            button->SetEnabled(usable);
        }
}

void UsageSharingWidget::Setup(ButtonMethod back)
{
    SetMethodForButton("BTN_BACK", std::move(back), Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    SetMethodForButton("USAGESHARING_ENABLE", [this](const UIButton*, uint32_t) { EnableTelemetry(true); },
                       Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    SetMethodForButton("USAGESHARING_DISABLE", [this](const UIButton*, uint32_t) { EnableTelemetry(false); },
                       Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    zorb::LogTelemetry(kUsageSharingOpenedEvent, 0, std::wstring(), 0, std::wstring());
    // The texts need a first setting here, because OnUpdate touches the buttons alone.
    RefreshWidget();
}

void UsageSharingWidget::RefreshWidget()
{
    const bool enabled = zorb::IsTelemetryEnabled();
    SetNodeVisibility("TEXT_ENABLED", enabled);
    SetNodeVisibility("TEXT_DISABLED", !enabled);
    SetNodeVisibility("TEXT_UNKNOWN", false);
}

void UsageSharingWidget::EnableTelemetry(bool enabled)
{
    zorb::SetTelemetryEnabled(enabled);
    // The switch is written first, since RefreshWidget reads it back and takes no argument.
    RefreshWidget();
}

} // namespace qf::app
