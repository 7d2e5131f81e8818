// Scroll groups side by side: the panels' vertical bar with a border passed or made from
// the flags, at the start and scrolled, both bars with the corner colour and grip, bars on
// the top and left, the corner room with strip widgets, offset mode scrolled, a collapsed
// bar whose content fits, and a disabled group.

#include "base/chunks/PBufferWindow.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIScrollGroup.h"

namespace {

constexpr float kRow = 20;

// Rows and columns of a checked sheet, drawn where its data position puts them (data
// mode) or where its frame is (offset mode, where the group moves the frame).
class Sheet : public UIElement {
public:
    explicit Sheet(bool offsetMode)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0,
                    0),
          offsetMode_(offsetMode) {}
    void Render(PBufferWindow* b) override {
        const PRect f = Frame();
        const PPoint shift = offsetMode_ ? PPoint() : DataPosition();
        b->FillRect(f, 0, 0xff1c2630);
        for (int i = 0; i < 60; ++i) {
            const float top = f.top + kRow * static_cast<float>(i) - shift.y;
            if (top >= f.bottom || top + kRow <= f.top) continue;
            b->FillRect(PRect(f.left, top, f.right, top + kRow), 0,
                        i % 2 ? 0xff24323f : 0xff2c3d4d);
            for (int j = 0; j < 30; j += 2) {
                const float left = f.left + 40 * static_cast<float>(j + i % 2) - shift.x;
                b->FillRect(PRect(left, top + 6, left + 8, top + 14) & f, 0, 0xff6a8aaa);
            }
        }
    }

private:
    bool offsetMode_;
};

struct Example {
    const char* caption;
    uint32_t flags;
    int32_t h, v;
    bool passBorder;
    PPoint scrolled;
};

UIScrollGroup* Place(UIElement* root, const Example& e, float x, float y) {
    GalleryCaption(root, e.caption, x, y);
    const bool offset = (e.flags & UIScrollGroup::kOffsetMode) != 0;
    auto* sheet = new Sheet(offset);
    if (offset) sheet->SetLimits(400, 400, 600, 600, 0, 0);
    UIBorder* border =
        e.passBorder ? new UIBorder(1, 0x28ffffff, 0x28ffffff, 0x28ffffff, 0x28ffffff) : nullptr;
    auto* group = new UIScrollGroup(e.flags, "scroller", e.h, e.v, sheet, border);
    if (!offset) sheet->SetDataRect(PRect(0, 0, 600, 1200), 1, 1, false);
    GalleryPlace(root, group, x, y + 24, 220, 150);
    if (offset)
        sheet->StoreDataPosition(e.scrolled, true);
    else
        sheet->SetDataPosition(e.scrolled, true);
    return group;
}

void BuildScrollGroupsPage(UIElement* root) {
    const Example examples[] = {
        {"(0, 2), border passed", 0, 0, 2, true, PPoint(0, 0)},
        {"(0, 2), flags 0x10, scrolled", 0x10, 0, 2, false, PPoint(0, 300)},
        {"(0, 2), flags 0x2, at the end", 0x2, 0, 2, false, PPoint(0, 1200)},
        {"(2, 2), scrolled both ways", 0x10, 2, 2, false, PPoint(150, 200)},
        {"(1, 1), bars top and left", 0x10, 1, 1, false, PPoint(60, 60)},
        {"offset mode (2, 2), scrolled", 0x11, 2, 2, false, PPoint(40, 120)},
    };
    for (int i = 0; i < 6; ++i)
        Place(root, examples[i], 16 + 250 * static_cast<float>(i % 4),
              16 + 200 * static_cast<float>(i / 4));

    const float x = 16 + 250 * 2, y = 216;
    UIScrollGroup* cornered =
        Place(root, {"(2, 2), corner colour, grip, strip", 0x40, 2, 2, false, PPoint(0, 0)}, x, y);
    cornered->SetCornerColor(0xff506070);
    cornered->SetHorizontalBarIndent(44);
    auto* zoom = UIString::UIStringPlain("100%", false);
    zoom->SetFrame(PRect(0, 0, 40, 14));
    cornered->SetStripWidgets(zoom, nullptr, nullptr);
    cornered->EnableResizeGrip();
    cornered->Relayout(220, 150);

    // The collapsing style gives the bar's width back when everything fits.
    GalleryCaption(root, "(0, 2), style 8, content fits", 16 + 250 * 3, y);
    auto* fits = new Sheet(false);
    fits->SetDataRect(PRect(0, 0, 100, 80), 1, 1, false);
    auto* collapsing = new UIScrollGroup(0x10, "scroller", 0, 2, fits, nullptr);
    collapsing->Scrollbar(1)->SetStyleFlags(UIScrollbar::kStyleCollapse);
    GalleryPlace(root, collapsing, 16 + 250 * 3, y + 24, 220, 150);

    UIScrollGroup* off = Place(root, {"disabled", 0x10, 2, 2, false, PPoint(100, 100)}, 16, 416);
    off->SetEnabledAll(false);
}

const GalleryPageRegistration kScrollGroups("scroll-groups", 20, BuildScrollGroupsPage);

}  // namespace
