#pragma once
// PTextLayout: a UTF-8 text with a font, a colour and a cached layout. Plain text is split
// at line breaks; text with bracket markup ("[b]" bold, "[*1.4]" larger, "[c:FF0000]"
// red, "['info']" an icon, "[d1]"/"[t1]" tab columns ...) is cut into runs, each with its
// own font, colour and kind, optionally wrapped at a width, and placed on lines with a
// common baseline. Bitmaps and elements are named in markup only by handles registered
// with this layout ("[0x1]", "[ui1]", "[uc1]"), never by address, so text from outside
// cannot make the layout reach arbitrary memory; such text is passed through EscapeMarkup
// before it joins markup. Owned by one element and used under its window's lock.

#include <cstdint>
#include <vector>

#include "base/geometry/PPoint.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

class PBufferWindow;
class PFont;

// What the layout needs of an element it places inline.
class PInlineElement {
public:
    virtual ~PInlineElement() = default;
    virtual PRect Frame() const = 0;
    virtual void MoveTo(PPoint topLeft) = 0;
};

// Supplies inline icons: a bitmap of the code drawn in the colour at the height (null
// when the code is unknown). The icon factory installs itself here.
using PIconSource = const PBufferWindow* (*)(uint32_t code, uint32_t colour, int32_t height,
                                             int32_t width);
void SetTextLayoutIconSource(PIconSource source);

enum PTextRunKind : uint8_t {
    kRunText = 0,
    kRunTabStop = 1,
    kRunTab = 2,
    kRunIcon = 3,
    kRunBitmap = 4,
    kRunElement = 5,
};

// Run style bits (not the engine's; see RunStyleToFontStyle).
enum PTextRunStyle : uint8_t {
    kRunBold = 0x01,
    kRunItalic = 0x02,
    kRunUnderline = 0x04,
    kRunMedium = 0x08,
    kRunLight = 0x10,
    kRunNarrow = 0x20,
    kRunBlack = 0x40,
    kRunThin = 0x80,
};
int32_t RunStyleToFontStyle(uint8_t runStyle);

struct text_line {
    int32_t x = 0;
    int32_t y = 0;  // tab records: the stop number
    int32_t width = 0;
    int32_t height = 0;
    int32_t start = 0;
    int32_t length = 0;
    uint32_t colour = 0;      // 0: the layout's colour
    float sizeFactor = 1.0f;  // negative: an absolute size
    uint8_t style = 0;
    uint8_t kind = kRunText;
    bool startsLine = false;
    bool spaceFollows = false;
    uint32_t iconCode = 0;
    float iconWidthFactor = 1.0f;
    PBufferWindow* bitmap = nullptr;
    PInlineElement* element = nullptr;
    float elementAlignment = -1.0f;  // negative: bottom-aligned; else centred
    char faceName[36] = {};
    PFont* font = nullptr;
    int32_t ascent = 0;
    int32_t descent = 0;  // negative
    int32_t leading = 0;
    int32_t baseline = 0;
};

class PTextLayout {
public:
    PTextLayout(const char* text, PFont* font, uint32_t colour);
    PTextLayout(const PString& text, PFont* font, uint32_t colour);
    PTextLayout(const PTextLayout& other);
    PTextLayout& operator=(const PTextLayout&) = delete;
    ~PTextLayout();

    const char* Text() const { return text_.String(); }
    PString& String() { return text_; }
    void SetText(const char* text);
    void SetTextString(const PString& text);
    void SetFont(PFont* font);
    PFont* Font() const { return font_; }
    int32_t Rotation() const;
    void SetColor(uint32_t colour) { colour_ = colour; }
    uint32_t Color() const { return colour_; }
    void SetWrapWidth(int16_t width);
    int16_t WrapWidth() const { return wrapWidth_; }
    void MarkLayoutDirty();
    bool HasMarkup() const { return hasMarkup_; }

    // Handles for markup: "[0x<handle>]" draws the bitmap, "[ui<handle>]" / "[uc<handle>]"
    // places the element bottom-aligned / centred. Handles are small hexadecimal numbers
    // from 1; neither is owned and both must outlive the layout's use.
    uint32_t RegisterBitmap(PBufferWindow* bitmap);
    uint32_t RegisterElement(PInlineElement* element);

    void Layout();
    void LayoutRich();
    void GetTextSize(int32_t* width, int32_t* height);
    void GetTextSizeRefs(int32_t& width, int32_t& height) { GetTextSize(&width, &height); }
    int32_t Width();
    int32_t Height();
    void GetBounds(int32_t* width, int32_t* height);
    void Draw(PBufferWindow* target, PPoint topLeft, int32_t unused = 0);
    void Ellipsize(int32_t maxWidth, bool cutAtStart);
    const text_line* RunAtOffset(int32_t offset) const;

    const std::vector<text_line>& Runs() const { return runs_; }

private:
    void Init(const PString& text, PFont* font, uint32_t colour);
    void DetectMarkup();
    void CheckFontSize();
    void ClearRuns();
    void ScanRich();
    void AssignRunFonts();
    void MeasureRuns();
    void PlaceLines();
    int32_t MeasureBytes(int32_t start, int32_t length, int32_t* height = nullptr) const;

    PString text_;
    uint32_t colour_ = 0xFF000000;
    int16_t wrapWidth_ = 0;
    PFont* font_ = nullptr;
    float fontSizeSeen_ = 0;
    bool hasMarkup_ = false;
    bool richValid_ = false;
    bool plainValid_ = false;
    std::vector<text_line> runs_;
    int32_t cachedWidth_ = -1;
    int32_t cachedHeight_ = -1;
    int32_t laidOutWidth_ = 0;
    int32_t laidOutHeight_ = 0;
    std::vector<PBufferWindow*> bitmaps_;
    std::vector<PInlineElement*> elements_;
};

// Outside text (preset and file names, downloaded names) made safe to put into markup:
// every '[' is doubled, which the layout draws as one '['.
PString EscapeMarkup(const PString& text);
