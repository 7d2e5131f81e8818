#pragma once
// Audio output over ALSA PCM devices: 16-bit interleaved stereo, written by a thread of
// its own that asks a fill function for one period at a time.
//
// Shared devices are those a desktop shares ("default" and the plugin devices, which
// reach PipeWire or PulseAudio where they run); exclusive devices are the hardware
// devices ("hw:"), opened without conversion. A device without a clock of its own (a
// null or file sink) is fed in real time once it has taken its first second.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct PcmOutputDevice {
    std::string name;         // the PCM name that opens it
    std::string description;  // first line of its hint text; may be empty
};

// Playback devices from the device hints. "default" always heads the shared list.
void ListPcmOutputs(std::vector<PcmOutputDevice>* shared, std::vector<PcmOutputDevice>* exclusive);

// Whether the name belongs to the exclusive (hardware) kind.
bool IsExclusivePcmName(const std::string& name);

enum PcmOutputStatus : int32_t {
    kPcmOutputOk = 0,
    kPcmOutputFailed = -1,
    kPcmOutputInUse = -2,     // another program holds the device
    kPcmOutputNoFormat = -3,  // 16-bit stereo at a usable rate and period is refused
    kPcmOutputNotOpen = -4,
};

// Fills `frames` interleaved stereo frames (2 x frames samples) at `samples`.
using PcmFillFunction = void (*)(void* context, int16_t* samples, int frames);

// Largest period the output configures, in frames.
constexpr int kPcmMaxPeriodFrames = 12000;

struct PcmOutputState;

class PcmOutput {
public:
    PcmOutput();
    ~PcmOutput();  // stops and closes
    PcmOutput(const PcmOutput&) = delete;
    PcmOutput& operator=(const PcmOutput&) = delete;

    // Takes the device. A busy device answers kPcmOutputInUse at once.
    int32_t Open(const char* name, bool exclusive);
    // rate <= 0: 48000 or the nearest the device offers. period_frames <= 0: 10 ms.
    // The period is kept within the device's limits and kPcmMaxPeriodFrames.
    int32_t Configure(int rate, int period_frames, int periods);
    // Starts the writer thread; the fill function runs on it once per period.
    int32_t Start(PcmFillFunction fill, void* context);
    // Ends the writer thread; no fill call runs after it returns.
    void Stop();
    void Close();

    bool IsOpen() const;
    // Why the last Open, Configure or Start failed, in the words of the failing call: its
    // name and ALSA's text for its error ("snd_pcm_open: Device or resource busy", say);
    // empty after one that succeeded.
    const std::string& Failure() const;
    // True while the writer thread runs (it ends on its own after a device failure or
    // ten seconds in which the device took nothing).
    bool IsRunning() const;
    int Rate() const;
    int PeriodFrames() const;
    int BufferFrames() const;

private:
    std::unique_ptr<PcmOutputState> state_;
};

}  // namespace platform
