#pragma once
// UIInstrumentEnvelope: the panel of the Natural Envelope, an amplitude envelope sampled
// from a recording. A column of the release and attack rows, the sustain choice, the
// import button with the envelope's size under it and the "Smooth" and "Downscale
// Envelope" links, beside the editor that shows the envelope and its sustain point.
//
// An import reads the file (on the file panel's thread) and extracts the envelope (on the
// window's thread) without any engine lock; smoothing and downscaling work on a copy. The
// new envelope then takes the old one's place in one short edit step, and the old one is
// freed after the step has let the sound's lock go.
//
// A downscale doubles the length of a point: the sustain and second positions are times
// (ms) and stay where they are, and a bound sustain point is bound anew with the new
// length, so that the editor draws and drags it at the same time.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held;
// the file is read on the file panel's thread, which takes the window lock to show what
// it read.

#include <cstdint>
#include <memory>
#include <string>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/EnvelopeImportDialog.h"

class AudioSample;
class InstrumentEnvelope;
class UIButton;
class UIFilePanel;
class UIMIDIParameter;
class UINaturalEnvelopeEditor;
class UIString;
class UIURLString;
template <typename T>
class UIUniversalControllerT;

constexpr const char* kEnvelopeLoadError =
    "Cannot load this file.\nOnly WAV/AIFF files are supported with uncompressed audio.";
constexpr const char* kTooFewPointsError = "Too few envelope points!";
constexpr const char* kTooLongPointsError = "Too big sample length!";

class UIInstrumentEnvelope : public UIPartialProcessor {
public:
    // Below this many points an envelope is not downscaled, nor above this length (ms).
    static constexpr int32_t kFewestToDownscale = 20;
    static constexpr float kLongestToDownscale = 500.0f;

    UIInstrumentEnvelope(InstrumentEnvelope* processor, UIWorkspace* workspace);
    ~UIInstrumentEnvelope() override;

    void UpdateFromProcessor() override;
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // "Load Envelope...": the file panel, started in the last folder an envelope came from.
    void OpenFilePanel();
    UIFilePanel* FilePanel() const { return filePanel_.get(); }
    // A file read into a sample, on any thread and without any lock: null when it is no
    // sound that an envelope can come from (unreadable, compressed, empty or silent).
    static std::shared_ptr<AudioSample> LoadSample(const std::string& path);
    // What the panel does with a file the user chose: the import dialog under the load
    // button, or the load error. With the window lock held.
    void ShowLoaded(std::shared_ptr<AudioSample> sample);
    // The dialog's "Import!": false, with the load error shown and the envelope kept, when
    // the chosen channel gives no envelope (silent) or one that is not finite everywhere.
    bool Import(const AudioSample& sample, const EnvelopeImportChoice& choice);
    // The links; false when the downscale refused with its message.
    void Smooth();
    bool Downscale();
    // The sustain selector's choice: binds the editor's sustain point (placing the sustain
    // halfway when none was set) or, for "No Sustain", unbinds it.
    void ChooseSustain(int32_t mode);

    // "%d envelope points, each %.0f msec" for the processor's envelope.
    PString PointCountText() const;
    // The resolution that the import dialog offers and "Import!" uses.
    int32_t& Resolution();

    InstrumentEnvelope* envelope;
    UINaturalEnvelopeEditor* editor = nullptr;
    UIUniversalControllerT<int32_t>* sustainControl = nullptr;
    UIButton* loadButton = nullptr;
    UIString* pointCount = nullptr;
    UIURLString* smoothLink = nullptr;
    UIURLString* downscaleLink = nullptr;

private:
    void Build();
    // The processor's envelope into the editor, its size into the text.
    void ShowEnvelope();
    // The new envelope and point length into the processor in one step; the old envelope
    // leaves with `points` and goes when the caller lets it go.
    bool Install(TArray<float>& points, float sampleLength);
    void ShowError(const char* text);

    UIMIDIParameter* rows_[3] = {};
    // The resolution when no editor keeps settings (a panel shown alone).
    int32_t ownResolution_ = 10;
    std::shared_ptr<bool> present_ = std::make_shared<bool>(true);
    std::unique_ptr<UIFilePanel> filePanel_;
};
