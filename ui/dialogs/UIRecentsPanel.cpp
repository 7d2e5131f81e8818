// The recent-files panel: one row per file, newest first, with a button that opens it, an
// optional one that removes it, and dimmed lines with extra information and its date.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/messaging/PMessage.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowAttachments.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/dialogs/ModalPanelParts.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetColors.h"

// Turns a message of recent files into a sorted, shortened list and shows it as rows in a modal
// layer beside the anchor. OpenRecentsPanelIn fills the list kept with the window, works out sizes
// and colours once, and has BuildRow make each row from them. A row's buttons carry their own
// copies of the path and of the callbacks, so they do not depend on the list after it is built.
// Opening a file closes the layer, while removing one takes away just its row.
struct UIRecentItem {
    int64_t date = 0;
    PString info, path, info2, info3;
};

// The rows of a window's last recents panel, kept with the window.
struct UIRecentsStore : UIWindowAttachment {
    std::vector<std::shared_ptr<UIRecentItem>> items;
};

namespace {
constexpr uint32_t kLabelToken = 0xff0000, kNormalTextToken = 0xf30000;
constexpr uint32_t kSelectionToken = 0xf10000, kIconHoverToken = 0xa30000;
constexpr uint32_t kRemoveIcon = 0x636c6561;  // 'clea'

// A missing field becomes an empty string, so the other fields of the same index can still be
// used.
PString StringAt(const PMessage* message, const char* name, int32_t index) {
    const char* s = message->GetString(name, index);
    return PString(s != nullptr ? s : "");
}

PString LastOpenedText(int64_t date) {
    const auto seconds = static_cast<time_t>(date);
    std::tm local{};
    // The cast back catches a date that does not fit in time_t, and localtime_r returns null when
    // the year cannot be represented. Both cases give the fallback text.
    if (static_cast<int64_t>(seconds) != date || localtime_r(&seconds, &local) == nullptr)
        return PString("Last opened at an unknown time");
    // The buffer holds even the longest result: 12 characters of words, six numbers of at most 11
    // characters and 5 separators make 83, plus the ending zero.
    char text[96];
    // The tm fields count years from 1900 and months from 0, so a tm_year of 100 with a tm_mon of
    // 0 prints as 2000-01.
    std::snprintf(text, sizeof text, "Last opened %04d-%02d-%02d %02d:%02d:%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return PString(text);
}

struct RowLook {
    float textHeight, lineHeight;
    int32_t radius;
    uint32_t dimmed;
};

UIElement* Spacer(float height) {
    return UIElement::UIElementLimits(0, 1, 1, height, height, UI_NO_RESIZE, 0);
}

UIElement* IndentedLine(const PString& text, const RowLook& look) {
    UIElement* line = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    line->SetSpacing(0);
    line->AddChild(UIElement::UIElementLimits(0, look.lineHeight, look.lineHeight, 1, 1, 0, 0));
    line->AddChild(new UIString(text.String(), nullptr, look.dimmed, false));
    return line;
}

// The finished row is returned and the caller adds it to the column. The column is passed in
// because the handlers need it later, to find the layer and to remove the row from it.
UIElement* BuildRow(UIWindowBase* window, UIElement* column, const UIRecentItem& item,
                    const RowLook& look, const std::function<void(const char*)>& open,
                    const std::function<void(const char*)>& remove) {
    UIElement* row = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    row->SetSpacing(1);
    PString label = item.info;
    // An info of "notes" with an info2 of "work" is shown as "notes  (work)"; an empty info2
    // leaves out the brackets as well.
    if (!item.info2.IsEmpty()) {
        label += "  (";
        label += item.info2;
        label += ")";
    }
    // Both handlers end by deleting their own button, so they copy what they need first.
    UIButton* main =
        UIButton::UIButtonWithHandler(label.String(), [window, column, open](UIButton* button) {
            // The path comes from the button's own message, stored below under the same "ripath"
            // name. The two names must stay equal, or the callback would get an empty path.
            const char* path =
                button->Message() != nullptr ? button->Message()->GetString("ripath", 0) : nullptr;
            const PString kept(path != nullptr ? path : "");
            UIWindowBase* w = window;
            // The layer's id is looked up before the callback runs, while the column is sure to be
            // there. Closing by id afterwards needs no element of the panel.
            const layer_id id = w->LayerIdOf(column->RootElement());
            const std::function<void(const char*)> call = open;
            if (call) call(kept.String());
            w->CloseLayer(id, true, true);
        });
    PMessage message(0);
    message.AddString("ripath", item.path.String());
    main->SetMessage(&message);
    main->ClearLayoutRules();
    main->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0.5f);
    main->SetStyle(0x121);
    main->SetBackgroundColor(0);
    main->MakeFlat(kSelectionToken, look.radius, false);
    // An empty function counts as false, so a caller that passes none gets rows without a remove
    // button. The handler below can therefore call its copy without a check.
    if (remove) {
        UIElement* pair = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        row->AddChild(pair);
        pair->AddChild(main);
        UIButton* drop = UIButton::UIButtonWithHandler(
            "Remove", [window, column, row, remove, path = item.path](UIButton*) {
                UIWindowBase* w = window;
                UIElement* from = column;
                UIElement* gone = row;
                const std::function<void(const char*)> call = remove;
                const PString kept = path;
                call(kept.String());
                // The callback has already run at this point, outside this lock. The elements are
                // changed only with the window locked; if locking fails, the row stays on screen.
                if (w->LockWindow()) {
                    from->RequestLayout(0, PPoint());
                    from->RemoveChild(gone, true);
                    w->UnlockWindow();
                }
            });
        drop->MakeIconButton(kRemoveIcon, kRemoveIcon, true, "Remove entry", 0, 1.0f, 0, 0);
        drop->MakeFlat(kIconHoverToken, look.radius, false);
        pair->AddChild(drop);
    } else {
        row->AddChild(main);
    }
    if (!item.info3.IsEmpty()) row->AddChild(IndentedLine(item.info3, look));
    // This line is added for every row, also when the date cannot be shown, as LastOpenedText then
    // returns its fallback.
    row->AddChild(IndentedLine(LastOpenedText(item.date), look));
    row->AddChild(Spacer(std::floor(look.textHeight * 0.5f)));
    return row;
}

void OpenRecentsPanelIn(UIWindowBase& window, PRect anchor, const PMessage* recents,
                        int32_t maxRows, const char* title, std::function<void(const char*)> open,
                        std::function<void(const char*)> remove) {
    std::vector<std::shared_ptr<UIRecentItem>>& items =
        window.Attachments().Of<UIRecentsStore>().items;
    items.clear();
    // The "info" field decides how many entries there are: the first index without one ends the
    // list, whatever the other fields hold beyond it. A null message gives an empty list.
    for (int32_t i = 0; recents != nullptr && recents->GetString("info", i) != nullptr; ++i) {
        auto item = std::make_shared<UIRecentItem>();
        recents->FindInt64("date", &item->date, i);
        item->info = StringAt(recents, "info", i);
        item->info2 = StringAt(recents, "info2", i);
        item->info3 = StringAt(recents, "info3", i);
        item->path = StringAt(recents, "path", i);
        items.push_back(std::move(item));
    }
    // Dates are compared as unsigned numbers, so a negative one comes before all the others. The
    // stable sort leaves entries with equal dates in the order of the message.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return static_cast<uint64_t>(a->date) > static_cast<uint64_t>(b->date);
    });
    // Cutting after the sort keeps the newest entries: five items with maxRows 3 leave the three
    // latest. A negative maxRows is raised to 0 first, since it would turn into a huge size_t. The
    // minimum keeps resize from adding null items.
    items.resize(std::min(items.size(), static_cast<size_t>(std::max(maxRows, 0))));

    PFontEngine* engine = PFontEngine::Instance();
    const float textHeight = engine != nullptr ? engine->TextHeight() : 12;
    const float lineHeight = engine != nullptr ? engine->LineHeight() : 16;
    const uint32_t normal = ResolveWidgetColor(kNormalTextToken, 0xffffffff);
    // The radius is half the line height in whole pixels, so 17.5 becomes 17 and then 8. The
    // dimmed colour keeps the red, green and blue of the normal text and replaces its alpha with
    // 0x80: 0xffffffff gives 0x80ffffff.
    const RowLook look{textHeight, lineHeight, static_cast<int32_t>(lineHeight) >> 1,
                       (normal & 0xffffff) | 0x80000000u};

    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->SetSpacing(-1);
    PFont* titleFont = engine != nullptr ? engine->SmallSystemMediumFont() : nullptr;
    column->AddChild(MakeLabel(title, titleFont, kLabelToken));
    if (titleFont != nullptr) titleFont->Release();
    column->AddChild(Spacer(textHeight));
    // This also appears when maxRows is 0 or less, because the list has been cut by then.
    if (items.empty()) column->AddChild(MakeLabel("None", nullptr, kLabelToken));
    for (const auto& item : items)
        column->AddChild(BuildRow(&window, column, *item, look, open, remove));

    // The layer is anchored to a rectangle of no size in the middle of the right edge: an anchor
    // from 100, 40 to 200, 80 gives the point 200, 60.
    const PPoint at = anchor.RightCenter();
    window.OpenStandardModalLayer(PRect(at.x, at.y, at.x, at.y), UI_SIDE_RIGHT, column, nullptr,
                                  UIWindowBase::kModalNoButtons, 0, std::function<void()>(), true,
                                  false, false, false, -1, -1, nullptr, nullptr);
}
}  // namespace

void UIWindowBase::OpenRecentsPanel(Context*, PRect anchor, const PMessage* recents,
                                    int32_t maxRows, const char* title,
                                    std::function<void(const char*)> open,
                                    std::function<void(const char*)> remove) {
    OpenRecentsPanelIn(*this, anchor, recents, maxRows, title, std::move(open), std::move(remove));
}
