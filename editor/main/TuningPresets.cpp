#include "editor/main/TuningPresets.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/chunks/PropertyList.h"
#include "base/files/PFile.h"
#include "base/messaging/PApplication.h"
#include "base/strings/FilePathText.h"
#include "engine/tuning/Tuning.h"
#include "platform/FileSystem.h"

// Cents from equal temperament of each pitch class above the base note, from the
// temperaments' own ratios and fifths.
const char* const kBuiltInTuningPresets =
    "# Tuning presets: name, count (12) and the cent offset of each pitch class from the\n"
    "# equal-tempered note, counted from the base note.\n"
    "name=\"Equal Temperament\"; count=12; notes=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0;\n"
    "name=\"Just Intonation\"; count=12; notes=0.000, 11.731, 3.910, 15.641, -13.686, -1.955, "
    "-9.776, 1.955, 13.686, -15.641, 17.596, -11.731;\n"
    "name=\"Pythagorean\"; count=12; notes=0.000, -9.775, 3.910, -5.865, 7.820, -1.955, "
    "11.730, 1.955, -7.820, 5.865, -3.910, 9.775;\n"
    "name=\"Quarter-Comma Meantone\"; count=12; notes=0.000, -23.951, -6.843, 10.265, "
    "-13.686, 3.422, -20.529, -3.422, -27.373, -10.265, 6.843, -17.108;\n"
    "name=\"Werckmeister III\"; count=12; notes=0.000, -9.775, -7.820, -5.865, -9.775, "
    "-1.955, -11.730, -3.910, -7.820, -11.730, -3.910, -7.820;\n"
    "name=\"Kirnberger III\"; count=12; notes=0.000, -9.775, -6.843, -5.865, -13.686, "
    "-1.955, -9.776, -3.422, -7.820, -10.265, -3.910, -11.731;\n"
    "name=\"Vallotti\"; count=12; notes=0.000, -5.865, -3.910, -1.955, -7.820, 1.955, "
    "-7.820, -1.955, -3.910, -5.865, -1.955, -9.775;\n";

PString TuningPresetsPath() {
    return DataFolderPath() + "/" + kTuningFolderName + "/" + kTuningPresetsFileName;
}

int32_t ProvideTuningPresetsFile(const std::string& path) {
    if (platform::PathExists(path)) return 0;
    // The data folder itself may be new too.
    const std::string folder = filepath::FolderPrefixOf(path);
    if (!folder.empty() && CreateDirectoryPath(folder.c_str()) != 0) return -1;
    PBuffer text;
    text.WriteBytes(kBuiltInTuningPresets,
                    static_cast<int32_t>(std::strlen(kBuiltInTuningPresets)));
    return text.SaveToFile(path.c_str());
}

namespace {

// The reader's cursor steps through the records; a second reader, pointed at each record
// afresh, reads its fields (integers are cached per reader).
void ReadRecords(PropertyList& records, TObjectList<TuningDef*>& presets) {
    PropertyList fields;
    do {
        fields.SetTo(records, false);
        PString name;
        int32_t count = 0;
        if (fields.GetPString("name", name) != 0 || fields.GetInt32("count", &count) != 0) continue;
        if (count != Tuning::kPitchClasses || name.IsEmpty()) continue;
        auto preset = std::make_unique<TuningDef>();
        preset->name = name;
        preset->perNoteTable = 0;
        bool finite = true;
        for (int32_t i = 0; i < Tuning::kPitchClasses; ++i) {
            float cents = 0;
            if (fields.GetFloat("notes", &cents, i) != 0) break;
            finite = finite && std::isfinite(cents);
            preset->table.AddItem(cents);
        }
        // The missing pitch classes are equal-tempered; a shorter table would make them
        // all share its last offset.
        while (preset->table.Count() < Tuning::kPitchClasses) preset->table.AddItem(0.0f);
        // "nan" or "inf" would give notes of no pitch.
        if (finite) presets.AddItem(preset.release());
    } while (records.NextRecord() == 0);
}

}  // namespace

int32_t ReadTuningPresets(const char* path, TObjectList<TuningDef*>& presets, PString* problem) {
    // The file is only ever written as plain text: a compressed one is refused unpacked.
    PropertyList records(path, PropertyList::Form::kPlainText);
    if (records.Status() != 0) {
        if (problem != nullptr) *problem = records.Problem();
        return -1;
    }
    ReadRecords(records, presets);
    return 0;
}

void ReadTuningPresetsText(const char* text, TObjectList<TuningDef*>& presets) {
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    PropertyList records(copy.data(), copy.data() + copy.size() - 1);
    ReadRecords(records, presets);
}
