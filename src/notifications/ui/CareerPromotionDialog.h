// CareerPromotionDialog: the notice that a Zeb rose a level in its career or
// in a hobby (hobbies read their levels from a career definition), and the
// demotion notice. It shows the Zeb's portrait, the news, the new level's
// pay and XP, the career's emblem, icon and background, what the level
// unlocks and what the next one will, and offers to continue or to share.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <utility>

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Career;
class TextBox;
class Thumbnail;
class ZebRecord;

// The nodes of one group of unlocks ("UNLOCKED" or "UNLOCKED_NEXT").
struct UnlockNodes {
    std::shared_ptr<TextBox> m_XPReward;
    std::shared_ptr<TextBox> m_TownValueReward;
    std::shared_ptr<TextBox> m_LifestylePointsReward;
    std::shared_ptr<TextBox> m_ZebcoinsReward;
    std::shared_ptr<scene2d_new::Node> m_UnlockReward;
    std::shared_ptr<Thumbnail> m_Thumbnail;
};

class CareerPromotionDialog : public NotificationWidget {
public:
    explicit CareerPromotionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerPromotionDialog() override;

    // The groups of unlocks are found as the layout builds them.
    void AppendChild(const NodePtr& child) override;

    // The career (or the hobby of that id) and level of the Zeb, then the
    // full set-up; nothing without a record.
    void Setup(const ZebRecord* record, const Symbol& careerOrHobby);
    // Fills the dialog for the career's level; without a career only the
    // continue button works.
    void Setup(const Career* career, int level, const ZebRecord* record);
    // Shows one unlock of the level in the group: an object's picture, else
    // an appearance's thumbnail, else the first fallback above 0 in the
    // order town value, XP, lifestyle points, Zebcoins.
    void ShowUnlockReward(const UnlockNodes& nodes, int level);
    // Finds the six nodes inside the group.
    static void SetupUnlockNodes(UnlockNodes& nodes, const std::shared_ptr<scene2d_new::Node>& group);

    // ---- careers: what a level unlocks ----
    // One appearance thumbnail: its path and its text id.
    using MAZThumbnail = std::pair<CString, Symbol>;
    // Empties the lists and zeroes the numbers, then fills them for the
    // career's level: the inventory icons of the object types its unlock
    // event unlocks (none once that event has been triggered), the
    // appearance thumbnails of the event, and the level's fallback
    // experience, town value, lifestyle points and Zebcoins. A level outside
    // the career's levels, or no career, unlocks nothing.
    static void GetUnlocks(const Career* career, int level, vnstl::vector<CString>& images,
                           vnstl::vector<MAZThumbnail>& mazThumbnails, int& xp, int& townValue,
                           int& lifestylePoints, int& zebcoins);
    // ---- end careers ----

    // The texts shared for the Zeb's news: the level number is the level
    // index + 1; each placeholder is replaced once, never inside a value.
    String GetFacebookText(const ZebRecord& record) const;
    String GetTwitterText(const ZebRecord& record) const;
    void ShareFacebook(const Symbol& zebId);
    void ShareTwitter(const Symbol& zebId);

    const Career* GetCareer() const { return m_Career; }
    int GetLevel() const { return m_Level; }
    const UnlockNodes& GetUnlockNodes() const { return m_UnlockNodes; }
    const UnlockNodes& GetNextUnlockNodes() const { return m_NextUnlockNodes; }
    // "unlocks_" and the career id in lower case: the pack of the career's
    // unlock pictures.
    static CString UnlockPackName(const Symbol& careerId);

private:
    UnlockNodes m_UnlockNodes;
    UnlockNodes m_NextUnlockNodes;
    const Career* m_Career = nullptr;
    int m_Level = 0;
};

} // namespace qf::app
