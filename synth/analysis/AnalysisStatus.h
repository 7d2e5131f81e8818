#pragma once
// Status codes of the sample analysis, the instrument files and the partial-list files.
// 0 is success; every failure is negative.

#include <cstdint>

enum AnalysisStatus : int32_t {
    kAnalysisOk = 0,
    kAnalysisFailed = -1,        // unreadable file, wrong tag or version
    kAnalysisNoChannel = -2,     // the channel does not exist
    kAnalysisBadStep = -3,       // a step, hop or window shorter than one sample
    kAnalysisBadStrategy = -4,   // a sampling strategy that is not listed
    kAnalysisBadFrequency = -5,  // a lowest frequency that gives no usable window
    kAnalysisSilent = -6,        // nothing but silence to normalise
    kAnalysisWriteFailed = -7,   // a file could not be written completely
    kAnalysisDamaged = -8        // a record whose counts do not fit its size
};
