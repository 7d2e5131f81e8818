/*
 * Edits and draws the text of an entry field. Keys, typed text and presses act on edit_, and
 * KeepCaretVisible then adjusts the scroll offsets that both OffsetAt and the drawing use, so a
 * point leads back to the character seen there. Positions are byte offsets into UTF-8 text, and
 * distances are measured from the start of a line. An input method's unfinished text stays apart
 * in composition_: Draw puts it into a copy of the text at the caret, and Input drops it when
 * finished text arrives. Press must come before Drag, which extends from the offset that Press
 * stored.
 */
#include "ui/core/window/UIFlyingTextControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/input/UITextServices.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"

namespace {

// Distance of the text from the field's left edge.
constexpr float kInset = 3;

constexpr uint32_t kBoxToken = 0xe90000;           // "Text field selected"
constexpr uint32_t kTextToken = 0xeb0000;          // "Text field text selected"
constexpr uint32_t kSelectionToken = 0xf10000;     // "Global selection active"
constexpr uint32_t kSelectedTextToken = 0xf40000;  // "Text on active selection"

uint32_t Resolve(uint32_t token, uint32_t withoutManager) {
    UIColorManager* manager = UIColorManager::Current();
    return manager ? manager->GetColor(token) : withoutManager;
}

// The byte offset of the character index within the text, clamped to its end.
int32_t OffsetOfChar(const std::string& text, int32_t index) {
    int32_t offset = 0;
    const auto size = static_cast<int32_t>(text.size());
    // Input methods count characters, the text counts bytes: in "aé" the index 2 gives 1 + 2 = 3,
    // and so does any larger index.
    for (int32_t i = 0; i < index && offset < size; ++i)
        offset += Utf8CharLength(text.data() + offset, size - offset);
    return offset;
}

}  // namespace

UIFlyingTextControl::UIFlyingTextControl(PRect rect, const char* text, int32_t maximum,
                                         uint32_t style)
    : rect_(rect), style_(style), edit_(text, maximum, (style & UI_TEXT_SINGLE_LINE) == 0) {
    // Lowered before the frame is computed, so the frame's height loses two pixels and its width
    // one: a rectangle of 100 by 20 at (10.5, 20) gives a frame from (10, 20) to (109, 38).
    rect_.bottom -= 1;
    const float x = std::trunc(rect_.left), y = std::trunc(rect_.top);
    frame_ = PRect(x, y, x + std::trunc(rect_.Width()) - 1, y + std::trunc(rect_.Height()) - 1);
    if (style_ & UI_TEXT_SELECT_ALL_ON_SHOW) edit_.SelectAll();
}

UIFlyingTextControl::~UIFlyingTextControl() {
    if (font_) font_->Release();
}

void UIFlyingTextControl::SetFont(PFont* font) {
    // Retained before the old font is released: setting the same font again could otherwise drop
    // its last reference.
    if (font) font->Retain();
    if (font_) font_->Release();
    font_ = font;
}

PFont* UIFlyingTextControl::DrawingFont() {
    if (font_ || !PFontEngine::HasInstance()) return font_;
    // Kept in font_, so SetFont and the destructor release it like a font that was set. Without an
    // engine nothing is stored, and the next use tries again.
    font_ = PFontEngine::Instance()->SystemFont();
    return font_;
}

int32_t UIFlyingTextControl::TextWidth(const std::string& text, int32_t from, int32_t to) {
    PFont* font = DrawingFont();
    // Without a font every width is 0, and so is that of an empty or reversed range; callers need
    // no check of their own.
    if (!font || to <= from) return 0;
    int32_t w = 0;
    PFontEngine::Instance()->MeasureString(text.data() + from, to - from, font, &w, nullptr);
    return w;
}

int32_t UIFlyingTextControl::LineHeight() {
    PFont* font = DrawingFont();
    if (!font) return 1;
    int32_t ascent = 0, descent = 0, leading = 0;
    font->GetHeight(&ascent, &descent, &leading);
    // A descent given as a negative number adds to the height: 12 and -3 make 15. At least 1,
    // because OffsetAt divides by it.
    return std::max(1, ascent - descent);
}

int32_t UIFlyingTextControl::LineOf(int32_t offset) const {
    const std::string& text = edit_.Text();
    return static_cast<int32_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

int32_t UIFlyingTextControl::LineLeft(int32_t lineWidth) {
    const float inner = frame_.Width() - 2 * kInset;
    // Centering ignores scrollX_, so it holds only while the line fits. In a frame 100 wide, a
    // line of 40 starts 30 from the left; one of 95 exceeds the inner 94 and is inset and scrolled
    // instead.
    if ((style_ & UI_TEXT_CENTERED) && !edit_.MultiLine() && lineWidth <= inner)
        return static_cast<int32_t>(
            frame_.left + std::floor((frame_.Width() - static_cast<float>(lineWidth)) / 2));
    return static_cast<int32_t>(frame_.left + kInset - scrollX_);
}

void UIFlyingTextControl::KeepCaretVisible() {
    const std::string& text = edit_.Text();
    const int32_t caret = edit_.Caret();
    const float x = static_cast<float>(TextWidth(text, edit_.LineStart(caret), caret));
    const float inner = std::max(1.0f, frame_.Width() - 2 * kInset);
    // One pixel is reserved for the caret itself: with an inner width of 100 and the caret at 150,
    // the scroll becomes 51 and the caret stands at 99, the last pixel. Moving back to 20 then
    // sets the scroll to 20.
    if (x - scrollX_ > inner - 1) scrollX_ = x - inner + 1;
    if (x < scrollX_) scrollX_ = x;
    if (edit_.MultiLine()) {
        const float h = static_cast<float>(LineHeight());
        const float top = static_cast<float>(LineOf(caret)) * h;
        if (top < scrollY_) scrollY_ = top;
        if (top + h - scrollY_ > frame_.Height() - 2) scrollY_ = top + h - (frame_.Height() - 2);
    }
}

// While composition_ holds text, kEdited is returned before the key is looked at, so Return and
// Escape cannot end the edit then.
UITextKeyAction UIFlyingTextControl::KeyDown(int32_t key, uint32_t modifiers,
                                             UITextServices* services) {
    // The input method owns the keys while it composes.
    if (!composition_.empty()) return UITextKeyAction::kEdited;
    const bool shift = (modifiers & UI_MOD_SHIFT) != 0;
    // Ctrl combinations never reach the second switch: Ctrl with an arrow key, for example, takes
    // the default here and commits the edit.
    if (modifiers & UI_MOD_CTRL) {
        switch (key) {
            case 'A':
                edit_.SelectAll();
                break;
            case 'C':
            case 'X':
                // Without a selection the clipboard keeps what it has.
                if (edit_.HasSelection() && services)
                    services->SetClipboardText(edit_.SelectedText().c_str());
                if (key == 'X') edit_.DeleteSelection();
                break;
            case 'V':
                if (services) Input(services->ClipboardText().String());
                break;
            default:
                return UITextKeyAction::kCommitAndPass;
        }
        KeepCaretVisible();
        return UITextKeyAction::kEdited;
    }
    switch (key) {
        case UI_KEY_RETURN:
            // Both bits are tested together, so the single-line bit wins: 0x8000 alone breaks the
            // line, while 0x8001 goes on to the commit.
            if ((style_ & (UI_TEXT_ENTER_BREAKS_LINE | UI_TEXT_SINGLE_LINE)) ==
                UI_TEXT_ENTER_BREAKS_LINE) {
                Input("\n");
                return UITextKeyAction::kEdited;
            }
            if (style_ & UI_TEXT_ENTER_SELECTS_ALL) edit_.SelectAll();
            return UITextKeyAction::kCommit;
        case UI_KEY_ESCAPE:
            return UITextKeyAction::kCancel;
        case UI_KEY_BACKSPACE:
            edit_.DeleteBackward();
            break;
        case UI_KEY_DELETE:
            // Shift+Delete cuts, so the copy must be taken before DeleteForward changes the text.
            if (shift && edit_.HasSelection() && services)
                services->SetClipboardText(edit_.SelectedText().c_str());
            edit_.DeleteForward();
            break;
        case UI_KEY_INSERT:
            if (shift && services) Input(services->ClipboardText().String());
            break;
        case UI_KEY_LEFT:
            edit_.MoveLeft(shift);
            break;
        case UI_KEY_RIGHT:
            edit_.MoveRight(shift);
            break;
        case UI_KEY_HOME:
            edit_.MoveToLineStart(shift);
            break;
        case UI_KEY_END:
            edit_.MoveToLineEnd(shift);
            break;
        case UI_KEY_UP:
        case UI_KEY_DOWN:
            if (edit_.MultiLine()) MoveVertically(key == UI_KEY_UP ? -1 : 1, shift);
            break;
        case UI_KEY_TAB:  // swallowed: focus stays in the field
        default:
            // Keys not listed also report kEdited, as taken by the field; only the Ctrl branch
            // gives kCommitAndPass.
            break;
    }
    KeepCaretVisible();
    return UITextKeyAction::kEdited;
}

// Moves by one line, whatever the size of lines; only its sign counts. The first and the last line
// are left alone.
void UIFlyingTextControl::MoveVertically(int32_t lines, bool extend) {
    const std::string& text = edit_.Text();
    const int32_t caret = edit_.Caret();
    const int32_t start = edit_.LineStart(caret);
    int32_t target;
    if (lines < 0) {
        if (start == 0) return;
        // start - 1 is the line break that ends the previous line, so LineStart from there finds
        // that line's beginning.
        target = edit_.LineStart(start - 1);
    } else {
        const int32_t end = edit_.LineEnd(caret);
        if (end >= static_cast<int32_t>(text.size())) return;
        target = end + 1;
    }
    // The same distance from the left edge on the other line.
    const int32_t x = TextWidth(text, start, caret);
    const int32_t targetEnd = edit_.LineEnd(target);
    int32_t at = target;
    // Takes the last boundary that is not beyond x: with characters 10 wide and x at 25, the caret
    // stops after two, since the third ends at 30. A shorter line gives its end.
    while (at < targetEnd) {
        const int32_t next = edit_.NextBoundary(at);
        if (TextWidth(text, target, next) > x) break;
        at = next;
    }
    edit_.SetCaret(at, extend);
}

bool UIFlyingTextControl::Input(const char* utf8) {
    // Dropped first, because Draw would otherwise show the unfinished text beside the finished
    // one.
    composition_.clear();
    compositionCursor_ = 0;
    const bool complete = edit_.Insert(utf8);
    KeepCaretVisible();
    return complete;
}

void UIFlyingTextControl::Compose(const char* utf8, int32_t cursor, int32_t) {
    // edit_ is not touched, so a composition that ends with an empty text leaves nothing to undo.
    composition_ = utf8 ? utf8 : "";
    compositionCursor_ = OffsetOfChar(composition_, std::max(0, cursor));
}

int32_t UIFlyingTextControl::OffsetAt(PPoint where) {
    const std::string& text = edit_.Text();
    int32_t start = 0;
    if (edit_.MultiLine()) {
        const float relative = where.y - frame_.top - 1 + scrollY_;
        const int32_t line = std::max(
            0, static_cast<int32_t>(std::floor(relative / static_cast<float>(LineHeight()))));
        for (int32_t i = 0; i < line; ++i) {
            const int32_t end = edit_.LineEnd(start);
            // A point below the text stays on the last line.
            if (end >= static_cast<int32_t>(text.size())) break;
            start = end + 1;
        }
    }
    const int32_t end = edit_.LineEnd(start);
    const float x = where.x - static_cast<float>(LineLeft(TextWidth(text, start, end)));
    int32_t at = start;
    int32_t left = 0;
    while (at < end) {
        const int32_t next = edit_.NextBoundary(at);
        // Measured from the line's start each time, so the rounding of single characters does not
        // add up. For a character from 20 to 30 the middle is 25: x = 24 puts the caret before it,
        // x = 25 after it.
        const int32_t right = TextWidth(text, start, next);
        // Nearer to the character's right side: the caret goes after it.
        if (x < static_cast<float>(left + right) / 2) break;
        left = right;
        at = next;
    }
    return at;
}

void UIFlyingTextControl::Press(PPoint where, int clicks, int modifiers) {
    const int32_t offset = OffsetAt(where);
    wordDrag_ = clicks >= 2;
    if (wordDrag_)
        edit_.SelectWordAt(offset);
    else
        edit_.SetCaret(offset, (modifiers & UI_MOD_SHIFT) != 0);
    // The anchor rather than the pressed offset: after a Shift press, a drag goes on extending
    // from where the selection began.
    pressOffset_ = edit_.Anchor();
    dragging_ = true;
    KeepCaretVisible();
}

void UIFlyingTextControl::Drag(PPoint where) {
    // The word picked by a double click stays selected, however the pointer moves.
    if (wordDrag_) return;
    // The selection is rebuilt from the press at each move, so it depends only on the press and
    // the present point, also when the pointer crosses back over the start.
    edit_.SetCaret(pressOffset_, false);
    edit_.SetCaret(OffsetAt(where), true);
    KeepCaretVisible();
}

void UIFlyingTextControl::Draw(PBufferWindow* target) {
    if (!target) return;
    const PRect savedClip = target->clip;
    // Narrowed to the field for the drawing below. Both ways out from here put the saved clip
    // back, as the target is shared with its other users.
    target->clip = savedClip & frame_;
    if (!target->clip.HasArea()) {
        target->clip = savedClip;
        return;
    }
    target->FillRect(frame_, 0, Resolve(kBoxToken, 0xFFFFFFFF));
    PFont* font = DrawingFont();
    if (font && PFontEngine::Instance()->Lock()) {
        // The composition shows at the caret, inside the text; the selection waits.
        std::string shown = edit_.Text();
        int32_t compositionStart = -1, compositionEnd = -1;
        int32_t caret = edit_.Caret();
        int32_t selectionStart = edit_.SelectionStart(), selectionEnd = edit_.SelectionEnd();
        if (!composition_.empty()) {
            // With the text "abcd", the caret at 2 and "xy" composed with its cursor at 1, this
            // shows "abxycd", underlines 2 to 4 and puts the caret at 3.
            shown.insert(static_cast<size_t>(caret), composition_);
            compositionStart = caret;
            compositionEnd = caret + static_cast<int32_t>(composition_.size());
            caret += compositionCursor_;
            // An empty selection at the caret: DrawLine then highlights nothing and does draw the
            // caret.
            selectionStart = selectionEnd = caret;
        }
        const int32_t h = LineHeight();
        int32_t y =
            edit_.MultiLine()
                ? static_cast<int32_t>(frame_.top + 1 - scrollY_)
                : static_cast<int32_t>(frame_.top +
                                       std::floor((frame_.Height() - static_cast<float>(h)) / 2));
        int32_t start = 0;
        const auto size = static_cast<int32_t>(shown.size());
        while (true) {
            size_t found = edit_.MultiLine() ? shown.find('\n', static_cast<size_t>(start))
                                             : std::string::npos;
            const int32_t end = found == std::string::npos ? size : static_cast<int32_t>(found);
            DrawLine(target, shown, start, end, y, selectionStart, selectionEnd, caret,
                     compositionStart, compositionEnd);
            // Tested after drawing, so an empty text, or one that ends in a line break, still gets
            // its empty last line, where the caret can stand.
            if (end >= size) break;
            start = end + 1;
            y += h;
        }
        PFontEngine::Instance()->Unlock();
    }
    target->clip = savedClip;
}

void UIFlyingTextControl::DrawLine(PBufferWindow* target, const std::string& text, int32_t from,
                                   int32_t to, int32_t y, int32_t selectionStart,
                                   int32_t selectionEnd, int32_t caret, int32_t compositionStart,
                                   int32_t compositionEnd) {
    PFont* font = DrawingFont();
    PFontEngine* engine = PFontEngine::Instance();
    const int32_t h = LineHeight();
    const int32_t left = LineLeft(TextWidth(text, from, to));
    const uint32_t textColour = Resolve(kTextToken, 0xFF000000);
    const uint32_t selectedColour = Resolve(kSelectedTextToken, 0xFFFFFFFF);
    // The line in pieces cut at the selection's and the composition's ends.
    int32_t cuts[6] = {from, selectionStart, selectionEnd, compositionStart, compositionEnd, to};
    std::sort(cuts + 1, cuts + 5);
    int32_t x = left;
    int32_t piece = from;
    for (int32_t i = 1; i < 6; ++i) {
        // Cuts outside this line are clamped to empty pieces, which the next line skips.
        const int32_t end = std::clamp(cuts[i], piece, to);
        if (end <= piece) continue;
        const int32_t w = TextWidth(text, piece, end);
        // No piece crosses an end of the selection, so comparing its two ends is enough. The
        // background must be filled before the string is drawn over it.
        const bool selected = piece >= selectionStart && end <= selectionEnd;
        if (selected)
            target->FillRect(PRect(static_cast<float>(x), static_cast<float>(y),
                                   static_cast<float>(x + w), static_cast<float>(y + h)),
                             0, Resolve(kSelectionToken, 0xFF3874D8));
        const uint32_t colour = selected ? selectedColour : textColour;
        engine->DrawString(text.data() + piece, end - piece, font, w, h, colour, target, x, y);
        // Without a composition both ends are -1, and no piece ends that early.
        if (piece >= compositionStart && end <= compositionEnd)
            target->FillRect(PRect(static_cast<float>(x), static_cast<float>(y + h - 1),
                                   static_cast<float>(x + w), static_cast<float>(y + h)),
                             0, colour);
        x += w;
        piece = end;
    }
    // The caret may stand at to, before the line break; the next line starts at to + 1, so it is
    // not drawn twice.
    if (selectionStart == selectionEnd && caret >= from && caret <= to) {
        const float cx = static_cast<float>(left + TextWidth(text, from, caret));
        target->FillRect(PRect(cx, static_cast<float>(y), cx + 1, static_cast<float>(y + h)), 0,
                         textColour);
    }
}
