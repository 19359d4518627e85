// RelationshipMilestoneDialog's construction from its layout entity.
#include "notifications/ui/RelationshipMilestoneDialog.h"

#include "notifications/ui/RewardShare.h"
#include "people/IZebObject.h"

namespace qf::app {

RelationshipMilestoneDialog::RelationshipMilestoneDialog(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

RelationshipMilestoneDialog::~RelationshipMilestoneDialog() = default;

namespace {

const ZebRecord* RecordOf(const IZebObject* zeb)
{
    return zeb ? zeb->GetZebRecord() : nullptr;
}

} // namespace

void RelationshipMilestoneDialog::ShareFacebook(const Symbol& milestone, const IZebObject* zeb,
                                                const IZebObject* otherZeb)
{
    if (const auto share = RewardShare::ForMilestone(milestone, RecordOf(zeb), RecordOf(otherZeb)))
        share->ShareOnFacebook();
}

void RelationshipMilestoneDialog::ShareTwitter(const Symbol& milestone, const IZebObject* zeb,
                                               const IZebObject* otherZeb)
{
    if (const auto share = RewardShare::ForMilestone(milestone, RecordOf(zeb), RecordOf(otherZeb)))
        share->ShareOnTwitter();
}

} // namespace qf::app
