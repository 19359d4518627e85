// The cloud-save page of the downloaded copy.
#include "network/ui/CloudSaveDownloadWidget.h"

#include "data/MetascoreData.h"
#include "game/IGameApplication.h"
#include "network/live/LiveOnlineManager.h"
#include "network/ui/CloudSaveMenuWidget.h"
#include "network/ui/CloudSaveUtils.h"
#include "qf/Format.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "worldview/ui/AnimatingNumberPanel.h"
#include "worldview/ui/ProgressBarLagging.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace qf::app {

namespace {

using EntityPtr = UILayoutFactory::EntityPtr;
using WidgetPtr = UILayoutFactory::WidgetPtr;

std::shared_ptr<AnimatingNumberPanel> DisplayOnlyPanel(const EntityPtr& entity, const Symbol& format)
{
    auto panel = std::make_shared<AnimatingNumberPanel>(entity, format);
    // The panels on this page only display the downloaded values, so they must not react to
    // presses as a panel elsewhere might.
    panel->SetNeverClickable(true);
    return panel;
}

// Chooses the widget for each entity of the layout. The order matters: the page's root comes
// first, then the sub-layouts this page treats in its own way, and only what is left goes to the
// application's factory.
WidgetPtr DownloadPageWidget(std::string_view layoutName, const EntityPtr& entity)
{
    if (WidgetPtr root = UILayoutFactory::CreateRootLayoutOfType<CloudSaveDownloadWidget>(layoutName, entity))
        return root;
    const auto* subLayout = dynamic_cast<const scene2d_new::layouts::SubLayoutEntity*>(entity.get());
    if (subLayout != nullptr) {
        const std::string_view type(subLayout->m_WidgetClass.data(), subLayout->m_WidgetClass.size());
        if (type == "ZebcoinPanel" || type == "TownValuePanel")
            return DisplayOnlyPanel(entity, Symbol("STRING_HUD_ZEBCOINS"));
        if (type == "LifepointPanel")
            return DisplayOnlyPanel(entity, Symbol("STRING_HUD_LIFEPOINTS"));
        if (type == "ZebCountPanel")
            return DisplayOnlyPanel(entity, Symbol());
        // Kept as a plain widget and away from the application's factory, because UpdateSaveInfo
        // fills in the level from the downloaded copy.
        if (type == "LevelProgress")
            return std::make_shared<LayoutWidget>(entity);
    }
    // Without an application or a layout factory the entity still becomes a plain widget, so the
    // layout can be built either way.
    IGameApplication* application = GetApplication();
    if (UILayoutFactory* factory = application != nullptr ? application->GetLayoutFactory() : nullptr)
        return factory->CustomWidgetFactory(entity);
    return std::make_shared<LayoutWidget>(entity);
}

} // namespace

CloudSaveDownloadWidget::CloudSaveDownloadWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

CloudSaveDownloadWidget::~CloudSaveDownloadWidget() = default;

std::shared_ptr<CloudSaveDownloadWidget> CloudSaveDownloadWidget::Create(const CString& layoutName)
{
    // The view points into layoutName and the lambda carries only the view, so the factory
    // function must not be kept and called after this call has returned. The result is empty when
    // the built root is not a download page.
    const std::string_view name(layoutName.data(), layoutName.size());
    return std::dynamic_pointer_cast<CloudSaveDownloadWidget>(UILayoutFactory::CreateLayout(
        layoutName, [name](const EntityPtr& entity) { return DownloadPageWidget(name, entity); }));
}

// Has to run before UpdateSaveInfo, which writes only to the nodes found here and skips those that
// are empty.
void CloudSaveDownloadWidget::Setup()
{
    m_DeviceName = GetCastNode<scene2d_new::Text>(CString("DEVICE_NAME"));
    m_UploadTime = GetCastNode<scene2d_new::Text>(CString("UPLOAD_TIME"));
    m_Town = GetCastNode<AnimatingNumberPanel>(CString("TOWN"));
    m_Zebs = GetCastNode<AnimatingNumberPanel>(CString("ZEBS"));
    m_Zebcoins = GetCastNode<AnimatingNumberPanel>(CString("ZEBCOINS"));
    m_Lifepoints = GetCastNode<AnimatingNumberPanel>(CString("LIFEPOINTS"));
    m_LevelPercentage = GetCastNode<scene2d_new::Text>(CString("LEVELSTAT_PERCENTAGE"));
    m_LevelNumber = GetCastNode<scene2d_new::Text>(CString("LEVELSTAT_NUMBER"));
    m_Progress = GetCastNode<ProgressBarLagging>(CString("PROGRESS"));
    // A page that starts in the hidden state is made invisible right away, so it does not show
    // before it is brought in.
    if (GetMenuState() == MenuStateHidden)
        SetVisible(false);
}

void CloudSaveDownloadWidget::UpdateSaveInfo()
{
    // Without an installed manager the page keeps whatever it showed before.
    LiveOnlineManager* live = LiveOnlineManager::GetInstalled();
    if (!live)
        return;
    LiveOnlineManager& manager = *live;
    const s3::SavegameFileInfo& info = manager.GetLastCloudFileInfo();
    if (m_DeviceName)
        m_DeviceName->SetText(String(info.m_DeviceName.c_str()));
    if (m_UploadTime)
        m_UploadTime->SetText(CloudSaveUtils::RelativeTime(info.m_UploadTime));
    const auto show = [&manager](const std::shared_ptr<AnimatingNumberPanel>& panel,
                                 LiveOnlineManager::DownloadedSaveValue value) {
        if (panel)
            panel->SetValue(manager.GetDownloadedSaveValue(value));
    };
    show(m_Town, LiveOnlineManager::Downloaded_TownValue);
    show(m_Zebs, LiveOnlineManager::Downloaded_ZebCount);
    show(m_Zebcoins, LiveOnlineManager::Downloaded_Money);
    show(m_Lifepoints, LiveOnlineManager::Downloaded_LifestylePoints);

    const int level = manager.GetDownloadedSaveValue(LiveOnlineManager::Downloaded_Level);
    const int xp = manager.GetDownloadedSaveValue(LiveOnlineManager::Downloaded_ExperiencePoints);
    // A full bar is the default. It stays when the level is negative or at or above the maximum,
    // when the score data or the current save is missing, and when the requirement is below one,
    // which also avoids dividing by zero.
    float fraction = 1.0f;
    const MetascoreData* metascore = MetascoreData::GetInstance();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (metascore && save && level >= 0 && unsigned(level) < metascore->GetMaxLevel()) {
        // The requirement is looked up through the running game's save, but for the downloaded
        // level. With 150 points of 200 required the fraction is 0.75.
        const int required = save->GetXPRequiredForLevel(level);
        if (required >= 1)
            fraction = float(xp) / float(required);
    }
    const StringHelper& strings = StringHelper::GetInstance();
    if (m_LevelNumber)
        m_LevelNumber->SetText(strings.IntToString(level, Symbol("STRING_NUMBER_FORMAT")));
    // The summary comes from a downloaded file: experience beyond the
    // level's requirement is shown as a full bar, never converted past the
    // integers.
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // The percentage is cut off, not rounded: 199 of 200 points give 0.995 and show as 99, so 100
    // appears only when the bar is full.
    if (m_LevelPercentage)
        m_LevelPercentage->SetText(
            Format(strings.GetLocalizedString(Symbol("STRING_HUD_PERCENT")), int(fraction * 100.0f)));
    if (m_Progress)
        m_Progress->SnapProgress(fraction);
}

void CloudSaveDownloadWidget::SetRefresh(RefreshCallback callback, float seconds)
{
    // A new call replaces both the callback and the time left. The countdown is kept in seconds,
    // while OnUpdate passes the elapsed time in milliseconds.
    m_RefreshCallback = std::move(callback);
    m_RefreshCountdown = seconds;
}

void CloudSaveDownloadWidget::OnUpdate(const Timestep& timestep)
{
    MenuWidget::OnUpdate(timestep);
    // The countdown is tested first, so it goes on even when no callback is set.
    if (CloudSavePageCountdown(m_RefreshCountdown, timestep.GetMilliseconds()) && m_RefreshCallback) {
        // Runs a copy, because the callback may call SetRefresh on this page to start the next
        // countdown, which would otherwise replace the function while it is still running.
        const RefreshCallback callback = m_RefreshCallback;
        callback(*this);
    }
}

} // namespace qf::app
