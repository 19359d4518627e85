// The news ticker's request, scrolling and taps.
#include "worldview/ui/Ticker.h"

#include "toolkit/UIButton.h"
#include "zorb/LogTelemetry.h"

#include "qf/Log.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/TextNode.h"

#include <algorithm>
#include <string>
#include <cwctype>

namespace qf::app {

namespace {
// The news kind of ticker request.
constexpr int32_t kNewsTickers = 1;
// The telemetry key types of a tap: the line's id, and an empty second key.
constexpr int32_t kTelemetryKeyTickerID = 16;
constexpr int32_t kTelemetryKeyNone = 0;

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    size_t i = 0;
    for (; prefix[i] != L'\0'; ++i) {
        if (i >= text.size() || wchar_t(std::towlower(wint_t(text[i]))) != prefix[i])
            return false;
    }
    return text.size() > i;
}
} // namespace

Ticker::Ticker(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity) {}

Ticker::~Ticker()
{
    if (m_Request)
        m_Request->SetCallback({});
}

void Ticker::Init()
{
    LayoutWidget::Init();
    // Where the layout puts the scrolling nodes within the widget.
    m_TextTopOffset.reset();
    m_ClickerTopOffset.reset();
    if (m_Text)
        m_TextTopOffset = m_Text->GetTop() - GetTop();
    if (m_Clicker)
        m_ClickerTopOffset = m_Clicker->GetTop() - GetTop();
    SetVisible(false);
    m_FirstFrame = true;
    m_ShowNextPending = false;
    RequestTickers();
}

void Ticker::RequestTickers()
{
    m_Request = zorb::GetTickers(kNewsTickers);
    m_Request->SetCallback([this](zorb::GetTickersFuture* future) { OnGetTickers(future); });
}

void Ticker::OnGetTickers(zorb::GetTickersFuture* future)
{
    switch (future->GetState()) {
    case FutureStateFinished:
        m_Tickers = future->m_Tickers;
        if (!m_Tickers.empty()) {
            const std::wstring& first = m_Tickers.front().m_Message;
            const CString text = StringToCString(String(first.c_str(), first.size()));
            log::info.GetStream() << "Ticker: " << m_Tickers.size() << " news lines, the first \""
                                  << std::string(text.data(), text.size()) << "\"\n";
        }
        SetVisible(true);
        if (m_FirstFrame)
            m_ShowNextPending = true;
        else
            ShowNextTicker();
        break;
    case FutureStateFailed:
        m_Speed = 0.0f;
        SetVisible(false);
        break;
    default:
        // A cancelled request is left alone.
        return;
    }
    // The queue that runs this callback holds the future meanwhile.
    m_Request = Ref<zorb::GetTickersFuture>();
}

void Ticker::ShowNextTicker()
{
    if (m_Tickers.empty())
        return;
    m_CurrentIndex = (m_CurrentIndex + 1) % int(m_Tickers.size());
    float width = 0.0f;
    if (m_Text) {
        const std::wstring& message = m_Tickers[size_t(m_CurrentIndex)].m_Message;
        m_Text->SetText(String(message.c_str(), message.size()));
        width = float(m_Text->GetContentWidth());
    }
    m_Position = GetRight() - GetLeft();
    PlaceScrollingNodes(width);
    const Platform* platform = Platform::GetPlatform();
    m_Speed = platform && platform->IsTargetDeviceiPad() ? kTabletSpeed : kPhoneSpeed;
}

void Ticker::PlaceScrollingNodes(float width)
{
    const float left = GetLeft() + m_Position;
    PlaceScrollingNode(m_Text, m_TextTopOffset, left, width);
    // The bar clips the line, but a tap is not clipped: the clicker covers
    // only the part of the line the bar shows, so that a tap beside the bar
    // reaches the world.
    const float shownLeft = std::clamp(left, GetLeft(), GetRight());
    const float shownRight = std::clamp(left + width, GetLeft(), GetRight());
    PlaceScrollingNode(m_Clicker, m_ClickerTopOffset, shownLeft, shownRight - shownLeft);
}

void Ticker::PlaceScrollingNode(const NodePtr& node, std::optional<float>& topOffset, float left, float width)
{
    if (!node)
        return;
    // Boxes are in screen units: a node placed here no longer follows the
    // widget's own moves, so its top is kept below the widget's, where the
    // layout put it.
    if (!topOffset)
        topOffset = node->GetTop() - GetTop();
    node->SetBox(left, GetTop() + *topOffset, width, node->GetBottom() - node->GetTop(), true);
}

void Ticker::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    m_FirstFrame = false;
    if (m_ShowNextPending) {
        m_ShowNextPending = false;
        ShowNextTicker();
    }
    m_Position -= m_Speed * float(timestep.GetMilliseconds()) * 0.001f;
    const float width = m_Text ? m_Text->GetRight() - m_Text->GetLeft() : 0.0f;
    PlaceScrollingNodes(width);
    if (m_Text && m_Text->GetRight() < GetLeft())
        ShowNextTicker();
}

void Ticker::AppendChild(const NodePtr& child)
{
    if (child && child->GetIdentifier() == qf::Symbol("CLICKER")) {
        if (auto button = std::dynamic_pointer_cast<UIButton>(child)) {
            m_Clicker = button;
            m_Clicker->SetHandler(
                this, [this](const UIButton*, uint32_t) { OnTickerClicked(); }, UIButton::ButtonEventClick);
        }
    } else if (child && child->GetIdentifier() == qf::Symbol("TICKER")) {
        m_Text = std::dynamic_pointer_cast<scene2d_new::Text>(child);
    }
    LayoutWidget::AppendChild(child);
}

bool Ticker::IsOpenableAddress(const std::wstring& address)
{
    return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://");
}

void Ticker::OnTickerClicked()
{
    if (m_CurrentIndex < 0 || size_t(m_CurrentIndex) >= m_Tickers.size())
        return;
    const zorb::Ticker& ticker = m_Tickers[size_t(m_CurrentIndex)];
    // Any address but a web one counts as none.
    if (!IsOpenableAddress(ticker.m_URL))
        return;
    zorb::LogTelemetry(kTelemetryTickerClicked, kTelemetryKeyTickerID, std::to_wstring(ticker.m_ID), kTelemetryKeyNone,
                       L"");
    if (Platform* platform = Platform::GetPlatform())
        platform->OpenURL(String(ticker.m_URL.c_str(), ticker.m_URL.size()));
}

} // namespace qf::app
