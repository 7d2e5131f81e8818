#pragma once
// A small LV2 host over lilv, as a real host loads the plug-in: the bundle is found
// through LV2_PATH (the build's bundle folder, laid out as installed), instances are made
// through lilv at 48 kHz and run in blocks with MIDI and time:Position events in their
// atom sequence, and their state goes through the plug-in's state interface as bytes.

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/lv2/PluginInspection.h"
#include "plugin/lv2/PluginURIs.h"

// The URI map every instance of the process shares.
class Lv2TestURIs {
public:
    static Lv2TestURIs& Shared() {
        static Lv2TestURIs uris;
        return uris;
    }
    LV2_URID Map(const char* uri) {
        std::lock_guard<std::mutex> hold(mutex_);
        auto found = ids_.find(uri);
        if (found != ids_.end()) return found->second;
        const LV2_URID id = static_cast<LV2_URID>(ids_.size() + 1);
        ids_.emplace(uri, id);
        return id;
    }
    LV2_URID_Map* MapFeature() { return &map_; }

private:
    Lv2TestURIs() {
        map_.handle = this;
        map_.map = [](LV2_URID_Map_Handle handle, const char* uri) {
            return static_cast<Lv2TestURIs*>(handle)->Map(uri);
        };
    }
    std::mutex mutex_;
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_;
};

// The lilv world of the process, holding the plug-in found through LV2_PATH.
class Lv2TestWorld {
public:
    static Lv2TestWorld& Shared() {
        static Lv2TestWorld world;
        return world;
    }
    const LilvPlugin* Plugin() const { return plugin_; }
    LilvWorld* World() const { return world_; }
    // The plug-in's library, loaded for the process.
    void* Library() const { return library_; }

private:
    Lv2TestWorld() {
        setenv("LV2_PATH", VORL_LV2_PATH, 1);
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* uri = lilv_new_uri(world_, VORL_LV2_URI);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        // The library stays loaded to the end, as in most hosts, whatever lilv does when an
        // instance goes: the tables the library makes once per load (its registries)
        // stay reachable, which the leak check asks of everything else.
        if (plugin_ != nullptr) {
            char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin_)),
                                             nullptr);
            if (path != nullptr) library_ = dlopen(path, RTLD_NOW | RTLD_NODELETE);
            lilv_free(path);
        }
    }
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    void* library_ = nullptr;
};

enum Lv2TestPort : uint32_t {
    kEventsPort = 0,
    kLeftPort = 1,
    kRightPort = 2,
    kGainPort = 3,
    kFirstMacroPort = 4,
    kPortCount = 14
};

class Lv2TestInstance {
public:
    static constexpr uint32_t kBlock = 256;

    // offset: bytes from the 8-byte boundary at which the event sequence starts (hosts such
    // as jalv align it to 4 bytes only).
    explicit Lv2TestInstance(double rate = 48000, uint32_t offset = 0) : offset_(offset) {
        const LilvPlugin* plugin = Lv2TestWorld::Shared().Plugin();
        if (plugin == nullptr) return;
        mapFeature_ = {LV2_URID__map, Lv2TestURIs::Shared().MapFeature()};
        features_[0] = &mapFeature_;
        features_[1] = nullptr;
        instance_ = lilv_plugin_instantiate(plugin, rate, features_);
        if (instance_ == nullptr) return;
        controls_[0] = 100.0f;
        for (uint32_t port = kGainPort; port < kPortCount; ++port)
            lilv_instance_connect_port(instance_, port, &controls_[port - kGainPort]);
        lilv_instance_connect_port(instance_, kLeftPort, left.data());
        lilv_instance_connect_port(instance_, kRightPort, right.data());
        lilv_instance_connect_port(instance_, kEventsPort, SequenceBytes());
        lilv_instance_activate(instance_);
        inspection_ = static_cast<const VorlPluginInspection*>(
            lilv_instance_get_extension_data(instance_, VORL_LV2_INSPECTION_URI));
        state_ = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
        BeginSequence();
    }
    ~Lv2TestInstance() {
        if (instance_ == nullptr) return;
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    Lv2TestInstance(const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator=(const Lv2TestInstance&) = delete;

    bool Valid() const { return instance_ != nullptr && inspection_ != nullptr; }
    LV2_Handle Handle() const { return lilv_instance_get_handle(instance_); }
    const VorlPluginInspection& Inspect() const { return *inspection_; }

    void SetControl(uint32_t port, float value) { controls_[port - kGainPort] = value; }
    // The host stops and starts the instance again (its transport restarted, say).
    void Reactivate() {
        lilv_instance_deactivate(instance_);
        lilv_instance_activate(instance_);
    }

    // Events of the next block, at its first frame or at the frame given (in time order).
    // The event writers allocate nothing (the allocation test runs them between blocks).
    void Midi(const uint8_t* bytes, size_t size, int64_t frame = 0) {
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_atom(&forge_, static_cast<uint32_t>(size), midiEvent_);
        lv2_atom_forge_write(&forge_, bytes, static_cast<uint32_t>(size));
    }
    void Midi(std::initializer_list<uint8_t> bytes, int64_t frame = 0) {
        Midi(bytes.begin(), bytes.size(), frame);
    }
    void Midi(const std::vector<uint8_t>& bytes) { Midi(bytes.data(), bytes.size()); }
    void Tempo(float beatsPerMinute, int64_t at = 0) {
        TempoPosition([&] { lv2_atom_forge_float(&forge_, beatsPerMinute); }, at);
    }
    // The same as a double, as some hosts send it.
    void TempoDouble(double beatsPerMinute, int64_t at = 0) {
        TempoPosition([&] { lv2_atom_forge_double(&forge_, beatsPerMinute); }, at);
    }
    // A position without a tempo (a transport that only says where it is).
    void PositionOnly(float bar) {
        lv2_atom_forge_frame_time(&forge_, 0);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge_, &frame, 0, Id(LV2_TIME__Position));
        lv2_atom_forge_key(&forge_, Id(LV2_TIME__bar));
        lv2_atom_forge_long(&forge_, static_cast<int64_t>(bar));
        lv2_atom_forge_pop(&forge_, &frame);
    }

    // The time unit the next sequences name (0, as most hosts write, for frames); the events
    // given since the last block are dropped.
    void UseSequenceUnit(LV2_URID unit) {
        sequenceUnit_ = unit;
        BeginSequence();
    }

    // Runs one block over a sequence of these bytes (atom header first), as a careless
    // host might write it; the events given since the last block are dropped.
    void RunRawSequence(const std::vector<uint8_t>& bytes) {
        std::fill(sequenceStorage_.begin(), sequenceStorage_.end(), 0);
        std::memcpy(SequenceBytes(), bytes.data(), bytes.size());
        lilv_instance_run(instance_, kBlock);
        BeginSequence();
    }

    // Runs one block with the events given since the last one.
    void Run(uint32_t frames = kBlock) {
        lv2_atom_forge_pop(&forge_, &sequenceFrame_);
        lilv_instance_run(instance_, frames);
        BeginSequence();
    }
    // Runs one block of any size with the events given since the last one, into outputs of
    // that many frames.
    void Run(uint32_t frames, float* outLeft, float* outRight) {
        lilv_instance_connect_port(instance_, kLeftPort, outLeft);
        lilv_instance_connect_port(instance_, kRightPort, outRight);
        Run(frames);
        lilv_instance_connect_port(instance_, kLeftPort, left.data());
        lilv_instance_connect_port(instance_, kRightPort, right.data());
    }
    // Runs blocks and answers the left output's largest magnitude over them.
    float RunPeak(int32_t blocks) {
        float peak = 0;
        for (int32_t b = 0; b < blocks; ++b) {
            Run();
            for (float x : left) peak = std::fmax(peak, std::fabs(x));
        }
        return peak;
    }

    // The chunk the plug-in stores ("" when it stores none).
    std::string SaveChunk() {
        std::string chunk;
        state_->save(
            Handle(),
            [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t,
               uint32_t) -> LV2_State_Status {
                if (key != Id(VORL_LV2_STATE_CHUNK_URI)) return LV2_STATE_ERR_NO_PROPERTY;
                static_cast<std::string*>(handle)->assign(static_cast<const char*>(value), size);
                return LV2_STATE_SUCCESS;
            },
            &chunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return chunk;
    }
    LV2_State_Status RestoreChunk(const std::string& chunk) {
        return state_->restore(
            Handle(),
            [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
               uint32_t* flags) -> const void* {
                if (key != Id(VORL_LV2_STATE_CHUNK_URI)) return nullptr;
                const auto* bytes = static_cast<const std::string*>(handle);
                *size = bytes->size();
                *type = Id(LV2_ATOM__Chunk);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return bytes->data();
            },
            const_cast<std::string*>(&chunk), 0, nullptr);
    }

    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);

private:
    static LV2_URID Id(const char* uri) { return Lv2TestURIs::Shared().Map(uri); }
    // A position whose tempo the value writer forges.
    template <typename Value>
    void TempoPosition(Value value, int64_t at) {
        lv2_atom_forge_frame_time(&forge_, at);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge_, &frame, 0, position_);
        lv2_atom_forge_key(&forge_, beatsPerMinute_);
        value();
        lv2_atom_forge_pop(&forge_, &frame);
    }
    void BeginSequence() {
        // The forge's types were mapped once, at construction.
        if (forge_.Sequence == 0) lv2_atom_forge_init(&forge_, Lv2TestURIs::Shared().MapFeature());
        lv2_atom_forge_set_buffer(&forge_, SequenceBytes(),
                                  sequenceStorage_.size() * sizeof(uint64_t) - offset_);
        lv2_atom_forge_sequence_head(&forge_, &sequenceFrame_, sequenceUnit_);
    }

    uint8_t* SequenceBytes() {
        return reinterpret_cast<uint8_t*>(sequenceStorage_.data()) + offset_;
    }

    uint32_t offset_;
    LV2_URID sequenceUnit_ = 0;
    LV2_URID midiEvent_ = Id(LV2_MIDI__MidiEvent);
    LV2_URID position_ = Id(LV2_TIME__Position);
    LV2_URID beatsPerMinute_ = Id(LV2_TIME__beatsPerMinute);
    LilvInstance* instance_ = nullptr;
    LV2_Feature mapFeature_{};
    const LV2_Feature* features_[2] = {};
    const VorlPluginInspection* inspection_ = nullptr;
    const LV2_State_Interface* state_ = nullptr;
    float controls_[kPortCount - kGainPort] = {};
    std::vector<uint64_t> sequenceStorage_ = std::vector<uint64_t>(8192);
    LV2_Atom_Forge forge_{};
    LV2_Atom_Forge_Frame sequenceFrame_{};
};
