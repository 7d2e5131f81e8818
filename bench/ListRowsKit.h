#pragma once
// The list the list benchmarks share: 100,000 text rows (every hundredth holds "needle") in a
// list that covers a headless window, with the dark theme and the built-in fonts loaded
// once for the run.

#include <cstdio>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

inline constexpr int kRows = 100000;
inline constexpr int kWidth = 400, kHeight = 600;

// Fonts and theme for the whole run.
struct Environment {
    Environment() {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        UIColorManager::AcquireInstance(nullptr, "Dark");
    }
};
inline void Setup() {
    static Environment environment;
}

// Every hundredth row holds "needle".
inline void RowText(char* out, size_t size, int i) {
    std::snprintf(out, size, i % 100 == 0 ? "Row %06d needle" : "Row %06d preset name", i);
}

struct ListWindow {
    HeadlessWindow window{kWidth, kHeight};
    PBufferWindow bitmap{PRect(0, 0, kWidth, kHeight), 4};
    UIElement* root;
    UIList* list;

    explicit ListWindow(uint32_t flags = 0) {
        Setup();
        root = UIElement::UIElementGroup(UI_NOT_GROUP, nullptr, 0, 0);
        window.SetRoot(root);
        root->SetFrame(PRect(0, 0, kWidth, kHeight));
        list = new UIList(flags);
        root->AddChild(list);
        list->SetFrame(PRect(0, 0, kWidth, kHeight));
    }
    // Rows added with the list's layout off; turning it on lays them out once.
    void Fill(int rows, UIListItem* parent = nullptr) {
        list->SetAutoLayout(false);
        char text[64];
        for (int i = 0; i < rows; ++i) {
            RowText(text, sizeof text, i);
            list->AddStringItem(text, -1, parent, nullptr);
        }
        list->SetAutoLayout(true);
    }
    void Redraw(PRect area) {
        window.Invalidate(area, 0, nullptr);
        window.Render(bitmap);
    }
};
