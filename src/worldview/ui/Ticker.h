// The HUD's news ticker: one request for the platform SDK's news lines when
// it starts, then each line scrolls right to left across the widget, the
// next starting when the last has left. A tap on the line opens its web
// address, when it has an http or https one.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "qf/RefCounted.h"
#include "zorb/Tickers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::scene2d_new {
class Text;
namespace layouts {
class LayoutEntity;
}
} // namespace qf::scene2d_new

namespace qf::app {

class UIButton;

class Ticker : public LayoutWidget {
public:
    // The telemetry event of a tap on a line.
    static constexpr int32_t kTelemetryTickerClicked = 30012;
    // Scrolling speeds in units a second.
    static constexpr float kTabletSpeed = 48.0f;
    static constexpr float kPhoneSpeed = 32.0f;

    explicit Ticker(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // A request still in flight forgets this widget first.
    ~Ticker() override;

    // Hides the widget until the lines arrive and asks for them.
    void Init() override;
    void OnUpdate(const Timestep& timestep) override;
    // Keeps "CLICKER" (the tappable area) and "TICKER" (the line's text).
    void AppendChild(const NodePtr& child) override;

    void RequestTickers();
    void OnGetTickers(zorb::GetTickersFuture* future);
    // The next line starts beyond the widget's right edge.
    void ShowNextTicker();
    void OnTickerClicked();

    // Whether the ticker opens the address: an http or https one. Addresses
    // come from the network, and the platform would open files too.
    static bool IsOpenableAddress(const std::wstring& address);

    const std::vector<zorb::Ticker>& GetTickers() const { return m_Tickers; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    float GetSpeed() const { return m_Speed; }
    float GetPosition() const { return m_Position; }
    bool HasRequest() const { return bool(m_Request); }
    const std::shared_ptr<UIButton>& GetClicker() const { return m_Clicker; }
    const std::shared_ptr<scene2d_new::Text>& GetText() const { return m_Text; }

private:
    // Places the text at the position and the clicker over the part of it
    // within the widget, keeping their tops where they stand within the
    // widget: the widget slides with the HUD.
    void PlaceScrollingNodes(float width);
    void PlaceScrollingNode(const NodePtr& node, std::optional<float>& topOffset, float left, float width);

    bool m_FirstFrame = true;
    bool m_ShowNextPending = false;
    Ref<zorb::GetTickersFuture> m_Request;
    std::vector<zorb::Ticker> m_Tickers;
    int m_CurrentIndex = -1;
    float m_Speed = 0.0f;
    float m_Position = 0.0f;
    std::shared_ptr<UIButton> m_Clicker;
    std::shared_ptr<scene2d_new::Text> m_Text;
    // The nodes' tops below the widget's, as the layout gives them.
    std::optional<float> m_ClickerTopOffset;
    std::optional<float> m_TextTopOffset;
};

} // namespace qf::app
