#include "engine/tuning/Tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/chunks/PBuffer.h"
#include "engine/tuning/TuningDef.h"
#include "platform/TuningFiles.h"

namespace {

PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

TuningDef PerNoteDef(const char* name, float firstHz) {
    TuningDef def;
    def.name = name;
    def.perNoteTable = 1;
    for (int32_t n = 0; n < 128; ++n) def.table.AddItem(firstHz + n);
    return def;
}

// A version-2 chunk written by hand up to its table.
PBuffer ChunkHead(float a4, int8_t flag, int32_t count) {
    PBuffer b;
    b.WriteInt32(static_cast<int32_t>(Tuning::kTag)).WriteInt32(2).WriteInt32(0).WriteFloat(a4);
    b.WritePString(PString("Hand"));
    b.WriteInt8(flag).WriteInt32(count);
    return b;
}

}  // namespace

TEST(Tuning, EqualTemperamentAndCentsPerOctave) {
    Tuning tuning;
    EXPECT_EQ(tuning.name, "Equal Temperament");
    EXPECT_EQ(tuning.CountEntries(), 12);
    EXPECT_FALSE(tuning.IsPerNoteTable());
    EXPECT_FLOAT_EQ(tuning.GetNoteFrequency(69, 1200.0f), 440.0f);
    EXPECT_FLOAT_EQ(tuning.GetNoteFrequency(81, 1200.0f), 880.0f);
    EXPECT_NEAR(tuning.GetNoteFrequency(60, 1200.0f), 261.6256f, 1e-3);
    EXPECT_NEAR(tuning.GetNoteFrequency(0, 1200.0f), 8.175799f, 1e-5);
    // Half-size octaves from A4; no stretch at all gives A4.
    EXPECT_NEAR(tuning.GetNoteFrequency(81, 600.0f), 622.254f, 1e-3);
    EXPECT_FLOAT_EQ(tuning.GetNoteFrequency(30, 0.0f), 440.0f);
    EXPECT_FLOAT_EQ(tuning.GetNoteFrequency(30, -5.0f), 440.0f);
    tuning.SetA4(432.0f);
    EXPECT_FLOAT_EQ(tuning.GetNoteFrequency(69, 1200.0f), 432.0f);
    // Far outside the MIDI range the result stays finite.
    EXPECT_TRUE(std::isfinite(tuning.GetNoteFrequency(2000000000, 1200.0f)));
    EXPECT_TRUE(std::isfinite(tuning.GetNoteFrequency(-2000000000, 1e30f)));
}

TEST(Tuning, PitchClassOffsetsFollowTheBaseNote) {
    Tuning tuning;
    tuning.SetBaseNote(2);
    tuning.SetPitchClassOffset(0, 50.0f);  // every D
    float sharp = 440.0f * std::exp2((62 - 69 + 0.5f) / 12.0f);
    EXPECT_NEAR(tuning.GetNoteFrequency(62, 1200.0f), sharp, 1e-3);
    EXPECT_NEAR(tuning.GetNoteFrequency(74, 1200.0f), sharp * 2.0f, 1e-3);
    EXPECT_NEAR(tuning.GetNoteFrequency(60, 1200.0f), 261.6256f, 1e-3);
    // Class index rules: i mod 12, a negative remainder reads entry 0.
    EXPECT_EQ(tuning.GetPitchClassOffset(12), 50.0f);
    EXPECT_EQ(tuning.GetPitchClassOffset(-1), 50.0f);
    tuning.SetPitchClassOffset(13, -20.0f);
    EXPECT_EQ(tuning.GetPitchClassOffset(1), -20.0f);
    // Note 0 with base 2: (0 - 2 + 12) mod 12 = class 10.
    tuning.SetPitchClassOffset(10, 100.0f);
    EXPECT_NEAR(tuning.GetNoteFrequency(0, 1200.0f), 440.0f * std::exp2((1 - 69) / 12.0f), 1e-4);
    // Per-note values are refused in pitch-class mode.
    tuning.SetNoteValue(5, 1.0f);
    EXPECT_EQ(tuning.EntryAt(5), 0.0f);
    // Base notes far away do not overflow: (69 + 2e9 + 12) mod 12 is class 5 (no
    // offset); 69 - 2e9 + 12 is negative, so class 0.
    tuning.SetBaseNote(-2000000000);
    EXPECT_NEAR(tuning.GetNoteFrequency(69, 1200.0f), 440.0f, 1e-3);
    tuning.SetBaseNote(2000000000);
    EXPECT_NEAR(tuning.GetNoteFrequency(69, 1200.0f), 440.0f * std::exp2(0.5f / 12.0f), 1e-3);
}

TEST(Tuning, PerNoteTablesAndPresets) {
    Tuning tuning;
    tuning.SetA4(430.0f);
    tuning.SetBaseNote(3);
    TuningDef def = PerNoteDef("Imported", 100.0f);
    tuning.SetFromPreset(&def);
    EXPECT_EQ(tuning.name, "Imported");
    EXPECT_TRUE(tuning.IsPerNoteTable());
    EXPECT_EQ(tuning.CountEntries(), 128);
    EXPECT_EQ(tuning.GetA4(), 430.0f);
    EXPECT_EQ(tuning.GetBaseNote(), 3);
    // Entry n for any stretch; notes outside the table take the nearest entry.
    EXPECT_EQ(tuning.GetNoteFrequency(69, 1200.0f), 169.0f);
    EXPECT_EQ(tuning.GetNoteFrequency(69, 600.0f), 169.0f);
    EXPECT_EQ(tuning.GetNoteFrequency(-4, 1200.0f), 100.0f);
    EXPECT_EQ(tuning.GetNoteFrequency(400, 1200.0f), 227.0f);
    EXPECT_EQ(tuning.GetPitchClassOffset(3), 0.0f);
    tuning.SetNoteValue(500, 5.0f);
    EXPECT_EQ(tuning.EntryAt(127), 5.0f);
    tuning.SetPitchClassOffset(0, 7.0f);
    EXPECT_EQ(tuning.EntryAt(0), 100.0f);

    // A larger table keeps the first 128 entries; the storage never moves.
    const float* storage = tuning.offsets.Data();
    TuningDef big = PerNoteDef("Big", 1.0f);
    for (int32_t i = 0; i < 50; ++i) big.table.AddItem(9.0f);
    tuning.SetFromPreset(&big);
    EXPECT_EQ(tuning.CountEntries(), Tuning::kMaxEntries);
    EXPECT_EQ(tuning.offsets.Data(), storage);

    // An empty table reads A4 (per note) or no offset (pitch classes), never an entry.
    TuningDef empty;
    empty.perNoteTable = 1;
    tuning.SetFromPreset(&empty);
    EXPECT_EQ(tuning.GetNoteFrequency(60, 1200.0f), 430.0f);
    empty.perNoteTable = 0;
    tuning.SetFromPreset(&empty);
    EXPECT_NEAR(tuning.GetNoteFrequency(81, 1200.0f), 860.0f, 1e-3);
    EXPECT_EQ(tuning.GetPitchClassOffset(4), 0.0f);
    tuning.SetPitchClassOffset(4, 10.0f);

    tuning.SetFromPreset(nullptr);
    EXPECT_EQ(tuning.name, "Equal Temperament");
    EXPECT_EQ(tuning.GetA4(), 440.0f);
    EXPECT_EQ(tuning.GetBaseNote(), 0);
    EXPECT_EQ(tuning.CountEntries(), 12);
    EXPECT_FALSE(tuning.IsPerNoteTable());
    EXPECT_EQ(tuning.offsets.Data(), storage);
}

TEST(Tuning, FromATuningFile) {
    platform::TuningTable table;
    ASSERT_EQ(platform::ReadSclText("Pythagorean fifth\n1\n3/2\n", table, nullptr), 0);
    TuningDef def;
    def.name = table.description.c_str();
    def.perNoteTable = 1;
    for (double hz : table.frequencies) def.table.AddItem(static_cast<float>(hz));
    Tuning tuning;
    tuning.SetFromPreset(&def);
    EXPECT_NEAR(tuning.GetNoteFrequency(61, 1200.0f), 392.438f, 1e-3);
    EXPECT_EQ(tuning.name, "Pythagorean fifth");
}

TEST(Tuning, ChunkRoundTripAndLayout) {
    Tuning tuning;
    tuning.SetBaseNote(4);
    tuning.SetA4(442.0f);
    tuning.SetPitchClassOffset(1, -13.5f);
    PBuffer out;
    tuning.Flatten(out);
    // Tag bytes reversed, version 2, base note, A4, name, flag, count, 12 floats.
    EXPECT_EQ(std::memcmp(out.data, "inuT", 4), 0);
    EXPECT_EQ(out.position, 8 + 4 + 4 + 18 + 1 + 4 + 48);

    Tuning back;
    PBuffer in = View(out);
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(back.GetBaseNote(), 4);
    EXPECT_EQ(back.GetA4(), 442.0f);
    EXPECT_EQ(back.GetPitchClassOffset(1), -13.5f);
    EXPECT_EQ(back.name, "Equal Temperament");

    // 128 per-note entries return entry n for any stretch.
    TuningDef def = PerNoteDef("Notes", 20.0f);
    tuning.SetFromPreset(&def);
    PBuffer perNote;
    tuning.Flatten(perNote);
    in = View(perNote);
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_TRUE(back.IsPerNoteTable());
    EXPECT_EQ(back.GetNoteFrequency(10, 300.0f), 30.0f);
    EXPECT_EQ(back.name, "Notes");
}

TEST(Tuning, OlderAndShorterChunks) {
    // Version 1: twelve int16 cents, always pitch-class mode.
    PBuffer v1;
    v1.WriteInt32(static_cast<int32_t>(Tuning::kTag)).WriteInt32(1).WriteInt32(9);
    v1.WriteFloat(441.0f).WritePString(PString("Old"));
    for (int16_t i = 0; i < 12; ++i) v1.WriteInt16(static_cast<int16_t>(i * 10 - 50));
    Tuning tuning;
    TuningDef def = PerNoteDef("Notes", 20.0f);
    tuning.SetFromPreset(&def);
    PBuffer in = View(v1);
    ASSERT_EQ(tuning.Unflatten(in), 0);
    EXPECT_FALSE(tuning.IsPerNoteTable());
    EXPECT_EQ(tuning.CountEntries(), 12);
    EXPECT_EQ(tuning.GetPitchClassOffset(0), -50.0f);
    EXPECT_EQ(tuning.GetPitchClassOffset(11), 60.0f);
    EXPECT_EQ(tuning.GetBaseNote(), 9);
    EXPECT_EQ(tuning.name, "Old");

    // Version 2 without its count: an empty table.
    PBuffer noCount;
    noCount.WriteInt32(static_cast<int32_t>(Tuning::kTag)).WriteInt32(2).WriteInt32(0);
    noCount.WriteFloat(440.0f).WritePString(PString("Short")).WriteInt8(0);
    in = View(noCount);
    ASSERT_EQ(tuning.Unflatten(in), 0);
    EXPECT_EQ(tuning.CountEntries(), 0);
    EXPECT_NEAR(tuning.GetNoteFrequency(81, 1200.0f), 880.0f, 1e-3);
    // Nor its flag and count.
    in = View(noCount, noCount.position - 1);
    ASSERT_EQ(tuning.Unflatten(in), 0);
    EXPECT_EQ(tuning.name, "Short");
}

TEST(Tuning, CorruptChunksLeaveTheTuningAsItWas) {
    PBuffer wrongTag;
    wrongTag.WriteInt32(static_cast<int32_t>(FourCC("Tunx"))).WriteInt32(2);
    PBuffer wrongVersion;
    wrongVersion.WriteInt32(static_cast<int32_t>(Tuning::kTag)).WriteInt32(3);
    PBuffer negative = ChunkHead(440.0f, 0, -1);
    PBuffer tooLong = ChunkHead(440.0f, 0, 12);  // no entries follow
    PBuffer tooMany = ChunkHead(440.0f, 1, 129);
    for (int32_t i = 0; i < 129; ++i) tooMany.WriteFloat(1.0f);
    PBuffer badA4 = ChunkHead(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    PBuffer zeroA4 = ChunkHead(0.0f, 0, 0);
    PBuffer infiniteEntry = ChunkHead(440.0f, 0, 1);
    infiniteEntry.WriteFloat(std::numeric_limits<float>::infinity());
    PBuffer negativeHz = ChunkHead(440.0f, 1, 1);
    negativeHz.WriteFloat(-5.0f);
    const PBuffer* cases[] = {&wrongTag, &wrongVersion, &negative,      &tooLong,   &tooMany,
                              &badA4,    &zeroA4,       &infiniteEntry, &negativeHz};

    Tuning tuning;
    tuning.SetBaseNote(5);
    tuning.SetA4(415.0f);
    tuning.SetPitchClassOffset(3, 12.0f);
    PBuffer before;
    tuning.Flatten(before);
    for (const PBuffer* chunk : cases) {
        PBuffer in = View(*chunk);
        EXPECT_EQ(tuning.Unflatten(in), -1);
        PBuffer after;
        tuning.Flatten(after);
        EXPECT_EQ(after, before);
    }
    // Every cut through the tag, version, base note or A4 of a good chunk is refused.
    for (int32_t n = 0; n < 16; ++n) {
        PBuffer in = View(before, n);
        EXPECT_EQ(tuning.Unflatten(in), -1) << n;
    }
    // A cut inside the table is refused as well.
    for (int32_t n = before.position - 47; n < before.position; n += 5) {
        PBuffer in = View(before, n);
        EXPECT_EQ(tuning.Unflatten(in), -1) << n;
    }
}

// Stored values past hearing: a reference that is refused, entries taken in to the edge,
// and frequencies that stay finite and audible whatever is asked.
TEST(Tuning, ReferenceAndEntriesAreBoundedToAudibleValues) {
    const struct {
        float a4;
        int32_t expected;
    } references[] = {{3e38f, -1}, {20001.0f, -1}, {19.0f, -1}, {-440.0f, -1},
                      {20.0f, 0},  {20000.0f, 0},  {415.0f, 0}};
    for (const auto& c : references) {
        Tuning tuning;
        PBuffer chunk = ChunkHead(c.a4, 0, 0);
        PBuffer in = View(chunk);
        EXPECT_EQ(tuning.Unflatten(in), c.expected) << c.a4;
        EXPECT_EQ(tuning.GetA4(), c.expected == 0 ? c.a4 : 440.0f) << c.a4;
        for (int32_t note : {0, 69, 127}) {
            float hz = tuning.GetNoteFrequency(note, 1200.0f);
            EXPECT_TRUE(std::isfinite(hz) && hz >= 0.0f && hz <= Tuning::kMaxHz) << note;
        }
    }

    // Per-note entries above hearing play at its edge; cents beyond ten octaves likewise.
    PBuffer perNote = ChunkHead(440.0f, 1, 2);
    perNote.WriteFloat(3e38f).WriteFloat(100.0f);
    PBuffer cents = ChunkHead(440.0f, 0, 2);
    cents.WriteFloat(3e38f).WriteFloat(-3e38f);
    Tuning tuning;
    PBuffer in = View(perNote);
    ASSERT_EQ(tuning.Unflatten(in), 0);
    EXPECT_EQ(tuning.GetNoteFrequency(0, 1200.0f), Tuning::kMaxHz);
    EXPECT_EQ(tuning.GetNoteFrequency(1, 1200.0f), 100.0f);
    in = View(cents);
    ASSERT_EQ(tuning.Unflatten(in), 0);
    EXPECT_EQ(tuning.GetPitchClassOffset(0), Tuning::kMaxCents);
    EXPECT_EQ(tuning.GetPitchClassOffset(1), -Tuning::kMaxCents);
    for (int32_t note = 0; note < 128; ++note) {
        for (float stretch : {1200.0f, 1e30f}) {
            float hz = tuning.GetNoteFrequency(note, stretch);
            EXPECT_TRUE(std::isfinite(hz) && hz >= 0.0f && hz <= Tuning::kMaxHz) << note;
        }
    }

    // The setters bound as well.
    tuning.SetA4(3e38f);
    EXPECT_EQ(tuning.GetA4(), Tuning::kMaxHz);
    tuning.SetA4(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(tuning.GetA4(), 440.0f);
    tuning.SetPitchClassOffset(2, 1e20f);
    EXPECT_EQ(tuning.GetPitchClassOffset(2), Tuning::kMaxCents);
}
