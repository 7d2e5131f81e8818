#pragma once
// ProcessorLayout: what the processor base builds a processor type from. Its chunk's tag
// and versions, its parameter table (ParameterDescription) and its settings stored ahead of
// the parameters (SettingDescription), and the help text. Each processor class keeps one
// constant layout (kLayout); the type table names it, so that the base finds the type id,
// class and flags of the processor it builds.
//
// The base writes the table's chunk: tag, version, one word per setting, then the 'MPar'
// chunks of the parameters in stored order. Classes whose chunk holds more than that write
// and read it themselves with the base's pieces.

#include <cstdint>

#include "engine/model/ParameterDescription.h"
#include "engine/model/SettingDescription.h"

struct ProcessorLayout {
    uint32_t tag = 0;  // 0: the class has no chunk of its own
    int32_t version = 1;
    // The versions a chunk may have to be read: version up to newestVersion (0: version).
    int32_t newestVersion = 0;
    ParameterTable parameters = {};
    SettingTable settings = {};
    const char* description = "";  // the help text of the module
    // The class makes its parameters from the table itself, when it needs them (the
    // timeline parameter of an editor source); the base makes none.
    bool makesOwnParameters = false;
};
