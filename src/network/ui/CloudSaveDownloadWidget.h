// The cloud-save page that offers the downloaded copy: from which device and
// how long ago it was uploaded, and its town value, Zebs, Zebcoins,
// lifestyle points and level, read from the downloaded save.
#pragma once

#include "toolkit/MenuWidget.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new {
class Text;
}

namespace qf::app {

class AnimatingNumberPanel;
class ProgressBarLagging;

class CloudSaveDownloadWidget : public MenuWidget {
public:
    using RefreshCallback = std::function<void(CloudSaveDownloadWidget& page)>;

    explicit CloudSaveDownloadWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CloudSaveDownloadWidget() override;

    // Builds the layout with this class at its root and display-only number
    // panels for its counters; null when the layout has no such root.
    static std::shared_ptr<CloudSaveDownloadWidget> Create(const CString& layoutName);

    // Finds the page's nodes (making those the layout lacks) and keeps a new
    // page hidden until it transitions in.
    void Setup();
    // Fills the page from the online manager's last cloud file info and the
    // downloaded save's summary.
    void UpdateSaveInfo();
    // `callback` runs once, `seconds` from now.
    void SetRefresh(RefreshCallback callback, float seconds);
    void OnUpdate(const Timestep& timestep) override;

    const std::shared_ptr<AnimatingNumberPanel>& GetTownPanel() const { return m_Town; }
    const std::shared_ptr<AnimatingNumberPanel>& GetZebsPanel() const { return m_Zebs; }
    const std::shared_ptr<AnimatingNumberPanel>& GetZebcoinsPanel() const { return m_Zebcoins; }
    const std::shared_ptr<AnimatingNumberPanel>& GetLifepointsPanel() const { return m_Lifepoints; }
    const std::shared_ptr<scene2d_new::Text>& GetDeviceNameText() const { return m_DeviceName; }
    const std::shared_ptr<scene2d_new::Text>& GetUploadTimeText() const { return m_UploadTime; }
    const std::shared_ptr<scene2d_new::Text>& GetLevelPercentageText() const { return m_LevelPercentage; }
    const std::shared_ptr<scene2d_new::Text>& GetLevelNumberText() const { return m_LevelNumber; }
    const std::shared_ptr<ProgressBarLagging>& GetProgressBar() const { return m_Progress; }
    float GetRefreshCountdown() const { return m_RefreshCountdown; }

private:
    std::shared_ptr<scene2d_new::Text> m_DeviceName;
    std::shared_ptr<scene2d_new::Text> m_UploadTime;
    std::shared_ptr<AnimatingNumberPanel> m_Town;
    std::shared_ptr<AnimatingNumberPanel> m_Zebs;
    std::shared_ptr<AnimatingNumberPanel> m_Zebcoins;
    std::shared_ptr<AnimatingNumberPanel> m_Lifepoints;
    std::shared_ptr<scene2d_new::Text> m_LevelPercentage;
    std::shared_ptr<scene2d_new::Text> m_LevelNumber;
    std::shared_ptr<ProgressBarLagging> m_Progress;
    float m_RefreshCountdown = 0.0f;
    RefreshCallback m_RefreshCallback;
};

} // namespace qf::app
