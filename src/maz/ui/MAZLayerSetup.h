// The character-creation screen's answers for the age and sex being edited.
// Each answer reads the description through the getter, so it follows the
// Zeb currently being designed; babies, toddlers and tweens differ from
// grown-ups, and every other age (pets among them) is served as a grown-up.
#pragma once

#include "maz/ui/IMAZLayerSetup.h"

#include <functional>

namespace qf::app {

class MAZDescription;

class MAZLayerSetup : public IMAZLayerSetup {
public:
    using DescriptionGetter = std::function<const MAZDescription&()>;

    MAZLayerSetup() = default;
    explicit MAZLayerSetup(DescriptionGetter getDescription);
    ~MAZLayerSetup() override;

    CString GetMAZLayoutID() const override;
    CString GetOutfitItemLayoutID() const override;
    CString GetItemLayoutID() const override;
    CString GetBackgroundSceneFilename() const override;
    CString GetCameraSceneFilename() const override;
    CString GetHairCategoryIcon() const override;
    CString GetOutfitCategoryIcon() const override;
    CString GetTexturePackRoot() const override;
    CString GetOutfitsBaseModel() const override;
    IUIList::PackFunction GetListPacking(const Symbol& listId) const override;

    // While empty, the answers are those of an empty description (a
    // grown-up's).
    DescriptionGetter m_GetDescription;

private:
    const MAZDescription& Description() const;
};

} // namespace qf::app
