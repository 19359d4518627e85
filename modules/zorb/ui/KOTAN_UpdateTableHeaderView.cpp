/*
 * Builds the refresh header and keeps its two texts and spinner in step with the status and the
 * last refresh date. createFromNib makes the header and takes frames from a layout if there is
 * one, then initialize moves it above the table and sets its first status and colours. After that
 * setStatus, toggleActivityView and setMLastUpdateDate drive it. The clock is one for the whole
 * process, shared by all headers.
 */
#include "zorb/ui/KOTAN_UpdateTableHeaderView.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Indicators.h"
#include "viewkit/Label.h"

#include <array>

namespace zorb {

namespace {

// Keys into the string manager's table, not to be confused with the Status values 0 to 2 that
// setStatus maps to them.
constexpr int kReleaseToUpdateKey = 221;
constexpr int kPullDownToUpdateKey = 213;
constexpr int kLoadingKey = 136;
constexpr int kLastUpdateKey = 132;
constexpr int kNeverUpdatedKey = 133;
const qf::ui::Size kDefaultHeaderSize{320, 60};

// Being local to the function, the clock is constructed on first use, whatever the order in which
// other statics start up.
std::function<std::time_t()>& Clock()
{
    static std::function<std::time_t()> clock;
    return clock;
}

} // namespace

// Gives local time with hours and minutes but no seconds. The result is empty if the time can't be
// converted, and also if the text does not fit the 64 characters, since strftime then returns 0.
std::string KOTAN_ShortDateTime(std::time_t date)
{
    std::tm local{};
    if (localtime_r(&date, &local) == nullptr)
        return {};
    std::array<char, 64> text{};
    const size_t length = std::strftime(text.data(), text.size(), "%x %H:%M", &local);
    return std::string(text.data(), length);
}

std::time_t KOTAN_UpdateTableHeaderView::now()
{
    return Clock() ? Clock()() : std::time(nullptr);
}

void KOTAN_UpdateTableHeaderView::setClock(std::function<std::time_t()> clock)
{
    Clock() = std::move(clock);
}

std::shared_ptr<KOTAN_UpdateTableHeaderView> KOTAN_UpdateTableHeaderView::createFromNib()
{
    const KOTAN_LayoutSource source(kNibName, kDefaultHeaderSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto header = std::make_shared<KOTAN_UpdateTableHeaderView>(qf::ui::MakeRect(0, 0, size.width, size.height));
    if (source.hasLayout()) {
        header->m_StatusLblView->setFrame(source.frame("mStatusLblView", header->m_StatusLblView->frame()));
        header->m_LastUpdateTimeLblView->setFrame(
            source.frame("mLastUpdateTimeLblView", header->m_LastUpdateTimeLblView->frame()));
        header->m_ActivityView->setFrame(source.frame("mActivityView", header->m_ActivityView->frame()));
        source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
        // Index 0 puts the layout's own view behind the labels and spinner that the constructor
        // added.
        header->insertSubviewAtIndex(source.view(), 0);
    }
    return header;
}

KOTAN_UpdateTableHeaderView::KOTAN_UpdateTableHeaderView(const qf::ui::Rect& frame) : View(frame)
{
    const float width = frame.size.width;
    // Positions count up from the bottom edge: in a header 60 high the status spans 12 to 32 and
    // the date 34 to 52.
    m_StatusLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(0, frame.size.height - 48, width, 20));
    m_LastUpdateTimeLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(0, frame.size.height - 26, width, 18));
    for (const auto& label : {m_StatusLblView, m_LastUpdateTimeLblView}) {
        label->setTextAlignment(qf::ui::TextAlignment::Center);
        label->setFont(KOTAN_ArialFont(12.0f));
        addSubview(label);
    }
    m_ActivityView = std::make_shared<qf::ui::ActivityIndicatorView>(qf::ui::Image::imageNamed("spinner.png"));
    m_ActivityView->setFrame(qf::ui::MakeRect(25, frame.size.height - 38, 20, 20));
    addSubview(m_ActivityView);
}

KOTAN_UpdateTableHeaderView::~KOTAN_UpdateTableHeaderView() = default;

void KOTAN_UpdateTableHeaderView::initialize()
{
    const qf::ui::Rect own = frame();
    // A header 60 high runs from -60 to 0, ending where the first row begins. Only the size is
    // used, so a second call leaves it in the same place.
    setFrame(qf::ui::MakeRect(0, -own.size.height, own.size.width, own.size.height));
    setStatus(kPullDownToUpdate);
    const qf::Color color = KOTAN_CustomTextColor();
    m_StatusLblView->setTextColor(color);
    m_LastUpdateTimeLblView->setTextColor(color);
}

void KOTAN_UpdateTableHeaderView::setStatus(int status)
{
    mCurrentStatus = status;
    int key = -1;
    switch (status) {
    case kReleaseToUpdate: key = kReleaseToUpdateKey; break;
    case kPullDownToUpdate: key = kPullDownToUpdateKey; break;
    case kLoading: key = kLoadingKey; break;
    // Returning here keeps the key of -1 from reaching the string manager.
    default: return;
    }
    m_StatusLblView->setText(KOTAN_ShownText(KOTAN_StringManager::getSharedInstance()->getStringWithKey(key)));
}

// Switching off leaves the status at kLoading, so the caller has to set the next one itself.
void KOTAN_UpdateTableHeaderView::toggleActivityView(bool on)
{
    if (on) {
        m_ActivityView->startAnimating();
        setStatus(kLoading);
    } else {
        m_ActivityView->stopAnimating();
    }
}

// With a date, the short date and time replace %TIME% in the text; if the manager returns no text
// the label is emptied.
void KOTAN_UpdateTableHeaderView::setMLastUpdateDate(const std::optional<std::time_t>& date)
{
    mLastUpdateDate = date;
    KOTAN_StringManager& strings = *KOTAN_StringManager::getSharedInstance();
    std::string text;
    if (date)
        text = strings.getStringWithKeyAndData(kLastUpdateKey, "%TIME%", KOTAN_ShortDateTime(*date)).value_or("");
    else
        text = strings.getStringWithKey(kNeverUpdatedKey);
    m_LastUpdateTimeLblView->setText(KOTAN_ShownText(text));
    // Refreshes the status text in the current language.
    setStatus(mCurrentStatus);
}

} // namespace zorb
