// The tab strip: painting one tab, building and placing the cached tab images, laying the
// selected page out below them, the group's limits, and drawing.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "base/strings/PString.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/PDirectRenderer.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

constexpr uint32_t kUnselectedShading = 0xee0000;
// Looked up through Resolve like a colour, but the value found serves as a level for TopColour.
constexpr uint32_t kSelectedShading = 0xef0000;
constexpr float kOverlap = 4;
constexpr int kMaxPageRelayouts = 10;

uint32_t Resolve(uint32_t colour) {
    return UIColorManager::Instance()->GetColor(colour);
}

// The top of the gradient: the base lightened by the shading level.
uint32_t TopColour(uint32_t base, uint32_t level) {
    switch (level) {
        case 1:
            return BlendColor(base, 0x20ffffff);
        case 2:
            return BlendColor(base, 0x40ffffff);
        case 3:
            return BlendColor(base, 0x60ffffff);
        default:
            // Any level outside 1 to 3 gives equal top and bottom colours, so the tab is flat.
            return base;
    }
}

}  // namespace

// Adds the shape and text first, measures the text, and only then sets the bounds, since the
// natural size depends on the label. The caller owns the returned renderer.
PDirectRenderer* UITabGroup::DefaultTabPainter(UITabGroup* group, const char* label, float* advance,
                                               float width, float height, bool selected,
                                               UITabRecord* tab) {
    uint32_t unselected = 0, selectedFill = 0, unselectedText = 0, selectedText = 0;
    uint32_t shadeUnselected = 0, shadeSelected = 0;
    group->GetColors(&unselected, &selectedFill, &unselectedText, &selectedText, &shadeUnselected,
                     &shadeSelected, nullptr);
    // Custom colours replace only the selected pair; the tab looks like the others while
    // unselected.
    if (tab != nullptr && tab->customSelected) {
        selectedFill = Resolve(tab->selectedFill);
        selectedText = Resolve(tab->selectedText);
    }
    const uint32_t base = selected ? selectedFill : unselected;
    const uint32_t top = TopColour(base, selected ? shadeSelected : shadeUnselected);

    auto* r = new PDirectRenderer(PRect(0, 0, -1, -1));
    r->AddRoundTopGradient(0, kAnchorStart, 0, kAnchorStart, 0, kAnchorEnd, 0, kAnchorEnd, top,
                           base, 0, 0);
    PFont* font = group->Font();
    PFont* own = nullptr;
    if (font == nullptr) {
        own = PFontEngine::Instance()->SystemMediumFont();
        font = own;
    }
    r->AddText(0, kAnchorCentre, -1, kAnchorCentre, selected ? selectedText : unselectedText,
               label != nullptr ? label : "", font, 1);
    // Only the system font fetched here is given back; the group's own font keeps its reference.
    if (own != nullptr) own->Release();

    int32_t tw = 0, th = 0;
    if (auto* layout = static_cast<PTextLayout*>(r->FindObject(kDrawText, 0)))
        layout->GetBounds(&tw, &th);
    const bool compact = (group->Style() & UI_TABS_COMPACT) != 0;
    const float vPad = compact ? 1 : 3;
    const float hPad = PFontEngine::ScaledSize(0.66f) - (compact ? 4 : 0);
    // If the scaled padding were 10, a label 40 wide would give 40 + 20 + 8 = 68, or 60 when
    // compact.
    const float w = width > 0 ? width : static_cast<float>(tw) + 2 * hPad + 8;
    const float h = height > 0 ? height : static_cast<float>(th) + 2 * vPad;
    // The next tab starts 4 pixels before this one ends: a width of 68 advances by 64.
    if (advance != nullptr) *advance = w - kOverlap;
    r->SetBounds(PRect(0, 0, w, h));
    return r;
}

// Looks the stored values up on each call, so a theme change shows at once. Null outputs are
// skipped, and the font is handed out without an added reference.
void UITabGroup::GetColors(uint32_t* unselected, uint32_t* selected, uint32_t* unselectedText,
                           uint32_t* selectedText, uint32_t* unselectedShading,
                           uint32_t* selectedShading, PFont** font) const {
    if (unselected != nullptr) *unselected = Resolve(unselected_);
    if (selected != nullptr) *selected = Resolve(selectedColour_);
    if (unselectedText != nullptr) *unselectedText = Resolve(unselectedText_);
    if (selectedText != nullptr) *selectedText = Resolve(selectedText_);
    if (unselectedShading != nullptr) *unselectedShading = Resolve(kUnselectedShading);
    if (selectedShading != nullptr) *selectedShading = Resolve(kSelectedShading);
    if (font != nullptr) *font = font_;
}

void UITabGroup::PaintTab(UITabRecord& tab, int32_t index, float width, float height) {
    delete tab.renderer;
    tab.renderer =
        painter_(this, tab.label->String(), &tab.advance, width, height, index == selected_, &tab);
    // The old image no longer matches the new drawing; dropping it makes BuildTabStrip draw
    // another.
    tab.DropImage();
}

// Works in passes: paint missing tabs at natural size, repaint those that are too small, place and
// draw them, then bring page visibility in line with selected_. It must run before StripHeight is
// used, because it sets the row height and count.
void UITabGroup::BuildTabStrip(PRect r) {
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    rowCount_ = 1;
    builtWidth_ = r.Width();
    float tallest = 0, widest = 0;
    for (int32_t i = 0; i < CountTabs(); ++i) {
        UITabRecord& tab = *tabs_[static_cast<size_t>(i)];
        if (tab.tabHidden) continue;
        if (tab.renderer == nullptr) PaintTab(tab, i, 0, 0);
        if (tab.renderer == nullptr) continue;
        tallest = std::max(tallest, tab.renderer->Bounds().Height());
        widest = std::max(widest, tab.renderer->Bounds().Width());
    }
    rowHeight_ = tallest;
    const bool equalWidth = (style_ & UI_TABS_EQUAL_WIDTH) != 0;
    for (int32_t i = 0; i < CountTabs(); ++i) {
        UITabRecord& tab = *tabs_[static_cast<size_t>(i)];
        if (tab.tabHidden || tab.renderer == nullptr) continue;
        const PRect b = tab.renderer->Bounds();
        const bool narrow = equalWidth && b.Width() < widest;
        // Only tabs lower than the tallest, or narrower than the widest with the equal-width
        // style, are painted again. A width of 0 keeps the natural width.
        if (b.Height() < tallest || narrow) PaintTab(tab, i, equalWidth ? widest : 0, tallest);
    }
    float x = 0, y = 0;
    for (int32_t i = 0; i < CountTabs(); ++i) {
        UITabRecord& tab = *tabs_[static_cast<size_t>(i)];
        if (tab.tabHidden || tab.renderer == nullptr) continue;
        const float w = tab.renderer->Bounds().Width();
        // In a width of 100, two tabs 60 wide advance by 56; the second would end at 116, so it
        // starts a new row. Tab 0 never wraps, which avoids an empty first row.
        if ((style_ & UI_TABS_WRAP) != 0 && x + w > r.Width() && i != 0) {
            ++rowCount_;
            x = 0;
            y += tallest;
        }
        const PRect placed(x, y, x + w, y + tallest);
        if (tab.renderer->Bounds() != placed) tab.renderer->SetBounds(placed);
        // An image is redrawn when its tab moved or was repainted; otherwise the cached one stays.
        if (tab.image == nullptr || tab.image->Frame() != placed) {
            tab.DropImage();
            tab.image = new PBufferWindow(placed, 4);
            tab.ownsImage = true;
            tab.renderer->Draw(tab.image);
        }
        x += tab.advance;
    }
    // Catches pages added or replaced since the last build. Unlike SelectTab, it does not run the
    // tabs' callbacks.
    for (int32_t i = 0; i < CountTabs(); ++i) {
        UITabRecord& tab = *tabs_[static_cast<size_t>(i)];
        if (tab.page == nullptr) continue;
        if (i == selected_ && tab.pageHidden) {
            tab.page->Show();
            tab.pageHidden = false;
        } else if (i != selected_ && !tab.pageHidden) {
            tab.page->Hide();
            tab.pageHidden = true;
        }
    }
}

void UITabGroup::LayoutPages(PRect r) {
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    // Comes first because the strip height decides where the page starts: in a frame 300 high with
    // a 24 strip, the page gets 276.
    BuildTabStrip(r);
    const float strip = StripHeight();
    UIElement* page = PageAt(selected_);
    if (page != nullptr) {
        const PPoint where(r.left, r.top + strip);
        const float w = r.Width(), h = std::max(0.0f, r.Height() - strip);
        page->MoveTo(where, false);
        if (page->GroupType() != UI_NOT_GROUP) {
            bool again = page->LayoutChildren(w, h);
            // A page that asks for another pass has its limits measured again and is tried at a
            // size within them. The cap of ten ends the loop if it keeps asking.
            for (int pass = 0; again && pass < kMaxPageRelayouts; ++pass) {
                page->ComputeLimits();
                again = page->LayoutChildren(std::clamp(w, page->MinW(), page->MaxW()),
                                             std::clamp(h, page->MinH(), page->MaxH()));
            }
        }
        page->MoveTo(where, false);
        page->ResizeTo(w, h, false);
    }
    Invalidate(false);
}

bool UITabGroup::LayoutChildren(float w, float h) {
    if (GroupType() == UI_TAB_GROUP) {
        const PRect f = Frame();
        LayoutPages(PRect(f.left, f.top, f.left + w, f.top + h));
    }
    // Never asks for another pass, so a tab group used as a page ends the loop in LayoutPages at
    // once.
    return false;
}

void UITabGroup::ComputeLimits() {
    // The strip's height is part of the limits, so a group measured before its first layout
    // builds its tabs now; one not yet given a width wraps nothing until it has one.
    // Wrapped rows follow the width the group has now.
    bool build =
        (style_ & UI_TABS_WRAP) != 0 && Frame().Width() > 1 && Frame().Width() != builtWidth_;
    for (const auto& tab : tabs_) build = build || (!tab->tabHidden && tab->renderer == nullptr);
    if (build) {
        PRect f = Frame();
        // This also stores the unbounded width in builtWidth_, so a wrapping group builds again
        // once it has a real width.
        if (f.Width() <= 1) f.right = f.left + UI_UNBOUNDED;
        BuildTabStrip(f);
    }
    UIElement* page = PageAt(selected_);
    float minW = 1, maxW = UI_UNBOUNDED, minH = 0, maxH = UI_UNBOUNDED;
    float prefW = -1, prefH = -1;
    if (page != nullptr) {
        page->ComputeLimits();
        minW = page->MinW();
        maxW = page->MaxW();
        minH = page->MinH();
        maxH = page->MaxH();
        prefW = page->PrefW() >= 0 ? page->PrefW() : minW;
        prefH = page->PrefH() >= 0 ? page->PrefH() : minH;
        // A page that does not resize pins both limits to its preferred size.
        if (page->Weight() == UI_NO_RESIZE) {
            minW = maxW = prefW;
            minH = maxH = prefH;
        }
        if ((Flags() & UI_MAXIMUM_WIDTH_IS_MINIMUM_OF_MAXWS) && maxW < minW) maxW = minW;
        if ((Flags() & UI_MAXIMUM_HEIGHT_IS_MINIMUM_OF_MAXHS) && maxH < minH) maxH = minH;
        if ((style_ & UI_TABS_SHARED_PAGE_SIZE) != 0) {
            prefW = std::max(prefW, minW);
            const UITabRecord& tab = *tabs_[static_cast<size_t>(selected_)];
            // A remembered size replaces the page's own preference only when both dimensions are
            // above 0.
            if (tab.savedWidth > 0 && tab.savedHeight > 0) {
                prefW = tab.savedWidth;
                prefH = tab.savedHeight;
            }
        }
    }
    const float strip = StripHeight();
    // The page's limits exclude the strip, so it is added here: a minimum height of 100 with a 24
    // strip becomes 124.
    SetCurrentLimits(minW, maxW, minH + strip, maxH + strip);
    SetPreferredSize(prefW, prefH + strip);
    ApplyLayoutRules();
}

void UITabGroup::Render(PBufferWindow* buffer) {
    if ((style_ & (UI_TABS_NO_STRIP | UI_TABS_NO_STRIP_TOO)) != 0) return;
    const PRect f = Frame();
    const PRect stripRect(f.left, f.top, f.right, f.top + StripHeight());
    if (!(stripRect & buffer->ClipRect()).HasArea()) return;
    uint32_t unselected = 0, shadeUnselected = 0, shadeSelected = 0;
    GetColors(&unselected, nullptr, nullptr, nullptr, &shadeUnselected, &shadeSelected, nullptr);
    // The images hold colours already resolved, so a change in these values means they must be
    // painted again.
    if (unselected != snapshotColour_ || shadeUnselected != snapshotShading_[0] ||
        shadeSelected != snapshotShading_[1]) {
        DiscardRenderers();
        BuildTabStrip(f);
        snapshotColour_ = unselected;
        snapshotShading_[0] = shadeUnselected;
        snapshotShading_[1] = shadeSelected;
    }
    // Computed again because the rebuild above may have changed the row height or count.
    const PRect strip(f.left, f.top, f.right, f.top + StripHeight());
    if (background_ != 0) buffer->FillRect(strip, 0, Resolve(background_));
    auto blit = [&](const UITabRecord& tab) {
        if (tab.tabHidden || tab.image == nullptr || tab.renderer == nullptr) return;
        const PRect b = tab.renderer->Bounds();
        buffer->DrawBitmap(
            tab.image, PRect(f.left + b.left, f.top + b.top, f.left + b.right, f.top + b.bottom),
            1);
    };
    for (int32_t i = 0; i < CountTabs(); ++i)
        if (i != selected_) blit(*tabs_[static_cast<size_t>(i)]);
    // Drawn after the unselected tabs and before the selected one, whose opaque pixels cover the
    // line and join the tab to its page.
    buffer->FillRect(PRect(f.left, strip.bottom - 1, f.right, strip.bottom), 1,
                     Resolve(lineColour_));
    if (ValidIndex(selected_)) blit(*tabs_[static_cast<size_t>(selected_)]);
}

// Tab sizes depend on the scaled padding and the measured text, so drawings made at the old scale
// cannot be reused.
void UITabGroup::ScaleChanged() {
    DiscardRenderers();
    BuildTabStrip(Frame());
}
