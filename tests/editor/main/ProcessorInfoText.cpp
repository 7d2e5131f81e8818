// The processor report the editor hands on: the whole text, line ends and all, spelled out
// here from the feature probe, so that a flag out of order, a missing line end or the
// missing thread count shows.

#include "editor/main/ProcessorInfoText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/strings/PString.h"
#include "base/system/CPUFeatures.h"
#include "engine/sound/ProcessorReport.h"

namespace {

std::string Expected() {
    const std::string threads = std::to_string(std::thread::hardware_concurrency());
#if defined(__aarch64__)
    return "Processor Info: Architecture: ARM64\r\nHardware concurrency: " + threads + "\r\n";
#else
    auto flag = [](int32_t feature) { return HasCPUFeature(feature) ? "1" : "0"; };
    return std::string("Processor Info: Vendor: ") + GetCPUVendor().String() +
           ", Family: " + std::to_string(GetCPUFamily()) +
           ", Model: " + std::to_string(GetCPUModel()) + "\r\n" + "SSE3=" + flag(kCPUFeatureSSE3) +
           ", SSSE3=" + flag(kCPUFeatureSSSE3) + ", SSE4_1=" + flag(kCPUFeatureSSE41) +
           ", SSE4_2=" + flag(kCPUFeatureSSE42) + ", AVX=" + flag(kCPUFeatureAVX) +
           ", AVX2=" + flag(kCPUFeatureAVX2) + ", AVX512F=" + flag(kCPUFeatureAVX512F) +
           "\r\nHardware concurrency: " + threads + "\r\n";
#endif
}

TEST(ProcessorInfoText, IsTheWholeReportInPlaceOfWhatTheTextHeld) {
    PString text("left from before");
    BuildProcessorInfoText(&text);
    EXPECT_EQ(std::string(text.String()), Expected());
    // The file the application writes holds the same text.
    EXPECT_EQ(std::string(GetProcessorInfoText().String()), Expected());
    BuildProcessorInfoText(nullptr);
}

}  // namespace
