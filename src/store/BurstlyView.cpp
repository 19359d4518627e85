// The stand-in ad view's two operations.
#include "store/BurstlyView.h"

namespace qf::burstly {

void BurstlyView::Initialize()
{
    m_InitializeCount.fetch_add(1);
    if (!m_Destroyed.load())
        m_Precached.store(true);
}

void BurstlyView::HideAndDestroy()
{
    m_Visible.store(false);
    m_Precached.store(false);
    m_Destroyed.store(true);
}

} // namespace qf::burstly
