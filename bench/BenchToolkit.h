#pragma once
// The toolkit as the GUI benches need it: the built-in fonts with "system" on Roboto and
// the dark theme's colours, for the bench's life.

#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PFontEngine.h"

struct BenchToolkit {
    BenchToolkit() {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        UIColorManager::AcquireInstance(nullptr, "Dark");
    }
    ~BenchToolkit() {
        UIColorManager::ReleaseInstance(nullptr);
        PFontEngine::ReleaseInstance();
    }
    BenchToolkit(const BenchToolkit&) = delete;
    BenchToolkit& operator=(const BenchToolkit&) = delete;
};
