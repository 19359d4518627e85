/*
 * Hands out one shared component that holds the tags in memory and mirrors them to the
 * preferences. The first getComponent() with nothing installed builds the implementation and runs
 * setup(), which fills the tags from storage or from defaults. From then on updateTag() changes
 * the dictionary and saves it whole, while getTargetingFlag() reads memory alone.
 */
#include "zorb/core/VNDPTargetedCrossPromotion.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/VNDPTargetedCrossPromotionImpl.h"
#include "zorb/core/ValueJson.h"

#include <memory>

namespace zorb {

namespace {

std::unique_ptr<VNDPTargetedCrossPromotionImpl>& ProcessComponent()
{
    static std::unique_ptr<VNDPTargetedCrossPromotionImpl> s_Component;
    return s_Component;
}

VNDPTargetedCrossPromotion* s_Installed = nullptr;

} // namespace

VNDPTargetedCrossPromotion& VNDPTargetedCrossPromotion::getComponent()
{
    if (s_Installed)
        return *s_Installed;
    // Bound by reference, so that the assignment below fills the static pointer itself and later
    // calls find it set.
    std::unique_ptr<VNDPTargetedCrossPromotionImpl>& component = ProcessComponent();
    if (!component) {
        component = std::make_unique<VNDPTargetedCrossPromotionImpl>();
        component->setup();
    }
    return *component;
}

void VNDPTargetedCrossPromotion::releaseComponent()
{
    // References that getComponent() gave to this object die here; the next call builds a new one
    // and reads the preferences again.
    ProcessComponent().reset();
}

void VNDPTargetedCrossPromotion::SetComponent(VNDPTargetedCrossPromotion* component)
{
    // The pointer is borrowed: the installed object must outlive its use here, and nothing in this
    // code deletes it.
    s_Installed = component;
}

std::string VNDPTargetedCrossPromotion::getTagName(int tagId)
{
    switch (tagId) {
    case kSpentTag: return "SP";
    case kIdentityAccountTag: return "OM";
    case kSocialNetworkTag: return "FB";
    default: return {};
    }
}

void VNDPTargetedCrossPromotionImpl::setup()
{
    std::optional<std::vector<uint8_t>> stored = LoadPreferences(kDefaultsKey, false);
    if (stored && !stored->empty()) {
        Value parsed;
        const std::string text(stored->begin(), stored->end());
        if (ParseJson(text, parsed) && parsed.IsDictionary()) {
            // Stored tags are taken as they stand, with no default merged in: {"SP":"Y"} leaves
            // "OM" and "FB" absent until updateTag() sets them.
            _tags = std::move(parsed);
            return;
        }
        PRINT_LOG("The stored cross-promotion tags are not a JSON object: the defaults replace them");
    }
    _tags = Value::MakeDictionary();
    for (int tag : {kSpentTag, kIdentityAccountTag, kSocialNetworkTag})
        _tags.SetText(getTagName(tag), "N");
    save();
}

void VNDPTargetedCrossPromotionImpl::save() const
{
    const std::string text = MTX_DictionaryToPostData(_tags);
    SavePreferences(std::vector<uint8_t>(text.begin(), text.end()), kDefaultsKey, false, true);
}

void VNDPTargetedCrossPromotionImpl::updateTag(int tagId, const std::string& value)
{
    const std::string name = getTagName(tagId);
    if (name.empty())
        return;
    _tags.SetText(name, value);
    save();
}

std::string VNDPTargetedCrossPromotionImpl::getTargetingFlag() const
{
    std::string flag;
    for (const auto& [name, value] : _tags.Entries())
        flag += name + "=\"" + CheckNullString(&value) + "\"&";
    // Drops the "&" after the last tag; on an empty string pop_back() would be undefined, hence
    // the check.
    if (!flag.empty())
        flag.pop_back();
    return flag;
}

} // namespace zorb
