/*
 * Opens one endpoint's output at construction, configures and starts it in Start, and passes each
 * period on to the device list's fill callback. Format and period requests are only noted in the
 * endpoint copy, so they must come before Start, which then replaces the rate with the one the
 * device granted.
 */
#include "app/WASAPIRenderer.h"

#include <cstring>

namespace {

// Shared devices mix on the desktop's schedule: a few periods of headroom. An exclusive
// stream keeps two, so its latency follows the requested period.
constexpr int kSharedPeriods = 3;
constexpr int kExclusivePeriods = 2;

}  // namespace

WASAPIRenderer::WASAPIRenderer(int32_t endpoint_id, bool shared, WASAPIDeviceList* list)
    : list_(list), shared_(shared) {
    if (!list_ || list_->FindDeviceById(endpoint_id, endpoint_) != 0) {
        failure_ = "no such device";
        return;
    }
    int32_t r = output_.Open(endpoint_.name.String(), !shared_);
    if (r == platform::kPcmOutputOk) {
        status_ = kWASAPIOk;
    } else {
        status_ = r == platform::kPcmOutputInUse ? kWASAPIDeviceInUse : kWASAPIFailed;
        failure_ = output_.Failure();
    }
}

WASAPIRenderer::~WASAPIRenderer() {
    // The output thread calls Fill with this object, so it must end before the device is closed.
    Stop();
    output_.Close();
}

int WASAPIRenderer::SetFormat(const stFormat& format) {
    if (format.channels != 2 || format.bits != 16 || format.rate <= 0) return -1;
    endpoint_.rate = format.rate;
    endpoint_.channels = 2;
    endpoint_.bits = 16;
    return 0;
}

void WASAPIRenderer::SetBufferFrames(int frames) {
    endpoint_.requested_buffer_frames = frames > 0 ? frames : 0;
}

int32_t WASAPIRenderer::Start() {
    // With no device held or a stream already running, nothing is configured again and the last
    // status stands.
    if (!output_.IsOpen() || running_.load()) return status_;
    int period = shared_ ? 0 : endpoint_.requested_buffer_frames;
    int32_t r =
        output_.Configure(endpoint_.rate, period, shared_ ? kSharedPeriods : kExclusivePeriods);
    if (r == platform::kPcmOutputOk) r = output_.Start(Fill, this);
    if (r != platform::kPcmOutputOk) {
        status_ = kWASAPIFailed;
        failure_ = output_.Failure();
        buffer_frames_ = 0;
        return status_;
    }
    endpoint_.rate = output_.Rate();
    buffer_frames_ = output_.PeriodFrames();
    running_.store(true);
    status_ = kWASAPIOk;
    return status_;
}

void WASAPIRenderer::Stop() {
    output_.Stop();
    running_.store(false);
}

// Runs on the output thread; context is the renderer that Start passed along.
void WASAPIRenderer::Fill(void* context, int16_t* samples, int frames) {
    auto* self = static_cast<WASAPIRenderer*>(context);
    WASAPIFillCallback callback = self->list_->GetFillCallback();
    if (callback) {
        callback(samples, frames);
    } else {
        // A frame is two 16-bit samples, 4 bytes, so 480 frames clear 1920 bytes and play as
        // silence.
        std::memset(samples, 0, static_cast<size_t>(frames) * 4);
    }
}
