/*
 * Opens SDL2 and FluidSynth by name with dlopen and fills one table of function pointers for each.
 * Both accessors work the same way: the first call loads the library and looks up its entries, and
 * later calls return the remembered answer. That answer is all or nothing, so a caller tests one
 * pointer and may then use every entry in the table. A failure is remembered too, and the library
 * is not tried again in the same process.
 */
#include "port/audio/audio_libs.h"

#include <dlfcn.h>

#include <initializer_list>

#include "port/hostlib.h"

namespace {

// The first of the names that loads from the host's library path (never the current
// directory).
void* loadAny(std::initializer_list<const char*> names) {
    // The versioned name comes first because it fixes the binary interface; the plain .so name is
    // usually a link that only development packages install.
    for (const char* name : names) {
        // RTLD_NOW resolves the library's own function references here, so an unusable library
        // fails now rather than in the middle of a sound.
        if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    }
    return nullptr;
}

} // namespace

const SdlApi* sdlApi() {
    static SdlApi api;
    // C++ runs the initialiser of a local static once even when several threads arrive together;
    // the others wait until it has finished.
    static const SdlApi* loaded = []() -> const SdlApi* {
        void* l = loadAny({"libSDL2-2.0.so.0", "libSDL2.so"});
        // The chain stops at the first missing name and may leave the table half filled, but then
        // null is returned and no caller sees it.
        bool ok = l && hostLookUp(l, "SDL_AudioInit", api.AudioInit) &&
                  hostLookUp(l, "SDL_AudioQuit", api.AudioQuit) &&
                  hostLookUp(l, "SDL_OpenAudioDevice", api.OpenAudioDevice) &&
                  hostLookUp(l, "SDL_CloseAudioDevice", api.CloseAudioDevice) &&
                  hostLookUp(l, "SDL_PauseAudioDevice", api.PauseAudioDevice) &&
                  hostLookUp(l, "SDL_GetCurrentAudioDriver", api.GetCurrentAudioDriver) &&
                  hostLookUp(l, "SDL_RWFromFile", api.RWFromFile) &&
                  hostLookUp(l, "SDL_LoadWAV_RW", api.LoadWAV_RW) &&
                  hostLookUp(l, "SDL_FreeWAV", api.FreeWAV) &&
                  hostLookUp(l, "SDL_BuildAudioCVT", api.BuildAudioCVT) &&
                  hostLookUp(l, "SDL_ConvertAudio", api.ConvertAudio);
        return ok ? &api : nullptr;
    }();
    return loaded;
}

const FluidApi* fluidApi() {
    static FluidApi api;
    static const FluidApi* loaded = []() -> const FluidApi* {
        void* l = loadAny({"libfluidsynth.so.3", "libfluidsynth.so"});
        bool ok = l && hostLookUp(l, "new_fluid_settings", api.newSettings) &&
                  hostLookUp(l, "delete_fluid_settings", api.deleteSettings) &&
                  hostLookUp(l, "fluid_settings_setnum", api.settingsSetnum) &&
                  hostLookUp(l, "new_fluid_synth", api.newSynth) &&
                  hostLookUp(l, "delete_fluid_synth", api.deleteSynth) &&
                  hostLookUp(l, "fluid_synth_sfload", api.sfload) &&
                  hostLookUp(l, "fluid_synth_write_s16", api.writeS16) &&
                  hostLookUp(l, "fluid_synth_noteon", api.noteon) &&
                  hostLookUp(l, "fluid_synth_noteoff", api.noteoff) &&
                  hostLookUp(l, "fluid_synth_key_pressure", api.keyPressure) &&
                  hostLookUp(l, "fluid_synth_cc", api.cc) &&
                  hostLookUp(l, "fluid_synth_program_change", api.programChange) &&
                  hostLookUp(l, "fluid_synth_channel_pressure", api.channelPressure) &&
                  hostLookUp(l, "fluid_synth_pitch_bend", api.pitchBend) &&
                  hostLookUp(l, "fluid_synth_sysex", api.sysex) &&
                  hostLookUp(l, "fluid_synth_all_notes_off", api.allNotesOff) &&
                  hostLookUp(l, "fluid_synth_all_sounds_off", api.allSoundsOff) &&
                  hostLookUp(l, "fluid_synth_system_reset", api.systemReset) &&
                  hostLookUp(l, "fluid_synth_get_active_voice_count", api.activeVoiceCount) &&
                  hostLookUp(l, "fluid_set_log_function", api.setLogFunction);
        return ok ? &api : nullptr;
    }();
    return loaded;
}
