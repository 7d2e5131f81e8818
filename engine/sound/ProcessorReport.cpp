#include "engine/sound/ProcessorReport.h"

#include "base/system/CPUFeatures.h"

PString GetProcessorReport() {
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
}
