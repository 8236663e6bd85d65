/*
 * Keeps the launcher's fields in profile files and turns them into startup settings. A profile is
 * a row of records: '#', a tag byte, a length byte, then the text with its NUL. launcherOpen
 * creates the folders and a missing default profile, then loads it into the fields. Saving
 * replaces a heap size out of range and carries on, while launcherRun reports it and stops.
 */
#include "handset/launcher_profile.h"

#include "handset/services/console.h"
#include "handset/services/ksc5601.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

enum : int { kTagJarPath = 0, kTagHeapSize = 1, kTagJlet = 4 };

// Cutting at the first NUL also drops the terminator that a loaded record carries.
std::string fieldText(std::string text) {
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    if (text.size() > kLauncherFieldMax) text.resize(kLauncherFieldMax);
    return text;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void writeRecord(std::FILE* f, int tag, const std::string& value) {
    std::string text = fieldText(value);
    // The length byte counts the NUL, so the text must not exceed 254 bytes: "abc" is stored with
    // length 4.
    unsigned char head[3] = {'#', static_cast<unsigned char>(tag),
                             static_cast<unsigned char>(text.size() + 1)};
    std::fwrite(head, 1, sizeof head, f);
    std::fwrite(text.c_str(), 1, text.size() + 1, f);
}

// The last path component; empty when that names no file.
std::string fileNameOf(const std::string& path) {
    // Folders are stripped so that profiles stay in the profile folder: "a/b.vk" gives "b.vk", and
    // "a/" gives nothing.
    size_t slash = path.rfind('/');
    std::string last = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (last == "." || last == "..") return {};
    return last;
}

} // namespace

std::string profilePath(const std::string& name) {
    std::string last = fileNameOf(name);
    return last.empty() ? last : std::string(kProfileFolder) + "/" + last;
}

std::string profileNameOfChoice(const std::string& chosen) {
    std::string last = fileNameOf(chosen);
    if (last.empty()) return last;
    // A dot that only starts the name is no extension.
    size_t dot = last.rfind('.');
    // "game" and ".game" both gain ".vk", while "game.txt" stays as it is.
    if (dot == std::string::npos || dot == 0) last += ".vk";
    return last;
}

bool profileSave(const LauncherFields& fields, const std::string& name, StartupSettings& settings) {
    std::string path = profilePath(name);
    if (path.empty()) return false;
    settings.classPath = fieldText(fields.jarPath);

    int64_t heapKb = 512;
    if (!fields.heapSize.empty()) {
        // The field is in kilobytes: "600" becomes 614400 bytes.
        int64_t bytes = leadingDecimal(fields.heapSize.c_str()) * 1024;
        if (bytes < kHeapMinBytes) {
            osDepPrintf(ksc("오류: Heap크기는 최소 %dKB이상이어야 합니다."), 90);
            osDepPrintf(ksc("기본 크기(%dKB)를 사용하겠습니다.\n"), 512);
            bytes = 512 * 1024;
        } else if (bytes > kLauncherHeapMaxBytes) {
            osDepPrintf(ksc("오류: Heap크기는 최대  %dKB까지 사용하실 수 있습니다."), 1024);
            osDepPrintf(ksc("기본 크기(%dKB)를 사용하겠습니다.\n"), 1024);
            bytes = kLauncherHeapMaxBytes;
        }
        heapKb = bytes / 1024;
    }
    settings.heapSize = static_cast<int32_t>(heapKb * 1024);
    settings.mainClass = kJletLauncherClass;
    settings.argumentText = fields.jletName.empty() ? kDefaultJlet : fieldText(fields.jletName);

    // The settings are already filled in here, so they change even when the file cannot be opened.
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    if (!fields.jarPath.empty()) writeRecord(f.get(), kTagJarPath, fields.jarPath);
    // Stores the size after correction, not the text typed; an empty field writes no record.
    if (!fields.heapSize.empty()) writeRecord(f.get(), kTagHeapSize, std::to_string(heapKb));
    if (!fields.jletName.empty()) writeRecord(f.get(), kTagJlet, fields.jletName);
    // The writes are buffered and their results not looked at, so a full disk may only show up in
    // this flush or the error flag.
    return std::fflush(f.get()) == 0 && !std::ferror(f.get());
}

bool profileLoad(LauncherFields& fields, const std::string& name) {
    std::string path = profilePath(name);
    if (path.empty()) return false;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    // Starts from the current fields, so when reading stops at a foreign byte, those not yet read
    // keep their values.
    LauncherFields read = fields;
    bool loaded[3] = {false, false, false};
    std::string* targets[3] = {&read.jarPath, &read.heapSize, &read.jletName};
    for (;;) {
        int start = std::fgetc(f.get());
        if (start == EOF) break;
        // Another byte where a record starts, or a tag above 4: what was read stays.
        if (start != '#') {
            fields = read;
            return true;
        }
        int tag = std::fgetc(f.get());
        if (tag == EOF) break;
        // These tags carry no length or text here; the next byte must start a new record.
        if (tag == 2 || tag == 3) continue;
        if (tag > 4) {
            fields = read;
            return true;
        }
        int length = std::fgetc(f.get());
        if (length == EOF) break;
        std::string text(static_cast<size_t>(length), '\0');
        // A record cut short is not stored, and its field is emptied below unless an earlier
        // record filled it.
        if (std::fread(text.data(), 1, text.size(), f.get()) != text.size()) break;
        // Only tags 0, 1 and 4 get this far, taking slots 0, 1 and 2.
        int slot = tag == kTagJarPath ? 0 : tag == kTagHeapSize ? 1 : 2;
        *targets[slot] = fieldText(std::move(text));
        loaded[slot] = true;
    }
    // The end, or a record cut short: the fields not loaded are emptied.
    for (int i = 0; i < 3; ++i)
        if (!loaded[i]) targets[i]->clear();
    fields = read;
    return true;
}

void launcherOpen(LauncherFields& fields, StartupSettings& settings) {
    mkdir(kProfileFolder, 0777);
    mkdir(kSkinFolder, 0777);
    std::string path = profilePath(kDefaultProfile);
    // Opened only to see whether it exists, so that a saved profile is not overwritten.
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
        std::fclose(f);
    else
        profileSave(fields, kDefaultProfile, settings);
    profileLoad(fields, kDefaultProfile);
}

LauncherRunCheck launcherRun(const LauncherFields& fields, StartupSettings& settings) {
    settings.classPath = fieldText(fields.jarPath);
    if (!fields.heapSize.empty()) {
        int64_t bytes = leadingDecimal(fields.heapSize.c_str()) * 1024;
        // Returning here leaves the class path already changed but the heap size as it was.
        if (bytes < kHeapMinBytes) return LauncherRunCheck::HeapTooSmall;
        if (bytes > kLauncherHeapMaxBytes) return LauncherRunCheck::HeapTooLarge;
        settings.heapSize = static_cast<int32_t>(bytes);
        // Tells a size the user typed from the default below, which has the same type and may even
        // be equal.
        settings.heapSizeGiven = true;
    } else {
        // The skin's MEMORY line may still set it.
        settings.heapSize = 524288;
        settings.heapSizeGiven = false;
    }
    settings.skinPath = kLauncherSkin;
    osDepPrintf("skin profile is %s\n", settings.skinPath.c_str());
    // Checked last, so the heap and skin settings are already in place when no jlet is named.
    if (fields.jletName.empty()) return LauncherRunCheck::NoJlet;
    settings.mainClass = kJletLauncherClass;
    settings.argumentText = fieldText(fields.jletName);
    return LauncherRunCheck::Ok;
}
