// SDL2 and FluidSynth, loaded when the first sound is made rather than linked: the programs and
// tests that carry the class image but never sound (the VM's among them) load neither library.
// Each entry has the type of the library's function of the same name.
#pragma once

#include <SDL.h>
#include <fluidsynth.h>

struct SdlApi {
    decltype(&SDL_AudioInit) AudioInit;
    decltype(&SDL_AudioQuit) AudioQuit;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
    decltype(&SDL_RWFromFile) RWFromFile;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
    decltype(&SDL_FreeWAV) FreeWAV;
    decltype(&SDL_BuildAudioCVT) BuildAudioCVT;
    decltype(&SDL_ConvertAudio) ConvertAudio;
};

struct FluidApi {
    decltype(&new_fluid_settings) newSettings;
    decltype(&delete_fluid_settings) deleteSettings;
    decltype(&fluid_settings_setnum) settingsSetnum;
    decltype(&new_fluid_synth) newSynth;
    decltype(&delete_fluid_synth) deleteSynth;
    decltype(&fluid_synth_sfload) sfload;
    decltype(&fluid_synth_write_s16) writeS16;
    decltype(&fluid_synth_noteon) noteon;
    decltype(&fluid_synth_noteoff) noteoff;
    decltype(&fluid_synth_key_pressure) keyPressure;
    decltype(&fluid_synth_cc) cc;
    decltype(&fluid_synth_program_change) programChange;
    decltype(&fluid_synth_channel_pressure) channelPressure;
    decltype(&fluid_synth_pitch_bend) pitchBend;
    decltype(&fluid_synth_sysex) sysex;
    decltype(&fluid_synth_all_notes_off) allNotesOff;
    decltype(&fluid_synth_all_sounds_off) allSoundsOff;
    decltype(&fluid_synth_system_reset) systemReset;
    decltype(&fluid_synth_get_active_voice_count) activeVoiceCount;
    decltype(&fluid_set_log_function) setLogFunction;
};

// The library's functions, loaded once; null when it or one of them is missing.
const SdlApi* sdlApi();
const FluidApi* fluidApi();
