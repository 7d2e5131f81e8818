#pragma once
// PartialProcessor: a module of a sound. It takes the partials of one voice, transforms
// them and hands them on. The virtual operations keep a fixed order; subclasses override
// them by position. Created with one reference; Release deletes it at the last one.
//
// A processor type is built from its class's layout (ProcessorLayout): the base makes the
// parameters of the layout's table, owns them, registers them with the parameter roster of
// the manager the processor belongs to and forgets them there when they go. A class whose
// state is its table (parameters and word settings) needs no chunk, reset, randomising or
// mutation code of its own: the base does all of it from the layout.

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "base/attributes/Object.h"
#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/graph/ProcessorVoiceState.h"
#include "engine/model/ProcessorTypes.h"

class MIDIParameter;
class MIDIParameterRoster;
struct MIDISourceSet;
class PBuffer;
class PList;
class PartialList;
class ProcessorQueue;
class Sound;
class SoundManager;
class VirtualControllerRoster;
struct ParameterDescription;
struct ProcessorLayout;
struct SettingDescription;
struct VoiceContext;

class PartialProcessor : public Object {
public:
    static constexpr uint32_t kTag = FourCC("Trns");
    static constexpr int32_t kVersion = 1;

    PartialProcessor();
    // A processor built from its class's layout: type id, class and flags from the type
    // table's entry of the layout, the layout's help text, and one parameter per entry of
    // its parameter table, in table order (none when the class makes its own).
    explicit PartialProcessor(const ProcessorLayout& layout);
    // Forgets the parameters in the rosters and deletes them.
    ~PartialProcessor() override;

    // Chunk 'Trns', then the class's own chunk. Unflatten: 0, or -1 on a wrong tag or
    // version, a truncated chunk, or a failing class chunk.
    void Flatten(PBuffer& buffer) override;
    int32_t Unflatten(PBuffer& buffer) override;
    // The layout's chunk: tag, version, a word per setting, the parameters' 'MPar' chunks
    // in stored order; nothing for a layout without a tag. Reading checks all of it before
    // anything changes: -1 for another tag or version, a setting the layout does not take,
    // or a parameter that does not read, and the processor is as it was.
    virtual void FlattenSpecific(PBuffer& buffer);
    virtual int32_t UnflattenSpecific(PBuffer& buffer);
    virtual void BeginBlock(int32_t voice);
    // The note and render operations get the voice's context: everything they may know of
    // the sound, the manager and MIDI. They must not reach their owners (GetSound and the
    // like) and must not write state shared with other voices.
    // time: sample position of the end of the interval; frames 0 is a priming or a
    // re-target pass, which context.pass tells apart; in is null for a source at the head
    // of a queue.
    virtual void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                         PartialList* in, PartialList** out);
    virtual void PublishToViewer(int32_t voice);
    virtual void SetVoiceCount(int32_t count);
    virtual void ResetVoice(int32_t voice);
    virtual void NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                        float velocity, int32_t legato);
    virtual void NoteOff(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                         float velocity);
    virtual void ControllerChange(const VoiceContext& context, int32_t voice, uint64_t time,
                                  int32_t controller, float value);
    virtual void UpdatePitch(const VoiceContext& context, int32_t voice, uint64_t time, float bend);
    // Adds the sources whose messages change what the processor renders: what its
    // parameters' assignments read (the base), and for a processor that follows the bend
    // itself kSourcePitchBend. A voice takes new targets in the middle of a sub-block only
    // for a message that something of its sound reads.
    virtual void AddReadSources(MIDISourceSet& set) const;
    // The layout's settings and parameters to their defaults (settings kept for the chunk
    // stay); controller assignments stay.
    virtual void ResetToDefaults();
    virtual void AddedToQueue();
    // Draws the layout's randomised settings and parameters from their random ranges; true
    // when it drew any.
    virtual bool Randomize();
    // Moves each parameter whose mutate id applies by up to amount x half its range; from
    // amount 0.5 on, draws a new value for each setting whose id applies.
    virtual void Mutate(ProcessorMutateOption* option, float amount);
    // Appends the layout's options in id order (AppendMutateOptions).
    virtual void GetMutateOptions(PList* options);
    // The most partials one set this processor makes can hold with its current settings;
    // 0 for the processors that hand on or copy the sets they get, none of which grows a set.
    virtual int32_t MostPartials() const;
    // Sizes what the processor keeps of its input for sets of up to `most` partials. The
    // sound calls it off the render path whenever it sizes voices or processors join it.
    virtual void PrepareInputPartials(int32_t most);
    // True while rendering one voice reads or writes what another voice's render uses: the
    // sound then renders its voices one after another, in voice order.
    virtual bool SharesStateAcrossVoices() const { return false; }

    // Display name of a type id; "Unknown" for ids without a type.
    static PString GetTypeName(int32_t typeId);
    // A new processor of that type, or null for ids without a type and for types whose
    // class is not available.
    static PartialProcessor* CreateByType(int32_t typeId);
    static bool CanCreateType(int32_t typeId);

    // The parameter the processor made index-th: the one of that entry of the layout's
    // table; null outside them.
    MIDIParameter* Parameter(int32_t index) const { return ownedParameters_.ItemAt(index); }
    // A new parameter of this processor made from the entry: owned here, listed last and
    // registered with the roster of the manager the processor belongs to.
    MIDIParameter* AddParameter(const ParameterDescription& entry);
    // Takes a parameter the processor made out of the rosters and the list and deletes it;
    // nothing for any other.
    void DeleteParameter(MIDIParameter* parameter);
    // The layout the processor was built from; null for one built without.
    const ProcessorLayout* Layout() const { return layout_; }

    // A panel's edit of a setting of the layout: stores the value in the setting's member
    // when the layout lists this setting (the very entry, not one of the same name) and the
    // setting's accept takes the value (as it would from a chunk, which may change it) and
    // its control could give it (one of its menu's values; a number is held to its range),
    // then lets the ranges that follow a mode follow (SettingsChanged). True when the stored
    // value changed; false, and nothing stored, for a refused value, a word without a member
    // and another layout's setting. The caller holds the sound's mutex: the render thread reads
    // the parameters' ranges under it.
    bool SetSetting(const SettingDescription& setting, int32_t value);
    // The setting's word as the chunk holds it; its default for another layout's setting.
    int32_t GetSetting(const SettingDescription& setting) const;
    // The same for a decimal row: stored when the layout lists it and the value is a number
    // in one of the row's ranges (any number for a menu's row). True when it changed.
    bool SetDecimalSetting(const SettingDescription& setting, float value);
    // Its value; its default for another layout's row or a row that is not decimal.
    float GetDecimalSetting(const SettingDescription& setting) const;

    // The processor's owners, for editing and registration only: never while rendering or
    // handling notes, where the voice's context holds what a processor may use.
    Sound* GetSound() const;
    SoundManager* GetSoundManager() const;
    VirtualControllerRoster* GetVirtualControllerRoster() const;
    MIDIParameterRoster* GetParameterRoster() const;

    void ReplaceInputQueue(ProcessorQueue* newQueue, ProcessorQueue* oldQueue);
    void ReplaceOutputQueue(ProcessorQueue* newQueue, ProcessorQueue* oldQueue);
    // Connections read from a chunk are queue ids until the sound resolves them: each id
    // becomes the queue of that id; ids that name no queue are dropped.
    template <typename Lookup>
    void ResolveQueueIds(Lookup findQueue);
    const TArray<int32_t>& PendingInputIds() const { return pendingInputIds; }
    const TArray<int32_t>& PendingOutputIds() const { return pendingOutputIds; }

    void SetVoiceFinished(int32_t voice);
    void Release();
    int32_t ReferenceCount() const { return referenceCount.load(); }

    // Records of a voice; the index is clamped to the array.
    ProcessorVoiceState& VoiceState(int32_t voice) { return voiceStates[voice]; }
    int32_t CountVoiceStates() const { return voiceStates.Count(); }
    int32_t VoiceStateCapacity() const { return voiceStates.Capacity(); }

    int32_t processorClass = kProcessorEffect;
    int32_t typeId = 0;
    uint32_t flags = kDefaultProcessorFlags;
    PString description;
    ProcessorQueue* queue = nullptr;
    TList<ProcessorQueue*> inputQueues;
    TList<ProcessorQueue*> outputQueues;
    // The parameters offered for control; the list does not own them.
    TList<MIDIParameter*> parameters;
    std::atomic<int32_t> muted{0};
    std::atomic<int32_t> referenceCount{1};
    PRect box;
    TArray<ProcessorVoiceState> voiceStates;

protected:
    // Called when settings took new values (reset, drawn, mutated or read), before the
    // parameters take theirs: ranges that follow a mode are set here.
    virtual void SettingsChanged();

    // The layout's pieces, for classes that do part of the work themselves. Every parameter
    // the table describes back to its default; controller assignments stay.
    void ResetParametersToDefaults();
    // The parameters' 'MPar' chunks in stored order.
    void WriteParameters(PBuffer& buffer);
    // Reads the 'MPar' chunks in stored order, stopping before the first parameter that a
    // chunk of storedCount parameters does not hold; those keep their values. 0, or -1 when
    // one that the chunk holds fails to read: what follows it cannot be found.
    int32_t ReadParameters(PBuffer& buffer, int32_t storedCount);
    // Whether ReadParameters would read them, tried on parameters of no processor so that
    // nothing changes and nothing is registered; the buffer stays where it was.
    bool ParametersReadable(PBuffer& buffer, int32_t storedCount) const;
    // The layout's mutation options, parameters' and settings', merged in id order with the
    // class's own, appended to the list.
    void AppendMutateOptions(PList* options, std::initializer_list<MutateOptionName> own);

    // Takes class, type id and flags from the type table (a stand-in processor of tests).
    void SetType(int32_t id);
    // The base resize rule of per-voice arrays: true when storage for `count` records
    // must be allocated afresh.
    static bool NeedsNewVoiceStorage(int32_t count, int32_t capacity) {
        return count != capacity && (count >= capacity || capacity > 128);
    }

private:
    // Out of the parameter roster (which drops the parameter's local virtual controllers),
    // or, without one, out of the sound's own controller roster.
    void ForgetParameter(MIDIParameter* parameter);
    // Whether the layout's table holds that very entry.
    bool ListsSetting(const SettingDescription& setting) const;
    // What a setting's word of the chunk holds.
    int32_t StoredWord(const SettingDescription& setting) const;

    static void WriteQueueIds(PBuffer& buffer, const TList<ProcessorQueue*>& queues,
                              const TArray<int32_t>& pending);
    static int32_t ReadQueueIds(PBuffer& buffer, TArray<int32_t>& ids);

    TArray<int32_t> pendingInputIds;
    TArray<int32_t> pendingOutputIds;
    const ProcessorLayout* layout_ = nullptr;
    // Every parameter the processor made, listed or not; deleted with the processor.
    TObjectList<MIDIParameter*> ownedParameters_;
};

template <typename Lookup>
void PartialProcessor::ResolveQueueIds(Lookup findQueue) {
    for (int32_t id : pendingInputIds) {
        if (ProcessorQueue* q = findQueue(id)) inputQueues.AddItem(q);
    }
    for (int32_t id : pendingOutputIds) {
        if (ProcessorQueue* q = findQueue(id)) outputQueues.AddItem(q);
    }
    pendingInputIds.FreeAll();
    pendingOutputIds.FreeAll();
}
