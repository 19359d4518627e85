// A cloud-save page of header, message and two labelled buttons (the root
// page and the failed download page), which runs its refresh callback once
// its countdown has run out.
#pragma once

#include "toolkit/MenuWidget.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new {
class Text;
}

namespace qf::app {

class UIButton;

class CloudSaveMenuWidget : public MenuWidget {
public:
    using RefreshCallback = std::function<void(CloudSaveMenuWidget& page)>;

    explicit CloudSaveMenuWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CloudSaveMenuWidget() override;

    // Finds the page's nodes (making those the layout lacks) and keeps a new
    // page hidden until it transitions in.
    void Setup();
    void SetHeader(const Symbol& stringId);
    void SetMessage(const Symbol& stringId);
    void SetMessage(const String& text);
    // Labels, shows and enables the button, bound to `handler`.
    void SetButton(const std::shared_ptr<UIButton>& button, const Symbol& labelStringId, const ButtonMethod& handler);
    // `callback` runs once, `seconds` from now.
    void SetRefresh(RefreshCallback callback, float seconds);
    void OnUpdate(const Timestep& timestep) override;

    const std::shared_ptr<UIButton>& GetButton1() const { return m_Button1; }
    const std::shared_ptr<UIButton>& GetButton2() const { return m_Button2; }
    const std::shared_ptr<scene2d_new::Text>& GetHeaderText() const { return m_Header; }
    const std::shared_ptr<scene2d_new::Text>& GetMessageText() const { return m_Message; }
    float GetRefreshCountdown() const { return m_RefreshCountdown; }

private:
    std::shared_ptr<scene2d_new::Text> m_Header;
    std::shared_ptr<scene2d_new::Text> m_Message;
    std::shared_ptr<UIButton> m_Button1;
    std::shared_ptr<UIButton> m_Button2;
    float m_RefreshCountdown = 0.0f;
    RefreshCallback m_RefreshCallback;
};

// The refresh countdown both page widgets share: `elapsedMs` taken off
// `countdown`; true once when it runs out.
bool CloudSavePageCountdown(float& countdown, int32_t elapsedMs);

} // namespace qf::app
