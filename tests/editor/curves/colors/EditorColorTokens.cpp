// The editors' colour tokens: registered with their names and defaults, idempotent, and
// never overriding a value that a theme or the user already gave a token.
#include "editor/curves/colors/EditorColorTokens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "ui/core/colors/UIColorManager.h"

namespace {

// Reads the whole list back through GetTokenAt, keyed by token. A token listed twice would
// collapse into one entry here, so duplicates show only in CountTokens.
std::map<uint32_t, std::string> Names(const UIColorManager& m) {
    std::map<uint32_t, std::string> names;
    for (int i = 0; i < m.CountTokens(); ++i) {
        char name[64] = {};
        uint32_t token = 0;
        m.GetTokenAt(i, name, &token);
        names[token] = name;
    }
    return names;
}

TEST(EditorColorTokens, RegisteredWithNamesAndDefaults) {
    UIColorManager m(nullptr, "Dark");
    // Empties the editors' range first, so the names and defaults checked below come from the
    // registration call and not from tokens the manager already held.
    m.RemoveTokenRange(0x100000, 0x2F0000);
    m.SetColor(0x130000, 0xFF123456);  // gone: setting it does nothing
    RegisterEditorColorTokens(&m);
    const std::map<uint32_t, std::string> names = Names(m);
    EXPECT_EQ(EditorColorTokens().size(), 30u);
    for (const UIDefaultToken& t : EditorColorTokens()) {
        SCOPED_TRACE(t.name);
        EXPECT_GE(t.token, 0x100000u);
        EXPECT_LE(t.token, 0x2F0000u);
        // Fatal, because names.at() on the next line throws for a token that is missing.
        ASSERT_EQ(names.count(t.token), 1u);
        EXPECT_EQ(names.at(t.token), t.name);
    }
    EXPECT_EQ(m.GetColor(kRulerUnselectedToken), 0xFF202020u);
    EXPECT_EQ(m.GetColor(kRulerSelectedToken), 0xFF3C6FCCu);
    EXPECT_EQ(m.GetColor(0x1A0000), 0xFF00FFFFu) << "Noise Unselected follows Partial Unselected";
    EXPECT_EQ(m.GetColor(0x230000), 0xFFFF4C28u) << "a reference to a later token";
    EXPECT_NE(m.GetColor(0x120000), m.GetColor(0x100000)) << "the waveform is a lighter shade";
}

TEST(EditorColorTokens, ARegisteredTokenKeepsItsValue) {
    UIColorManager m(nullptr, "Dark");
    RegisterEditorColorTokens(&m);
    // Counted after the first registration, so any growth comes from the second. The colour set
    // next differs from the default 0xFF3C6FCC, so writing the defaults again would be noticed.
    const int count = m.CountTokens();
    m.SetColor(kRulerSelectedToken, 0xFF112233);
    RegisterEditorColorTokens(&m);
    EXPECT_EQ(m.CountTokens(), count) << "no second entry";
    EXPECT_EQ(m.GetColor(kRulerSelectedToken), 0xFF112233u);
    RegisterEditorColorTokens(nullptr);  // no current manager: nothing happens
}

}  // namespace
