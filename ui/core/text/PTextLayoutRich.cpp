// The rich layout: reads the markup into runs, gives each run its font, measures the
// runs and places them on lines that share a baseline, wrapping at the wrap width.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// A stack whose surplus closers leave the bottom entry in force and let the next opener
// overwrite it.
template <typename T>
struct MarkupStack {
    // While count is 0, Top still reads entries[0] and the next Push writes there.
    std::vector<T> entries;
    size_t count = 1;
    explicit MarkupStack(T bottom) : entries(128, bottom) { entries[0] = bottom; }
    void Push(const T& value) {
        if (count >= entries.size()) entries.resize(entries.size() * 2);
        entries[count++] = value;
    }
    void Pop() {
        if (count > 0) --count;
    }
    const T& Top() const { return entries[count > 0 ? count - 1 : 0]; }
};

// Names are cut to 35 bytes, so the zero fill keeps the last byte as terminator. The array must be
// at least as large as a record's faceName, because makeRecord copies that many bytes out of it.
struct FaceName {
    char text[36] = {};
};

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns a bit index that serves both the style byte and the nesting array in ScanRich. OR with
// 0x20 folds upper case to lower; -1 tells the caller the letter is no style.
int32_t StyleBitFor(char c) {
    switch (c | 0x20) {
        case 'b':
            return 0;
        case 'i':
            return 1;
        case 'u':
            return 2;
        case 'm':
            return 3;
        case 'l':
            return 4;
        case 'n':
            return 5;
        case 'k':
            return 6;
        case 't':
            return 7;
        default:
            return -1;
    }
}

// Where a tag that runs to the next ']' (or the text's end) ends: the byte after it.
int32_t EndOfTag(const char* text, int32_t from, int32_t length) {
    while (from < length && text[from] != ']') ++from;
    return from < length ? from + 1 : length;
}

// Hex digits from i (at least one); the value, or false when there are none or too many.
bool ReadHex(const char* text, int32_t& i, int32_t length, uint64_t& value) {
    // Moves i even when it fails, so callers pass a copy of their position. Sixteen digits fill
    // the 64 bits exactly and a seventeenth is refused, so the value can't overflow.
    const int32_t start = i;
    value = 0;
    while (i < length && IsHex(text[i])) {
        if (i - start >= 16) return false;
        const char c = text[i++];
        value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return i > start;
}

}  // namespace

// One pass from left to right. Open tags live in the three stacks and the style byte, and each
// record takes a snapshot of them, so the later stages never look at tags again. Text from
// runStart up to i is pending and not yet in a record.
void PTextLayout::ScanRich() {
    const char* text = text_.String();
    const auto length = static_cast<int32_t>(std::strlen(text));
    const bool wrap = wrapWidth_ > 0;
    MarkupStack<float> sizes(1.0f);
    MarkupStack<uint32_t> colours(0);
    MarkupStack<FaceName> faces(FaceName{});
    // Open tags per style bit, so that nested openers of one style need as many closers.
    int32_t nesting[8] = {};
    uint8_t style = 0;
    bool startsLine = false;
    int32_t runStart = 0;

    // Uses up startsLine: the first record made after a break carries it, whatever its kind. Make
    // records in text order, or the break moves to the wrong one.
    auto makeRecord = [&](uint8_t kind, int32_t start, int32_t bytes) {
        text_line record;
        record.kind = kind;
        record.start = start;
        record.length = bytes;
        record.style = style;
        record.sizeFactor = sizes.Top();
        record.colour = colours.Top();
        std::memcpy(record.faceName, faces.Top().text, sizeof record.faceName);
        record.startsLine = startsLine;
        startsLine = false;
        return record;
    };
    // evenEmpty keeps blank lines. In "a\n\nb" the second break finds no pending text but
    // startsLine set, so it pushes an empty run that later gives the blank line its height.
    auto pushText = [&](int32_t end, bool evenEmpty) {
        if (end - runStart > 0 || evenEmpty)
            runs_.push_back(makeRecord(kRunText, runStart, end - runStart));
    };

    int32_t i = 0;
    while (i < length) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            pushText(i, startsLine);
            startsLine = true;
            const char next = i + 1 < length ? text[i + 1] : 0;
            // A mixed pair ("\r\n" or "\n\r") is one break; two equal characters are two breaks.
            i += ((next == '\r' || next == '\n') && next != c) ? 2 : 1;
            runStart = i;
            // Breaks at the very end add no empty run.
            if (i >= length) startsLine = false;
            continue;
        }
        // When wrapping, each word is a run of its own and a series of spaces shrinks to one
        // spaceFollows flag. The record is pushed even when empty, so a space right after a tag
        // still leaves a gap. Without wrapping, spaces stay inside the text.
        if (c == ' ' && wrap) {
            text_line record = makeRecord(kRunText, runStart, i - runStart);
            record.spaceFollows = true;
            runs_.push_back(record);
            while (i < length && text[i] == ' ') ++i;
            runStart = i;
            continue;
        }
        if (c != '[' || i + 1 >= length) {
            ++i;
            continue;
        }
        // A tag: recognised ones push the text before them and move the run start behind.
        const char a = text[i + 1];
        // Zero stands in for bytes past the end; it matches none of the tests below, so they need
        // no bounds checks of their own.
        const char b = i + 2 < length ? text[i + 2] : 0;
        const char d = i + 3 < length ? text[i + 3] : 0;
        int32_t end = -1;  // the byte after the tag when recognised
        // The pending text must be pushed before the effect runs, so that it keeps the styling
        // from before the tag.
        auto apply = [&](int32_t tagEnd, auto&& effect) {
            pushText(i, false);
            effect();
            end = tagEnd;
        };
        if (a == '[') {
            // The escape of outside text: "[[" is one literal '['.
            pushText(i, false);
            // The run restarts at the second '[', and i jumps past it so it can't open a tag.
            // "a[[b]" gives the runs "a" and "[b]".
            runStart = i + 1;
            i += 2;
            continue;
        } else if (a == '/' && d == ']' && StyleBitFor(b) >= 0) {
            const int32_t bit = StyleBitFor(b);
            apply(i + 4, [&] {
                // The bit is cleared only by the outermost closer. In "[b][b]x[/b]y[/b]" the count
                // is 2 at the first closer, so y stays styled; at the second it is 1 and the bit
                // goes.
                if (nesting[bit] < 2) style &= static_cast<uint8_t>(~(1 << bit));
                --nesting[bit];
            });
        } else if (a == '/' && d == ']' && (b == '*' || b == '=')) {
            // Both size openers share one stack, so either closer ends whichever was opened last.
            apply(i + 4, [&] { sizes.Pop(); });
        } else if (a == '/' && d == ']' && b == 'f') {
            apply(i + 4, [&] { faces.Pop(); });
        } else if (a == '/' && d == ']' && (b | 0x20) == 'c') {
            apply(i + 4, [&] { colours.Pop(); });
        } else if (b == ']' && StyleBitFor(a) >= 0) {
            const int32_t bit = StyleBitFor(a);
            apply(i + 3, [&] {
                style |= static_cast<uint8_t>(1 << bit);
                ++nesting[bit];
            });
        } else if (a == '*' || a == '=') {
            // The sign tells the two forms apart: "[*1.5]" pushes the factor 1.5, while "[=18]"
            // pushes -18, which AssignRunFonts reads as the size 18 itself. strtof stops by itself
            // at the ']'.
            const float value = std::strtof(text + i + 2, nullptr);
            apply(EndOfTag(text, i + 2, length), [&] { sizes.Push(a == '=' ? -value : value); });
        } else if ((a | 0x20) == 'f' && b == ':') {
            const int32_t tagEnd = EndOfTag(text, i + 3, length);
            FaceName face;
            // Leaves out the closing ']' only if there is one, as an unclosed tag runs to the end
            // of the text. "[f:abc]" at 0 gives tagEnd 7 and n = 7 - 3 - 1 = 3. An empty name
            // selects the base font's name again.
            int32_t n = tagEnd - (i + 3) - (text[tagEnd - 1] == ']' ? 1 : 0);
            n = std::clamp(n, 0, 35);
            std::memcpy(face.text, text + i + 3, static_cast<size_t>(n));
            apply(tagEnd, [&] { faces.Push(face); });
        } else if ((a | 0x20) == 'c' && b == ':') {
            int32_t digits = 0;
            while (digits < 8 && i + 3 + digits < length && IsHex(text[i + 3 + digits])) ++digits;
            const int32_t after = i + 3 + digits;
            uint64_t value = 0;
            int32_t at = i + 3;
            // Only exactly six or eight digits closed by ']' count; with any other number the '['
            // stays text.
            if ((digits == 6 || digits == 8) && after < length && text[after] == ']' &&
                ReadHex(text, at, after, value)) {
                uint32_t colour = static_cast<uint32_t>(value);
                // Six digits become opaque: FF8000 gives 0xFFFF8000. Eight digits with a zero top
                // byte are an index for the colour manager instead, so 00000005 asks for colour 5.
                // The alpha must be set first, or six-digit colours would be looked up too.
                if (digits == 6) colour |= 0xFF000000u;
                if (colour < 0x01000000u) colour = UIColorManager::Instance()->GetColor(colour);
                apply(after + 1, [&] { colours.Push(colour); });
            }
        } else if (a == '\'' && i + 6 < length && text[i + 6] == '\'' && i + 7 < length &&
                   (text[i + 7] == ']' || text[i + 7] == ':')) {
            // Four bytes between quotes are packed with the first one highest, so 'ABCD' gives
            // 0x41424344. Reading them unsigned keeps bytes from 0x80 up from spreading their sign
            // into the others.
            const auto* p = reinterpret_cast<const uint8_t*>(text + i + 2);
            const uint32_t code = static_cast<uint32_t>(p[0]) << 24 |
                                  static_cast<uint32_t>(p[1]) << 16 |
                                  static_cast<uint32_t>(p[2]) << 8 | p[3];
            float factor = 1.0f;
            int32_t tagEnd = i + 8;
            if (text[i + 7] == ':') {
                factor = std::strtof(text + i + 8, nullptr);
                tagEnd = EndOfTag(text, i + 8, length);
            }
            apply(tagEnd, [&] {
                // Made inside the effect, after the pending text was pushed, so a pending line
                // start goes to that text and not to the icon.
                text_line record = makeRecord(kRunIcon, tagEnd, 0);
                record.iconCode = code;
                record.iconWidthFactor = factor;
                runs_.push_back(record);
            });
        } else if (((a | 0x20) == 'd' || (a | 0x20) == 't') && b >= '0' && b <= '9' &&
                   (d == ']' || ((a | 0x20) == 'd' && d == ':'))) {
            // A ':' and what follows it in a 'd' tag is skipped up to the ']' without being read.
            const int32_t tagEnd = d == ']' ? i + 4 : EndOfTag(text, i + 4, length);
            const uint8_t kind = (a | 0x20) == 'd' ? kRunTabStop : kRunTab;
            apply(tagEnd, [&] {
                text_line record = makeRecord(kind, tagEnd, 0);
                // For tab records y holds the stop number 0 to 9, not a position; PlaceLines uses
                // it as an array index.
                record.y = b - '0';
                runs_.push_back(record);
            });
        } else if ((a == '0' && (b | 0x20) == 'x') || (a == 'u' && (b == 'i' || b == 'c'))) {
            // Registered handles only: an address from the text is never dereferenced.
            int32_t at = i + 3;
            uint64_t handle = 0;
            if (ReadHex(text, at, length, handle)) {
                const bool isBitmap = a == '0';
                const size_t count = isBitmap ? bitmaps_.size() : elements_.size();
                // Handles count from 1, hence the - 1 below. Zero or a number beyond the
                // registered ones leaves the tag as plain text.
                if (handle >= 1 && handle <= count) {
                    // The closing ']' is optional here: the tag ends after its last hex digit in
                    // any case.
                    if (at < length && text[at] == ']') ++at;
                    apply(at, [&] {
                        text_line record = makeRecord(isBitmap ? kRunBitmap : kRunElement, at, 0);
                        if (isBitmap) {
                            record.bitmap = bitmaps_[handle - 1];
                        } else {
                            record.element = elements_[handle - 1];
                            // PlaceLines centres the element on the text for 0.5 and sets its
                            // bottom at the text's descent for a negative value.
                            record.elementAlignment = b == 'c' ? 0.5f : -1.0f;
                        }
                        runs_.push_back(record);
                    });
                }
            }
        }
        // runStart stays where it was, so the '[' joins the pending text.
        if (end < 0) {
            ++i;  // not a tag: the '[' is text
            continue;
        }
        i = end;
        runStart = end;
    }
    pushText(length, false);
}

// Needs font_ to be set. Takes one reference per run, even when runs share a font.
void PTextLayout::AssignRunFonts() {
    PFontEngine* engine = PFontEngine::Instance();
    for (size_t r = 0; r < runs_.size(); ++r) {
        text_line& run = runs_[r];
        // Colour isn't compared, as it plays no part in choosing a font. A run that fell back to
        // the base font is found here too, so the engine isn't asked again for the same failing
        // combination.
        for (size_t e = 0; e < r; ++e) {
            const text_line& earlier = runs_[e];
            if (earlier.font != nullptr && earlier.sizeFactor == run.sizeFactor &&
                earlier.style == run.style && std::strcmp(earlier.faceName, run.faceName) == 0) {
                run.font = earlier.font->Retain();
                break;
            }
        }
        if (run.font != nullptr) continue;
        if (run.sizeFactor == 1.0f && run.faceName[0] == 0 && run.style == 0) {
            run.font = font_->Retain();
            continue;
        }
        float size = font_->Size();
        // With a base size of 20, a factor of 1.5 gives 30, while -18 gives 18 whatever the base
        // is.
        if (run.sizeFactor < 0)
            size = -run.sizeFactor;
        else if (run.sizeFactor != 1.0f)
            size = font_->Size() * run.sizeFactor;
        const char* name = run.faceName[0] != 0 ? run.faceName : font_->Name().String();
        run.font = engine->GetFont(name, RunStyleToFontStyle(run.style), size, 0);
        // A font the engine can't supply is replaced by the base font, so the measuring that
        // follows can use run.font without a check.
        if (run.font == nullptr) run.font = font_->Retain();
    }
}

void PTextLayout::MeasureRuns() {
    PFontEngine* engine = PFontEngine::Instance();
    for (auto& run : runs_) {
        // Fetched for every kind, since tabs and empty runs also count towards the line's height.
        // The descent is negative below the baseline, so the text height is ascent - descent.
        run.font->GetHeight(&run.ascent, &run.descent, &run.leading);
        switch (run.kind) {
            case kRunTabStop:
            case kRunTab:
                run.width = run.height = 0;
                break;
            case kRunIcon:
                run.height = run.ascent - run.descent;
                // With ascent 15, descent -5 and factor 1.5, the icon is 20 high and 30 wide.
                run.width =
                    static_cast<int32_t>(static_cast<float>(run.height) * run.iconWidthFactor);
                break;
            case kRunBitmap:
                run.width = run.bitmap->width;
                run.height = run.bitmap->height;
                break;
            case kRunElement: {
                const PRect frame = run.element->Frame();
                run.width = static_cast<int32_t>(frame.right - frame.left);
                run.height = static_cast<int32_t>(frame.bottom - frame.top);
                break;
            }
            default:
                run.width = run.height = 0;
                // The length is passed because a run is a slice of the text without a terminator
                // of its own. Empty runs keep width 0.
                if (run.length > 0)
                    engine->MeasureString(text_.String() + run.start, run.length, run.font,
                                          &run.width, &run.height);
                break;
        }
    }
}

// Each line takes three passes: choose its runs, find its common metrics, then place them. The
// baseline depends on the tallest run, so nothing can be placed before the line's last run is
// known.
void PTextLayout::PlaceLines() {
    const int32_t wrap = wrapWidth_;
    // Stops last across lines, so a tab can line up with a stop set on an earlier line. A stop
    // never set is 0 and moves nothing.
    int32_t stops[10] = {};
    int32_t lineTop = 0;
    int32_t widest = 0;
    int32_t lastLeading = 0;
    size_t first = 0;
    // Advances x over one run as placement does; false when it is a tab-like record.
    auto advance = [&](const text_line& run, int32_t& x) {
        if (run.kind == kRunTabStop) {
            stops[run.y] = x;
        } else if (run.kind == kRunTab) {
            // A tab only moves forward; x already past the stop stays.
            if (x < stops[run.y]) x = stops[run.y];
        } else {
            x += run.width;
            // The gap comes from the run's own ascent and not from a measured space: ascent 15
            // gives floor(5.25) = 5.
            if (run.spaceFollows) x += static_cast<int32_t>(std::floor(0.35 * run.ascent));
        }
    };
    while (first < runs_.size()) {
        // Which runs share the line.
        int32_t x = 0;
        size_t last = first;
        for (size_t r = first; r < runs_.size(); ++r) {
            const text_line& run = runs_[r];
            // The first run always joins, even if wider than the wrap width, so each line takes at
            // least one run and the outer loop ends. At wrap 100 and x 70 a run of width 30 still
            // fits and one of 31 wraps. Runs are never split, but a line can break between any
            // two, also where a tag divides a word.
            const bool joins =
                r == first || (!run.startsLine && (wrap <= 0 || x == 0 || x + run.width <= wrap));
            if (!joins) break;
            advance(run, x);
            last = r + 1;
        }
        // The line's metrics.
        int32_t A = 0, D = 0, L = 0;
        for (size_t r = first; r < last; ++r) {
            const text_line& run = runs_[r];
            int32_t asc = run.ascent, desc = -run.descent, lead = run.leading;
            // A bitmap stands on the baseline with nothing below it.
            if (run.kind == kRunBitmap) {
                asc = run.height;
                desc = lead = 0;
            } else if (run.kind == kRunElement && run.elementAlignment < 0) {
                // The element's bottom meets the text's descent: height 30 and descent -5 give 25
                // above the baseline and 5 below.
                asc = run.height + run.descent;
                desc = -run.descent;
                lead = 0;
            } else if (run.kind == kRunElement) {
                // The surplus over the text height is shared above and below. Height 30 against
                // ascent 15 and descent -5 gives e = 5, so 20 above and 10 below.
                const int32_t e = static_cast<int32_t>(
                    std::floor((run.height - (run.ascent - run.descent)) / 2.0));
                asc = run.ascent + e;
                desc = -run.descent + e;
                lead = 0;
            }
            A = std::max(A, asc);
            D = std::max(D, desc);
            L = std::max(L, lead);
        }
        // Placement.
        x = 0;
        for (size_t r = first; r < last; ++r) {
            text_line& run = runs_[r];
            // Tab records must keep the stop number in y, because advance reads it right after
            // this.
            if (run.kind != kRunTabStop && run.kind != kRunTab) {
                run.x = x;
                run.y = lineTop;
                run.baseline = A;
            }
            advance(run, x);
            // x includes the gap after a run, so a space at a line's end counts in the width.
            widest = std::max(widest, x);
        }
        lineTop += A + D + L;
        lastLeading = L;
        first = last;
    }
    laidOutWidth_ = widest;
    // Leading separates lines, so the last line's is taken off: two lines of 15 + 5 + 3 give 46 -
    // 3 = 43.
    laidOutHeight_ = lineTop - lastLeading;
}

// Rebuilds the runs only while richValid_ is false. The order of the stages is fixed: fonts are
// chosen from the scanned styling, measuring needs the fonts, and placing needs the sizes.
void PTextLayout::LayoutRich() {
    CheckFontSize();
    if (richValid_) return;
    ClearRuns();
    if (font_ == nullptr || !PFontEngine::HasInstance()) {
        laidOutWidth_ = laidOutHeight_ = 0;
        // The empty result is marked valid too, so later calls return early until the flag is
        // cleared.
        richValid_ = true;
        return;
    }
    ScanRich();
    AssignRunFonts();
    MeasureRuns();
    PlaceLines();
    richValid_ = true;
}
