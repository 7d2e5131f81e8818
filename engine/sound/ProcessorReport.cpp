/*
 * Composes the processor report as text, with one form for ARM64 builds and another that reads
 * vendor, family, model and feature flags. GetProcessorInfoText builds on GetProcessorReport and
 * adds the thread count only where the report lacks it.
 */
#include "engine/sound/ProcessorReport.h"

#include <thread>

#include "base/system/CPUFeatures.h"

PString ArchitectureProcessorReport(const char* architecture, uint32_t hardwareThreads) {
    return PString::Format("Processor Info: Architecture: %s\r\nHardware concurrency: %u\r\n",
                           architecture, hardwareThreads);
}

PString GetProcessorReport() {
#if defined(__aarch64__)
    // The standard lets hardware_concurrency return 0 when the number is not known, so the report
    // may show 0.
    return ArchitectureProcessorReport("ARM64", std::thread::hardware_concurrency());
#else
    auto flag = [](int32_t feature) { return HasCPUFeature(feature) ? 1 : 0; };
    PString report("Processor Info: ");
    report += PString::Format("Vendor: %s, Family: %d, Model: %d\r\n", GetCPUVendor().String(),
                              GetCPUFamily(), GetCPUModel());
    report +=
        PString::Format("SSE3=%d, SSSE3=%d, SSE4_1=%d, SSE4_2=%d", flag(kCPUFeatureSSE3),
                        flag(kCPUFeatureSSSE3), flag(kCPUFeatureSSE41), flag(kCPUFeatureSSE42));
    report += PString::Format(", AVX=%d, AVX2=%d, AVX512F=%d", flag(kCPUFeatureAVX),
                              flag(kCPUFeatureAVX2), flag(kCPUFeatureAVX512F));
    return report;
#endif
}

PString GetProcessorInfoText() {
#if defined(__aarch64__)
    // ArchitectureProcessorReport has already written the concurrency line; adding it here would
    // print it twice.
    return GetProcessorReport();
#else
    PString text = GetProcessorReport();
    text +=
        PString::Format("\r\nHardware concurrency: %u\r\n", std::thread::hardware_concurrency());
    return text;
#endif
}
