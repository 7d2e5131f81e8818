// Files dropped on the partial editor reach the module panel, the editor's great-grandparent,
// and nothing else; without one the drop is dropped.
#include <gtest/gtest.h>

#include <vector>

#include "base/messaging/PMessage.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "tests/support/ui/WidgetTestKit.h"

namespace {

class PartialEditorDrops : public WidgetTest {
protected:
    void TearDown() override {
        WidgetTest::TearDown();  // the editor goes before its module
        source_->Release();
    }
    SourcePartials* source_ = new SourcePartials();
};

TEST_F(PartialEditorDrops, ADropGoesToTheGreatGrandparent) {
    for (int depth : {1, 2, 3}) {
        SCOPED_TRACE(depth);
        Window(420, 160);
        // root, then depth - 1 groups, then the editor: the root is its great-grandparent
        // at depth 3.
        std::vector<UIElement*> chain = {Root()};
        for (int i = 1; i < depth; ++i) {
            UIElement* group = UIElement::UIElementGroup(0, nullptr, 0, 0);
            chain.back()->AddChild(group);
            chain.push_back(group);
        }
        auto* editor = new UIPartialEditor();
        editor->SetModule(ModuleHandle(source_, nullptr), true);
        chain.back()->AddChild(editor);
        std::vector<UIElement*> received;
        for (UIElement* e : chain)
            e->SetMessageDroppedHook([&received](UIElement* to, PMessage* message) {
                EXPECT_EQ(message->what, 0x5F445250u);
                received.push_back(to);
            });
        PMessage drop(0x5F445250);  // '_DRP'
        editor->MessageDropped(PPoint(10, 10), &drop);
        EXPECT_EQ(received,
                  depth == 3 ? std::vector<UIElement*>{Root()} : std::vector<UIElement*>{});
    }
}

}  // namespace
