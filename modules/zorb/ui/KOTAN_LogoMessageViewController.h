// A logo message: a speech bubble pointing at the overlay's corner logo with
// a title, a message, an optional picture, an optional action button and a
// close button. It fits itself to its text, mirrors its background so that
// the arrow faces the logo, and stands so that the arrow's tip lands on the
// logo's anchor point, over the game (turned with the interface) or inside
// the open overlay.
#pragma once

#include "viewkit/Geometry.h"
#include "viewkit/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class Image;
class ImageView;
class Label;
class View;
class Window;
}

namespace zorb {

struct PictureDelivery;
class KOTAN_AutoSizeLabel;

class KOTAN_LogoMessageViewControllerDelegate {
public:
    virtual ~KOTAN_LogoMessageViewControllerDelegate() = default;
    virtual void logoMessageDismissed() {}
    virtual void logoMessageButtonPressed() {}
};

// What a bubble shows and where it is attached.
struct KOTAN_LogoMessageParams {
    std::optional<std::string> mTitle;
    std::optional<std::string> mMessage;
    // None hides the action button.
    std::optional<std::string> mButtonTitle;
    std::shared_ptr<qf::ui::Image> mImage;
    std::optional<std::string> mImageLinkUrl;
    KOTAN_LogoMessageViewControllerDelegate* mDelegate = nullptr;
    // 1 landscape bubble (arrow at the side), 2 portrait bubble (arrow above
    // or below), 0 portrait bubble without pad.
    int mArrowStyle = 0;
    std::shared_ptr<qf::ui::View> mParentView;
    // Wins over mParentView.
    std::shared_ptr<qf::ui::Window> mParentWindow;
    // The bubble goes just below this view of its parent when set.
    std::shared_ptr<qf::ui::View> mBelowSubView;

    void setMArrowStyle(int style) { mArrowStyle = style; }
};

class KOTAN_LogoMessageViewController : public qf::ui::ViewController {
public:
    static constexpr const char* kPortraitNibName = "KOTAN_LogoMessageViewController";
    static constexpr const char* kLandscapeNibName = "KOTAN_LogoMessageViewController_Land";
    // Logo positions.
    enum : int { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3, kCustom = 4 };

    // Made with the layout its arrow style selects and attached to the
    // parameters' window or view (or nowhere); the caller keeps it.
    static std::shared_ptr<KOTAN_LogoMessageViewController> createLogoMessageViewController(
        const KOTAN_LogoMessageParams& params);
    // A picture delivery still pending is cancelled.
    ~KOTAN_LogoMessageViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void initialize(const KOTAN_LogoMessageParams& params);
    // `anchor` in the parent's coordinates; `pad` the extra gap to the
    // arrow's tip; the logo's corner (0-4); the interface orientation (1-4);
    // whether the bubble lives in the open overlay rather than the game's
    // window (which does not turn, so the bubble turns itself).
    void placeLogoMessageAtAnchorPoint(qf::ui::Point anchor, float pad, int logoPosition, int orientation,
                                       bool insideVeloraUI);
    void layoutContentView();
    void iconUrlDoneLoading(const PictureDelivery& delivery);
    qf::ui::Size getInternalContentViewSize() const;

    void button1Pressed();
    void closeMessage();

    const KOTAN_LogoMessageParams& mInitParams() const { return m_InitParams; }
    KOTAN_LogoMessageViewControllerDelegate* delegate() const { return m_Delegate; }
    int mArrowStyle() const { return m_ArrowStyle; }
    qf::ui::Point mAnchorPoint() const { return m_AnchorPoint; }
    float mAnchorPointPadDistance() const { return m_AnchorPointPadDistance; }
    int mLogoPosition() const { return m_LogoPosition; }
    int mUIOrientation() const { return m_UIOrientation; }
    bool mInVeloraUI() const { return m_InVeloraUI; }
    const std::shared_ptr<qf::ui::View>& mInternalContentView() const { return m_InternalContentView; }
    const std::shared_ptr<qf::ui::Label>& mTitleLblView() const { return m_TitleLblView; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& mMessageLblView() const { return m_MessageLblView; }
    const std::shared_ptr<qf::ui::Button>& mButtonView() const { return m_ButtonView; }
    const std::shared_ptr<qf::ui::Button>& mCloseButtonView() const { return m_CloseButtonView; }
    const std::shared_ptr<qf::ui::ImageView>& mImageView() const { return m_ImageView; }
    const std::shared_ptr<qf::ui::View>& mBackgroundView() const { return m_BackgroundView; }
    const std::shared_ptr<qf::ui::ImageView>& mBkgTopImageView() const { return m_BkgTopImageView; }
    const std::shared_ptr<qf::ui::ImageView>& mBkgMiddleImageView() const { return m_BkgMiddleImageView; }
    const std::shared_ptr<qf::ui::ImageView>& mBkgBottomImageView() const { return m_BkgBottomImageView; }
    const std::shared_ptr<qf::ui::Button>& mAnchorButton() const { return m_AnchorButton; }
    const qf::ui::Rect& mOriginalInternalContentViewFrame() const { return m_OriginalInternalContentViewFrame; }
    const qf::ui::Rect& mOriginalTitleLabelViewFrame() const { return m_OriginalTitleLabelViewFrame; }
    const qf::ui::Rect& mOriginalMessageLabelViewFrame() const { return m_OriginalMessageLabelViewFrame; }
    const qf::ui::Rect& mOriginalImageViewFrame() const { return m_OriginalImageViewFrame; }
    const qf::ui::Rect& mOriginalBoundsFromXib() const { return m_OriginalBoundsFromXib; }
    qf::ui::Point mOriginalOffsetToArrow() const { return m_OriginalOffsetToArrow; }

private:
    explicit KOTAN_LogoMessageViewController(const KOTAN_LogoMessageParams& params);
    void shrinkFrameRightIfNoImage();
    void layoutAutoLabel();
    void shrinkToInternalContents();
    void applyBackgroundViewFlip();
    void applyOffsetFromAnchor();
    // The background's pieces and the arrow's marker follow its size.
    void layoutBackgroundPieces();
    bool hasPicture() const;

    KOTAN_LogoMessageParams m_InitParams;
    KOTAN_LogoMessageViewControllerDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::View> m_InternalContentView;
    std::shared_ptr<qf::ui::Label> m_TitleLblView;
    std::shared_ptr<KOTAN_AutoSizeLabel> m_MessageLblView;
    std::shared_ptr<qf::ui::Button> m_ButtonView;
    std::shared_ptr<qf::ui::Button> m_CloseButtonView;
    std::shared_ptr<qf::ui::ImageView> m_ImageView;
    std::shared_ptr<qf::ui::View> m_BackgroundView;
    std::shared_ptr<qf::ui::ImageView> m_BkgTopImageView;
    std::shared_ptr<qf::ui::ImageView> m_BkgMiddleImageView;
    std::shared_ptr<qf::ui::ImageView> m_BkgBottomImageView;
    std::shared_ptr<qf::ui::Button> m_AnchorButton;
    qf::ui::Rect m_OriginalInternalContentViewFrame;
    qf::ui::Rect m_OriginalTitleLabelViewFrame;
    qf::ui::Rect m_OriginalMessageLabelViewFrame;
    qf::ui::Rect m_OriginalButtonViewFrame;
    qf::ui::Rect m_OriginalImageViewFrame;
    qf::ui::Rect m_OriginalCloseButtonFrame;
    qf::ui::Rect m_OriginalBoundsFromXib;
    qf::ui::Point m_OriginalOffsetToArrow;
    qf::ui::Point m_OriginalOffsetToContentCenter;
    // The laid-out pieces: the top and bottom keep their heights.
    float m_BkgTopHeight = 0.0f;
    float m_BkgBottomHeight = 0.0f;
    // The arrow's side of the laid-out background's centre: +1 or -1 each.
    float m_ArrowSideX = 1.0f;
    float m_ArrowSideY = -1.0f;
    float mCloseButtonDistanceToNearEdge = 0.0f;
    float mButtonOffsetFromEdge = 0.0f;
    int m_ArrowStyle = 0;
    qf::ui::Point m_AnchorPoint;
    float m_AnchorPointPadDistance = 0.0f;
    int m_LogoPosition = 0;
    int m_UIOrientation = 1;
    bool m_InVeloraUI = false;
};

} // namespace zorb
