// The bubble and the panel that show the window's feedback entries: one line of text per
// entry, each followed by a progress bar when the entry has progress.
#include "ui/widgets/UIFeedbackBubble.h"

#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIFeedbackList.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIProgressBar.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kInfoToken = 0xaf0000, kInfoDefault = 0xff0070d3;  // "Info message background"
constexpr uint32_t kCornerToken = 0x3d0000;  // "Modal pop-up corner rounding"
constexpr int32_t kCornerDefault = 8;
constexpr uint32_t kBarToken = 0xf10000;  // "Global selection active"

// Everything is built inside WithEntries, because the entries are read and the pointers to the new
// widgets are written back into them. When no entry is visible the callback leaves early and the
// result stays null.
UIBubbleLayer* BuildFeedbackElement(UIFeedbackList& list, int32_t cornerRadius, float margin) {
    UIBubbleLayer* bubble = nullptr;
    list.WithEntries([&](const std::vector<std::unique_ptr<UIFeedbackEntry>>& entries) {
        bool anyVisible = false;
        for (const auto& entry : entries) anyVisible = anyVisible || entry->visible;
        if (!anyVisible) return;
        const uint32_t c = ResolveWidgetColor(kInfoToken, kInfoDefault);
        bubble = UIBubbleLayer::UIBubbleLayerTwoColors(BlendColor(c, 0x40ffffff), c, true, 0);
        bubble->cornerRadius = cornerRadius;
        bubble->SetGroupType(UI_VERTICAL);
        bubble->SetMargins(margin, margin, margin, margin);
        // The text colour is chosen to contrast with the plain info colour, not with the blended
        // one.
        const uint32_t textColour = ContrastingTextColor(c);
        for (const auto& entry : entries) {
            entry->string = new UIString(entry->text.c_str(), nullptr, textColour, true);
            bubble->AddChild(entry->string);
            // Cleared first, so that an entry without progress doesn't keep a pointer to a bar
            // made by an earlier build.
            entry->progressBar = nullptr;
            if (entry->hasProgress) {
                entry->progressBar = new UIProgressBar(kBarToken);
                entry->progressBar->SetProgress(entry->progress);
                bubble->AddChild(entry->progressBar);
            }
        }
        // The limits depend on the labels and bars, so this has to follow the last AddChild.
        bubble->ComputeLimits();
    });
    return bubble;
}
}  // namespace

UIBubbleLayer* BuildFeedbackBubble(UIFeedbackList& entries, bool panel) {
    // The corner rounding is a plain number that is looked up through the colour function and cast
    // to an integer, with 8 as its default.
    if (!panel)
        return BuildFeedbackElement(
            entries, static_cast<int32_t>(ResolveWidgetColor(kCornerToken, kCornerDefault)),
            EmSize(0.5f));
    // The panel's rounding scales with the em size instead of coming from a token, and its margin
    // is twice the bubble's.
    UIBubbleLayer* built =
        BuildFeedbackElement(entries, static_cast<int32_t>(EmSize(0.66f)), EmSize(1));
    if (built) built->Relayout(-1, -1);
    return built;
}
