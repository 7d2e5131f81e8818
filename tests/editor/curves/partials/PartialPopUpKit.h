#pragma once
// What the tests of the partial editor's context menu and value dialog share: a partial
// source with a set of partials, its editor in a headless window with the dark theme and
// linear amplitudes, and finding the menu's entries and the dialog's controls by text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/editor/curves/LinearSpectrumTest.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"

struct TestPartial {
    float frequency, amplitude;
    bool selected = false;
};

class PartialPopUpTest : public LinearSpectrumTest {
protected:
    void SetUp() override {
        LinearSpectrumTest::SetUp();
        source_ = new SourcePartials();
    }
    void TearDown() override {
        LinearSpectrumTest::TearDown();
        source_->Release();
    }
    // A 400 x 120 editor in a window with room for the pop-ups below it.
    UIPartialEditor* Show(const std::vector<TestPartial>& partials) {
        Partials& set = Set();
        set.Clear();
        for (const TestPartial& p : partials)
            set.AddPartial(p.frequency, p.amplitude, 0, 0, false, p.selected ? 1 : 0);
        set.UpdateGain();
        HeadlessWindow& w = Window(800, 600);
        w.ShowWindow();
        editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
        module_ = ModuleHandle(source_, nullptr);
        editor_->SetModule(module_, true);
        return editor_;
    }
    Partials& Set() { return source_->ownPartials; }
    // The element of the top pop-up layer; null when none is open.
    UIElement* TopLayer() {
        return Win().CountLayers() > 0
                   ? Win().GetLayer(Win().TopLayerID(), nullptr, nullptr, nullptr)
                   : nullptr;
    }

    // Every element of the type below the element, in tree order.
    template <typename T>
    static void Find(UIElement* e, std::vector<T*>& out) {
        if (e == nullptr) return;
        if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        for (UIElement* child : e->Children()) Find(child, out);
    }
    template <typename T>
    static std::vector<T*> All(UIElement* e) {
        std::vector<T*> out;
        Find(e, out);
        return out;
    }
    // The entry of that text; with after, the first such entry behind the entry that
    // starts its row ("1/3" of the duplicate row, say). Null when there is none.
    static UIURLString* Entry(UIElement* menu, const char* text, const char* after = nullptr) {
        const std::vector<UIURLString*> links = All<UIURLString>(menu);
        size_t from = 0;
        if (after != nullptr)
            while (from < links.size() && std::string(links[from]->Text()) != after) ++from;
        for (size_t k = from; k < links.size(); ++k)
            if (std::string(links[k]->Text()) == text) return links[k];
        return nullptr;
    }
    static std::vector<std::string> Texts(UIElement* menu) {
        std::vector<std::string> out;
        for (UIURLString* link : All<UIURLString>(menu)) out.push_back(link->Text());
        return out;
    }
    static void Choose(UIURLString* entry) {
        ASSERT_NE(entry, nullptr);
        entry->MouseDown(entry->Frame().LeftTop(), 1, 1, 0);
    }

    std::vector<float> Frequencies() {
        std::vector<float> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i) out.push_back(GetFrequency(Set(), i));
        return out;
    }
    std::vector<float> Amplitudes() {
        std::vector<float> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i) out.push_back(GetAmplitude(Set(), i));
        return out;
    }
    std::vector<float> SelectedFrequencies() {
        std::vector<float> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i)
            if (Set().records[i].selected) out.push_back(GetFrequency(Set(), i));
        return out;
    }

    SourcePartials* source_ = nullptr;
    // The panel's handle of the source, which the editor shares.
    ModuleHandle module_;
    UIPartialEditor* editor_ = nullptr;
};
