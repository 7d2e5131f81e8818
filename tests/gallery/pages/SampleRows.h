#pragma once
// Lays a gallery page out as rows of samples: a heading per row, then the samples side by
// side from the left, each under a short note of the state it shows. Samples are placed at
// their own preferred size, or at a given width (which shows how they shorten or stretch).

#include <algorithm>
#include <vector>

#include "tests/gallery/GalleryPage.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIString.h"

class SampleRows {
public:
    explicit SampleRows(UIElement* root) : root_(root) {}

    // A sample and the note above it; width 0 takes the sample's preferred width, any other
    // width is the sample's whatever its limits say.
    struct Sample {
        const char* note;
        UIElement* element;
        float width = 0;
    };

    void Heading(const char* text) {
        UIElement* heading = GalleryPlace(root_, UIString::UIStringPlain(text, true), kMargin, y_);
        y_ += heading->Frame().Height() + kGap / 2;
    }

    void Row(const std::vector<Sample>& samples) {
        float x = kMargin, tallest = 0, noteHeight = 0;
        for (const Sample& s : samples) {
            UIElement* note =
                GalleryPlace(root_, new UIString(s.note, nullptr, kNoteColour, true), x, y_);
            noteHeight = std::max(noteHeight, note->Frame().Height());
            UIElement* e = GalleryPlace(root_, s.element, x, y_ + note->Frame().Height(), s.width);
            // A widget of fixed size is given the width as a cramped or roomy parent would.
            const PRect f = e->Frame();
            if (s.width > 0 && f.Width() != s.width)
                e->SetFrame(PRect(f.left, f.top, f.left + s.width, f.bottom));
            tallest = std::max(tallest, s.element->Frame().Height());
            x += std::max(s.element->Frame().Width(), note->Frame().Width()) + kGap;
        }
        y_ += noteHeight + tallest + kGap;
    }

private:
    static constexpr float kMargin = 16;
    static constexpr float kGap = 20;
    static constexpr uint32_t kNoteColour = 0xff909090;

    UIElement* root_;
    float y_ = kMargin;
};
