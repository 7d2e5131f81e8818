#pragma once
// Modules for gallery pages that show panels and rows of real processors: each in its own
// queue of one sound on channel 0 of a sound manager, all living as long as the gallery.

#include <cstdint>

#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"

struct GalleryModules {
    SoundManager* manager = new SoundManager(1);
    Sound* sound = new Sound();
    SoundChannel* channel = new SoundChannel(0, sound);

    GalleryModules() {
        channel->manager = manager;
        sound->SetChannel(channel);
        // The pages only draw: one voice, rather than the voices a sound plays with, keeps
        // what the sources reserve per voice (and so the gallery under TSan) small.
        sound->SetVoiceCount(1);
    }
    PartialProcessor* Add(int32_t type) {
        PartialProcessor* p = PartialProcessor::CreateByType(type);
        auto* queue = new ProcessorQueue();
        queue->InsertProcessor(p, nullptr);
        sound->AddQueue(queue);
        return p;
    }

    // The one set the pages share.
    static GalleryModules& Shared() {
        static auto* modules = new GalleryModules();
        return *modules;
    }
};
