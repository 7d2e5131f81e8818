/*
 * Passes calls on to one of two file objects, chosen once by the type given to the constructor.
 * The methods test wav_ and aiff_, of which at most one is set. With neither, status_ holds the
 * reason and the calls end in a fixed answer without touching a file.
 */
#include "synth/audiofiles/AudioFile.h"

#include "synth/audiofiles/AiffFile.h"
#include "synth/audiofiles/WavFile.h"

AudioFile::AudioFile(const char* path, int32_t type, int32_t mode) : type_(type) {
    if (type == kAudioFileWav) {
        wav_ = std::make_unique<WavFile>(path, mode);
    } else if (type == kAudioFileAiff) {
        aiff_ = std::make_unique<AiffFile>(path, mode);
    } else {
        status_ = kAudioUnknownType;
    }
}

// Defined here, where WavFile and AiffFile are complete types, as the unique_ptr members need that
// to delete them.
AudioFile::~AudioFile() = default;

int32_t AudioFile::Status() const {
    if (wav_) return wav_->Status();
    if (aiff_) return aiff_->Status();
    return status_;
}

int32_t AudioFile::Open(const char* path, int32_t type, int32_t mode) {
    // Tested before the type, so an object of an unknown kind answers kAudioUnknownType even when
    // asked for its own type. A WAV object asked to open type 4 answers kAudioError, and its held
    // object is not touched.
    if (!wav_ && !aiff_) return kAudioUnknownType;
    if (type != type_) return kAudioError;
    return wav_ ? wav_->Open(path, mode) : aiff_->Open(path, mode);
}

int32_t AudioFile::SetFormat(const AudioFormat& format) {
    if (wav_) return wav_->SetFormat(format);
    if (aiff_) {
        // A u-law format, encoding 4, gives true here, as does kEncodingPCMAifc, which asks for
        // AIFF-C with PCM samples.
        bool aifc = format.encoding != kEncodingPCM && format.encoding != kEncodingFloat;
        return aiff_->SetFormat(format, aifc);
    }
    return kAudioUnknownType;
}

bool AudioFile::DataIsLittleEndian() const {
    return aiff_ ? aiff_->DataIsLittleEndian() : true;
}

AudioFormat* AudioFile::GetFormat() {
    if (wav_) return wav_->GetFormat();
    if (aiff_) return aiff_->GetFormat();
    return nullptr;
}

int32_t AudioFile::SetText(uint32_t id, const char* text) {
    if (wav_) return wav_->SetText(id, text);
    if (aiff_) return aiff_->SetText(id, text);
    return kAudioUnknownType;
}

const char* AudioFile::GetText(uint32_t id) const {
    if (wav_) return wav_->GetText(id);
    if (aiff_) return aiff_->GetText(id);
    return nullptr;
}

const char* AudioFile::GetTextAt(int32_t index, uint32_t* id) const {
    if (wav_) return wav_->GetTextAt(index, id);
    if (aiff_) return aiff_->GetTextAt(index, id);
    return nullptr;
}

int32_t AudioFile::SetReadPosition(int32_t frame) {
    if (wav_) return wav_->SetReadPosition(frame);
    if (aiff_) return aiff_->SetReadPosition(frame);
    return kAudioUnknownType;
}

int32_t AudioFile::ReadFrames(void* buffer, int32_t* count) {
    if (wav_) return wav_->ReadFrames(buffer, count);
    if (aiff_) return aiff_->ReadFrames(buffer, count);
    return kAudioUnknownType;
}

int32_t AudioFile::WriteFrames(const void* buffer, int32_t count) {
    if (wav_) return wav_->WriteFrames(buffer, count);
    if (aiff_) return aiff_->WriteFrames(buffer, count);
    return kAudioUnknownType;
}

int32_t AudioFile::Close() {
    if (wav_) return wav_->Close();
    if (aiff_) return aiff_->Close();
    return kAudioUnknownType;
}
