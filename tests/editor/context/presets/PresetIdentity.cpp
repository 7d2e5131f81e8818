// The computer's identifier and the classification tables that presets are filed under.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetClassification.h"

// The override is set here, not as the program starts: the preset tests of this folder
// share the program and set their own override then (CTest runs each file's tests in a
// process of their own, so the identifier is first read here).
TEST(MachineIdentifier, TheOverrideIsMaskedAndCached) {
    setenv(kMachineIdentifierVariable, "0x7BCDEF01", 1);
    EXPECT_EQ(GetMachineIdentifier(), 0x7BCDEF01u & kMachineIdentifierMask);
    setenv(kMachineIdentifierVariable, "5", 1);
    EXPECT_EQ(GetMachineIdentifier(), 0x3BCDEF01u);
}

TEST(MachineIdentifier, TheTextGivesAStableThirtyBitNumber) {
    const uint32_t id = MachineIdentifierFromText("4f1c2a9d0b7e4c3f8a6d5e2b1c0d9e8f");
    EXPECT_EQ(id & ~kMachineIdentifierMask, 0u);
    // The file ends in a line break; the host name has none.
    EXPECT_EQ(MachineIdentifierFromText("4f1c2a9d0b7e4c3f8a6d5e2b1c0d9e8f\n"), id);
    EXPECT_EQ(MachineIdentifierFromText("  4f1c2a9d0b7e4c3f8a6d5e2b1c0d9e8f \r\n"), id);
    std::set<uint32_t> ids;
    for (const char* text : {"alpha", "alphb", "beta", "", "studio-pc", "studio-pd"}) {
        ids.insert(MachineIdentifierFromText(text));
    }
    EXPECT_EQ(ids.size(), 6u);
}

TEST(PresetClassification, SortedCopiesHoldEveryRowInByteOrder) {
    struct Table {
        const char* what;
        std::vector<std::string> names;
        std::vector<uint64_t> bits;
        int32_t count;
    };
    Table tables[2];
    tables[0].what = "instrument types";
    tables[0].count = kInstrumentTypeCount;
    for (const InstrumentType& row : InstrumentTypesSorted()) {
        tables[0].names.push_back(row.name);
        tables[0].bits.push_back(row.bit);
    }
    tables[1].what = "tags";
    tables[1].count = kPresetTagCount;
    for (const PresetTag& row : PresetTagsSorted()) {
        tables[1].names.push_back(row.name);
        tables[1].bits.push_back(row.bit);
    }
    for (const Table& t : tables) {
        ASSERT_EQ(static_cast<int32_t>(t.names.size()), t.count) << t.what;
        uint64_t all = 0;
        for (size_t i = 0; i < t.names.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(std::strcmp(t.names[i - 1].c_str(), t.names[i].c_str()), 0);
            }
            // One bit each, none shared.
            EXPECT_EQ(t.bits[i] & (t.bits[i] - 1), 0u) << t.names[i];
            EXPECT_EQ(all & t.bits[i], 0u) << t.names[i];
            all |= t.bits[i];
        }
        EXPECT_EQ(all, (uint64_t{1} << t.count) - 1) << t.what;
    }
    // Byte order puts upper-case before lower-case letters.
    EXPECT_EQ(tables[0].names[6], "FX");
    EXPECT_EQ(tables[0].names[7], "Flute");
    EXPECT_EQ(tables[1].names.front(), "Ambient");
    EXPECT_EQ(tables[1].names.back(), "Triangle");
}
