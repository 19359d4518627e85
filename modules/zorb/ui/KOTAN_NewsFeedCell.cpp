/*
 * Adds a get-it button to the common user row and switches the row between three looks: arrow,
 * button or neither. setMoreButton() and showGetIt() each set both views and mIsSelectable
 * together, so the arrow and the button are never left showing at once by either call, whichever
 * ran before.
 */
#include "zorb/ui/KOTAN_NewsFeedCell.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"

namespace zorb {

KOTAN_NewsFeedCell::KOTAN_NewsFeedCell() : KOTAN_CommonUserCell("CellNewsFeed")
{
    m_GetItBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(240, 19, 70, 28));
    m_GetItBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    m_GetItBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_NEWS_GET_IT_STR")), qf::ui::ControlState::Normal);
    m_GetItBtnView->setHidden(true);
    addSubview(m_GetItBtnView);
    m_GetItBtnView->addAction([this](qf::ui::Button&) { getItPressed(); });
}

KOTAN_NewsFeedCell::~KOTAN_NewsFeedCell() = default;

// The box given in the constructor is the starting place; the base takes its own outlets first,
// then the button's is placed.
void KOTAN_NewsFeedCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_CommonUserCell::takeLayout(source);
    placeOutlet(source, "mGetItBtnView", *m_GetItBtnView);
}

// The text is looked up again at each appearance, so the button shows what the key yields now and
// not what it yielded at construction.
void KOTAN_NewsFeedCell::viewWillAppear(bool)
{
    m_GetItBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_NEWS_GET_IT_STR")), qf::ui::ControlState::Normal);
}

void KOTAN_NewsFeedCell::setMoreButton(bool more)
{
    m_MoreImgView->setHidden(!more);
    m_GetItBtnView->setHidden(true);
    mIsSelectable = more;
}

void KOTAN_NewsFeedCell::showGetIt()
{
    m_MoreImgView->setHidden(true);
    m_GetItBtnView->setHidden(false);
    m_GetItBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_NEWS_GET_IT_STR")), qf::ui::ControlState::Normal);
    mIsSelectable = false;
}

} // namespace zorb
