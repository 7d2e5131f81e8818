// Changing layers in place: replacing the element, moving, resizing, flags, fading, and
// finding the layer that holds an element.
#include <gtest/gtest.h>

#include "tests/support/ui/ExpectRect.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

// A leaf whose preferred size is its minimum; reports its deletion.
class Block : public UIElement {
public:
    Block(float w, float h, bool* deleted = nullptr)
        : UIElement(PRect(0, 0, w, h), nullptr, UI_WILL_DRAW, w, UI_UNBOUNDED, h, UI_UNBOUNDED, 0,
                    0),
          deleted_(deleted) {}
    // The flag lets a test learn of the deletion without touching the dead element, so it has to
    // outlive the block.
    ~Block() override {
        if (deleted_) *deleted_ = true;
    }
    void Render(PBufferWindow* b) override { b->FillRect(Frame(), 0, 0xff808080); }

private:
    bool* deleted_;
};

class LayerChanges : public ::testing::Test {
protected:
    void SetUp() override {
        window.SetRoot(UIElement::UIElementGroup(UI_NOT_GROUP, nullptr, 0, 0));
        // Layout and redraw requests left over from setting the root are used up here; otherwise
        // they would mix with the rectangles a test looks at.
        window.PerformPendingLayouts();
        window.ClearDirtyRects();
    }
    layer_id Add(UIElement* e, PPoint where, uint32_t flags = 0) {
        return window.AddLayer(e, where, 1, flags, 0, false, 0, 0);
    }
    // Reading also empties the list, so tests call this as a plain reset too. It returns the first
    // rectangle, or a default one when nothing is dirty.
    PRect Dirty() {
        auto rects = window.DirtyRects();
        window.ClearDirtyRects();
        return rects.empty() ? PRect() : rects[0];
    }
    HeadlessWindow window{600, 400};
};

TEST_F(LayerChanges, ReplacingTheElementKeepsItsPlace) {
    bool oldDeleted = false;
    layer_id id = Add(new Block(100, 40, &oldDeleted), PPoint(50, 60));
    Dirty();
    auto* replacement = new Block(60, 80);
    window.ReplaceLayerElement(id, replacement);
    EXPECT_TRUE(oldDeleted);
    EXPECT_EQ(window.FindLayer(id)->element, replacement);
    EXPECT_TRUE(replacement->IsAttached());
    ExpectRect(replacement->Frame(), 50, 60, 110, 140);
    ExpectRect(Dirty(), 50, 60, 150, 140);  // the larger width and the larger height

    auto* stray = new Block(5, 5);
    // An id that was not handed out: the replacement is neither attached nor taken over, so the
    // test has to delete it.
    window.ReplaceLayerElement(id + 100, stray);
    EXPECT_FALSE(stray->IsAttached()) << "unknown id: the caller keeps it";
    delete stray;
}

TEST_F(LayerChanges, MovingAndResizingRedrawBothPlaces) {
    auto* block = new Block(100, 40);
    layer_id id = Add(block, PPoint(50, 60));
    Dirty();
    window.MoveLayerTo(id, PPoint(50, 60));
    EXPECT_FALSE(window.DirtyRects().size()) << "same place: nothing";
    window.MoveLayerTo(id, PPoint(200, 100));
    ExpectRect(block->Frame(), 200, 100, 300, 140);
    // The old place (50, 60, 150, 100) and the new one (200, 100, 300, 140) join to (50, 60, 300,
    // 140), and a margin of 10 on each side gives this rectangle. Resizing, below, adds no such
    // margin.
    ExpectRect(Dirty(), 40, 50, 310, 150);

    window.ResizeLayer(id, 150, -1);
    ExpectRect(block->Frame(), 200, 100, 350, 140);
    ExpectRect(Dirty(), 200, 100, 350, 140);
    window.ResizeLayer(id, -1, 70);
    EXPECT_EQ(block->Frame().Width(), 150) << "a negative size keeps that dimension";
    EXPECT_EQ(block->Frame().Height(), 70);

    layer_info unlisted;
    // The record points at an element that really is in a layer, so if the block stays put it is
    // because the record itself is not listed.
    unlisted.element = block;
    window.MoveLayerRecord(&unlisted, PPoint(0, 0));
    window.ResizeLayerRecord(&unlisted, 10, 10);
    window.MoveLayerTo(id + 100, PPoint(0, 0));
    EXPECT_EQ(block->Frame().left, 200) << "records that are not listed are left alone";
    EXPECT_EQ(block->Frame().Width(), 150);
}

TEST_F(LayerChanges, FlagsFadingAndLookups) {
    auto* outer = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    auto* inner = new Block(20, 20);
    outer->AddChild(inner);
    layer_id bottom = Add(outer, PPoint(0, 0), LAYER_MODAL);
    auto* top = new Block(10, 10);
    layer_id upper = Add(top, PPoint(100, 100));

    EXPECT_EQ(window.GetLayerFlags(bottom), static_cast<uint32_t>(LAYER_MODAL));
    window.SetLayerFlags(bottom, LAYER_MODAL | LAYER_MOVABLE);
    EXPECT_EQ(window.GetLayerFlags(bottom), static_cast<uint32_t>(LAYER_MODAL | LAYER_MOVABLE));
    EXPECT_EQ(window.GetLayerFlags(bottom + 100), 0u);

    PBufferWindow* buffer = nullptr;
    bool modal = false;
    PPoint at;
    EXPECT_EQ(window.GetLayer(bottom, &at, nullptr, &buffer, &modal), outer);
    // The caller gets the address of the layer record's own buffer, not a copy of it.
    EXPECT_EQ(buffer, &window.FindLayer(bottom)->buffer);
    EXPECT_TRUE(modal);
    layer_info unlisted;
    EXPECT_EQ(window.GetLayerInfo(&unlisted, &at, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(window.IsLayerListed(window.FindLayer(upper)));
    EXPECT_FALSE(window.IsLayerListed(&unlisted));

    // This lookup searches down each layer's tree, while LayerIdOf compares just the element a
    // layer was given.
    EXPECT_EQ(window.LayerIdContaining(inner), bottom);
    EXPECT_EQ(window.LayerIdOf(inner), 0) << "only the layer's own element";
    EXPECT_EQ(window.LayerIdOf(outer), bottom);
    EXPECT_TRUE(window.IsInAnyLayer(top));
    EXPECT_FALSE(window.IsInAnyLayer(window.RootElement()));

    struct Case {
        float opacity, change;
        bool fading;
    };
    // A layer counts as fading when its opacity is falling or already below 0.2. So 0.19 without
    // any change is fading, 0.2 is not, and 0.5 on its way up is not either.
    const Case cases[] = {
        {1, 0, false}, {0.19f, 0, true}, {0.2f, 0, false}, {1, -0.5f, true}, {0.5f, 0.5f, false}};
    for (const Case& c : cases) {
        // The values are written straight into the record, so no animation has to run and each
        // case is judged on exactly these numbers.
        window.FindLayer(upper)->opacity = c.opacity;
        window.FindLayer(upper)->opacityChange = c.change;
        EXPECT_EQ(window.IsLayerFading(upper), c.fading) << c.opacity << " " << c.change;
    }
    EXPECT_FALSE(window.IsLayerFading(upper + 100));
    EXPECT_FALSE(window.IsLayerAnimating(nullptr));
}

}  // namespace
