// The launcher's settings: its three fields, the profile files that keep them in
// "WIPIProFiles" (records of '#', a tag, L = text length + 1 and the text with its NUL:
// tag 0 the JAR path, 1 the heap size in KB, 4 the Jlet), and what Run makes of them.
#pragma once

#include "handset/startup.h"

#include <string>

struct LauncherFields {
    std::string jarPath;  // becomes the class path
    std::string jletName; // becomes the argument text of the Jlet launcher
    std::string heapSize; // KB, as typed
};

// A field holds at most this many bytes (a record's length byte then holds L).
constexpr size_t kLauncherFieldMax = 254;
inline constexpr const char* kProfileFolder = "WIPIProFiles";
inline constexpr const char* kSkinFolder = "WIPISkines";
inline constexpr const char* kDefaultProfile = "default.vk";
inline constexpr const char* kLauncherSkin = "WIPISkines/default.skin";
inline constexpr const char* kJletLauncherClass = "org.kwis.msp.lcdui.Main";
inline constexpr const char* kDefaultJlet = "com.wnx.apm.ApmJlet";
constexpr int64_t kLauncherHeapMaxBytes = 1048576; // 1024 KB

// The file of a profile name: "WIPIProFiles/" and the name's last path component, so that
// no profile lands outside the folder. Empty for "", "." and "..", which name no file.
std::string profilePath(const std::string& name);
// The profile name that a file dialog's choice stands for: its last component, with ".vk"
// when it has no extension. Empty when it names no file.
std::string profileNameOfChoice(const std::string& chosen);

// Sets the start-up settings from the fields (class path, heap size, main class, argument
// text; a heap outside 90..1024 KB is reported on the console and replaced) and writes the
// profile. False when the name is refused or the file cannot be written.
bool profileSave(const LauncherFields& fields, const std::string& name, StartupSettings& settings);
// Reads the profile into the fields: records until the end, which empties every field it did
// not load (so does a record cut short); a bad record start or an unknown tag stops the read
// and keeps the other fields. Texts are cut at their NUL and at kLauncherFieldMax bytes.
// False when the profile cannot be opened (the fields are kept).
bool profileLoad(LauncherFields& fields, const std::string& name);

// On opening: the folders "WIPIProFiles" and "WIPISkines", an empty "default.vk" unless one
// can be read, then its load.
void launcherOpen(LauncherFields& fields, StartupSettings& settings);

enum class LauncherRunCheck { Ok, HeapTooSmall, HeapTooLarge, NoJlet };
// Run: the class path, the heap size (checked), the skin path (printed), the Jlet (checked).
// Anything but Ok keeps the dialog open; the settings taken before the failed check stay.
LauncherRunCheck launcherRun(const LauncherFields& fields, StartupSettings& settings);
