/*
 * Builds a count badge from an image view with a label stacked on top, placed either over a given
 * frame or where a named layout puts them. The constructor creates both views first; the layout
 * path then moves them and slips the layout's view underneath. After that the count governs
 * visibility and the highlight governs the picture, each without touching the other.
 */
#include "zorb/ui/KOTAN_CounterView.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <string>

namespace zorb {

namespace {

constexpr float kCounterFontSize = 11.0f;
// A layout without a size of its own.
const qf::ui::Size kDefaultCounterSize{24, 20};

} // namespace

std::shared_ptr<KOTAN_CounterView> KOTAN_CounterView::counterViewFromNib()
{
    const KOTAN_LayoutSource source(kNibName, kDefaultCounterSize);
    if (!source.hasLayout())
        return nullptr;
    const qf::ui::Rect frame = source.view()->frame();
    // The frame's origin places the badge in its parent, while subviews need the badge's own
    // coordinates. A frame of (10, 5, 24, 20) gives (0, 0, 24, 20); keeping 10, 5 on the inner
    // views would apply the offset twice.
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, frame.size.width, frame.size.height);
    auto counter = std::make_shared<KOTAN_CounterView>(frame);
    counter->setOutlets(source.frame("mCounterImg", whole), source.frame("mCounterLbl", whole));
    // The layout's own art stays behind the badge's views.
    source.view()->setFrame(whole);
    counter->insertSubviewAtIndex(source.view(), 0);
    return counter;
}

KOTAN_CounterView::KOTAN_CounterView(const qf::ui::Rect& frame) : View(frame)
{
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, frame.size.width, frame.size.height);
    m_CounterImg = std::make_shared<qf::ui::ImageView>(whole);
    m_CounterLbl = std::make_shared<qf::ui::Label>(whole);
    m_CounterLbl->setFont(qf::IFont::CreatePlatformFont(L"Arial", kCounterFontSize));
    m_CounterLbl->setTextColor(qf::Color(255, 255, 255, 255));
    m_CounterLbl->setTextAlignment(qf::ui::TextAlignment::Center);
    addSubview(m_CounterImg);
    addSubview(m_CounterLbl);
    // Needs m_CounterImg to exist, and gives the badge its plain picture before a caller chooses
    // one.
    hilightNumberCounter(false);
}

KOTAN_CounterView::~KOTAN_CounterView() = default;

void KOTAN_CounterView::setOutlets(const qf::ui::Rect& image, const qf::ui::Rect& label)
{
    m_CounterImg->setFrame(image);
    m_CounterLbl->setFrame(label);
}

void KOTAN_CounterView::setLblValue(int value)
{
    const bool hidden = value <= 0;
    m_CounterImg->setHidden(hidden);
    m_CounterLbl->setHidden(hidden);
    m_CounterLbl->setText(qf::StringFromCString(std::to_string(value).c_str()));
}

void KOTAN_CounterView::hilightNumberCounter(bool highlighted)
{
    m_CounterImg->setImage(qf::ui::Image::imageNamed(highlighted ? kHighlightedImage : kPlainImage));
}

} // namespace zorb
