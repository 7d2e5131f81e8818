#pragma once
// EnvelopeImportDialog: what the natural envelope panel asks before it turns a loaded sound
// file into an envelope: the file's length and rate, the envelope resolution (kept in the
// editor's settings, so that the next import, also after a restart, offers it again), the
// channel (only for a file of two channels or more, and only among the file's own) and
// whether the envelope starts from zero. "Import!" hands the choices to the panel.
//
// Threads: built and used on the window's threads with the window lock held.

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/core/element/UIElement.h"

class AudioSample;
class UIButton;
class UIString;
template <typename T>
class UIUniversalControllerT;

struct EnvelopeImportChoice {
    int32_t channel = 0;
    bool fromZero = false;
    int32_t resolution = 10;  // ms per envelope point
};

class EnvelopeImportDialog : public UIElement {
public:
    using Action = std::function<void(const AudioSample& sample, const EnvelopeImportChoice&)>;

    // The resolutions offered (ms); a stored one that is none of them is still shown, one
    // outside their range becomes the default.
    static constexpr int32_t kResolutions[] = {4, 6, 8, 10, 20, 30, 40, 50, 100};
    static constexpr int32_t kDefaultResolution = 10;
    static constexpr int32_t kMostChannels = 4;

    // resolution is where the chosen resolution lives (an editor setting); it must outlive
    // the dialog.
    EnvelopeImportDialog(std::shared_ptr<const AudioSample> sample, int32_t* resolution,
                         Action action);

    EnvelopeImportChoice Choice() const;
    void Import();

    UIString* summary = nullptr;
    UIUniversalControllerT<int32_t>* resolutionControl = nullptr;
    UIUniversalControllerT<int32_t>* channelControl = nullptr;  // null for a mono file
    UIUniversalControllerT<int32_t>* startControl = nullptr;
    UIButton* importButton = nullptr;

private:
    std::shared_ptr<const AudioSample> sample_;
    int32_t* resolution_;
    Action action_;
};
