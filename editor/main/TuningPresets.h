#pragma once
// The tuning presets of the Tuning tab: the list in "TuningPresets.txt" (folder "Tunings"
// of the data folder), one preset of twelve cent offsets per line, and the program's own
// list, which a data folder without the file is given so that a first start has presets.
// A file that exists is only ever read.

#include <cstdint>
#include <string>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "engine/tuning/TuningDef.h"

constexpr const char* kTuningPresetsFileName = "TuningPresets.txt";
constexpr const char* kTuningFolderName = "Tunings";

// The program's own list, Equal Temperament first, in the file's format.
extern const char* const kBuiltInTuningPresets;

// The presets file of the data folder.
PString TuningPresetsPath();

// Writes the program's own list to path when nothing is there yet, making its folder;
// 0 when the file exists afterwards, -1 when it could not be written.
int32_t ProvideTuningPresetsFile(const std::string& path);

// Appends one TuningDef (twelve-offset mode) for each line with a name and a count of 12;
// comment lines, lines without a name or count and other counts are skipped, and a line
// with fewer than twelve numbers keeps those it has. The file is plain or scrambled text:
// UTF-16 with its byte-order mark, or UTF-8 (a mark skipped) whose other bytes are taken
// as Latin-1, wherever they stand; names come out as UTF-8. 0, or -1 when the file cannot
// be read, holds a byte that is no text or is compressed; problem then says why (naming
// the line and the byte that is no text).
int32_t ReadTuningPresets(const char* path, TObjectList<TuningDef*>& presets,
                          PString* problem = nullptr);
// The same over a text in memory.
void ReadTuningPresetsText(const char* text, TObjectList<TuningDef*>& presets);
