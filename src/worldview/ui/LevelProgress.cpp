// LevelProgress's construction from its layout entity.
#include "worldview/ui/LevelProgress.h"

namespace qf::app {

LevelProgress::LevelProgress(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

LevelProgress::~LevelProgress() = default;

} // namespace qf::app
