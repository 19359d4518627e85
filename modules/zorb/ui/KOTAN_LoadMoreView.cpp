/*
 * Shows a list's last row as a centred text beside a spinner, driven by one status number. The
 * list moves the row with setY and reports progress through setStatus or toggleActivityView, and
 * both ways of changing the text end in setStatus.
 */
#include "zorb/ui/KOTAN_LoadMoreView.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Indicators.h"
#include "viewkit/Label.h"

namespace zorb {

namespace {

// The keys do not run in the order of the statuses, so setStatus maps them one by one instead of
// adding an offset.
constexpr int kReleaseToLoadMoreKey = 427;
constexpr int kPullUpToLoadMoreKey = 428;
constexpr int kLoadingMoreKey = 426;

} // namespace

KOTAN_LoadMoreView::KOTAN_LoadMoreView()
    : KOTAN_TableViewCell(getNibName(), qf::ui::MakeRect(0, 0, kDefaultWidth, kHeight))
{
    m_StatusLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(0, 8, kDefaultWidth, 20));
    m_StatusLblView->setTextAlignment(qf::ui::TextAlignment::Center);
    m_StatusLblView->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_StatusLblView);
    m_ActivityView = std::make_shared<qf::ui::ActivityIndicatorView>(qf::ui::Image::imageNamed("spinner.png"));
    m_ActivityView->setFrame(qf::ui::MakeRect(25, 8, 20, 20));
    addSubview(m_ActivityView);
}

KOTAN_LoadMoreView::~KOTAN_LoadMoreView() = default;

void KOTAN_LoadMoreView::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mStatusLblView", *m_StatusLblView);
    placeOutlet(source, "mActivityView", *m_ActivityView);
}

void KOTAN_LoadMoreView::initialize()
{
    KOTAN_TableViewCell::initialize();
    // The width the layout gave is kept, while the position and the height of 36 are forced.
    setFrame(qf::ui::MakeRect(0, 0, frame().size.width, kHeight));
    setStatus(kPullUpToLoadMore);
    m_StatusLblView->setTextColor(KOTAN_CustomTextColor());
}

void KOTAN_LoadMoreView::setStatus(int status)
{
    // Stored before the switch, so an unknown status is still reported by getStatus while the old
    // text stays.
    mCurrentStatus = status;
    int key = -1;
    switch (status) {
    case kReleaseToLoadMore: key = kReleaseToLoadMoreKey; break;
    case kPullUpToLoadMore: key = kPullUpToLoadMoreKey; break;
    case kLoading: key = kLoadingMoreKey; break;
    default: return;
    }
    m_StatusLblView->setText(KOTAN_ShownText(KOTAN_StringManager::getSharedInstance()->getStringWithKey(key)));
}

void KOTAN_LoadMoreView::toggleActivityView(bool on)
{
    if (on) {
        m_ActivityView->startAnimating();
        setStatus(kLoading);
    } else {
        // Stopping leaves status and text at loading; the caller sets the next status itself.
        m_ActivityView->stopAnimating();
    }
}

void KOTAN_LoadMoreView::setY(float y)
{
    setFrame(qf::ui::MakeRect(0, y, frame().size.width, kHeight));
}

} // namespace zorb
