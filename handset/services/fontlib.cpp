/*
 * Loads a shared font library at run time and forwards font calls to it. A bind turns the given
 * name into a plain file name, joins it to a folder, loads that file and looks up the entry points
 * in a local table, which replaces the shared one once the lookups have succeeded. The wrappers
 * read the shared table at each call, so ids obtained before a rebind go to the new library
 * afterwards.
 */
#include "handset/services/fontlib.h"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "port/hostlib.h"

namespace {

struct FontLibrary {
    void* handle = nullptr;
    FnGetFont getFont = nullptr;
    FnGetFontMetric getHeight = nullptr;
    FnGetFontMetric getAscent = nullptr;
    FnGetFontMetric getDescent = nullptr;
    FnGetCharGlyph getGlyph = nullptr;
    FnGetCharInfo getInfo = nullptr;
};

// Either wholly null or wholly filled, since it is assigned only as a complete table; each wrapper
// can therefore test just its own pointer.
FontLibrary bound;

bool endsWithDll(std::string_view s) {
    if (s.size() < 4) return false;
    std::string_view tail = s.substr(s.size() - 4);
    const char* want = ".dll";
    // Setting bit 0x20 lowers an ASCII capital ('D' 0x44 becomes 'd' 0x64); the dot already has
    // that bit.
    for (int i = 0; i < 4; ++i)
        if ((tail[i] | 0x20) != want[i] && tail[i] != want[i]) return false;
    return true;
}

} // namespace

std::string fontLibraryFileName(const char* name) {
    if (!name || !*name) return "";
    std::string_view n(name);
    if (n.find('/') != n.npos || n.find('\\') != n.npos || n.find("..") != n.npos) return "";
    if (endsWithDll(n)) return std::string(n.substr(0, n.size() - 4)) + ".so";
    return std::string(n);
}

std::string programLibraryFolder() {
    char path[4096];
    // readlink writes no terminator, so one byte is held back for the zero stored at path[n].
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    std::string s(path);
    size_t slash = s.rfind('/');
    // "/opt/app/run" gives "/opt/app"; for "/run" the slash is at 0 and one character is kept,
    // giving "/" rather than an empty folder, which the bind would reject.
    return slash == std::string::npos ? "." : s.substr(0, slash == 0 ? 1 : slash);
}

int32_t fontLibraryBindIn(const std::string& folder, const char* name) {
    std::string file = fontLibraryFileName(name);
    if (file.empty() || folder.empty()) return -1;
    std::string path = folder + "/" + file;
    FontLibrary lib;
    // A path with a folder: the host layer loads exactly this file, searching nowhere else.
    lib.handle = hostLoadLibrary(path.c_str());
    if (!lib.handle) return -1;
    if (!hostLookUp(lib.handle, "_fnGetFont", lib.getFont) ||
        !hostLookUp(lib.handle, "_fnGetFontHeight", lib.getHeight) ||
        !hostLookUp(lib.handle, "_fnGetFontAscent", lib.getAscent) ||
        !hostLookUp(lib.handle, "_fnGetFontDescent", lib.getDescent) ||
        !hostLookUp(lib.handle, "_fnGetCharGlyph", lib.getGlyph) ||
        !hostLookUp(lib.handle, "_fnGetCharInfo", lib.getInfo)) {
        hostFreeLibrary(lib.handle);
        return -1;
    }
    // The previous library stays loaded: glyph images it handed out may still be in use.
    bound = lib;
    return 0;
}

int32_t fontLibraryBind(const char* name) {
    return fontLibraryBindIn(programLibraryFolder(), name);
}

// Unbound (only before the skin is loaded, or in tools without a skin) the wrappers answer
// an empty font instead of jumping through a null pointer.
int32_t MH_fntGetFont(int32_t face, int32_t style, int32_t size) {
    return bound.getFont ? bound.getFont(face, style, size) : 0;
}
int32_t MH_fntGetFontHeight(int32_t font) {
    return bound.getHeight ? bound.getHeight(font) : 0;
}
int32_t MH_fntGetFontAscent(int32_t font) {
    return bound.getAscent ? bound.getAscent(font) : 0;
}
int32_t MH_fntGetFontDescent(int32_t font) {
    return bound.getDescent ? bound.getDescent(font) : 0;
}
const uint16_t* MH_fntGetCharGlyph(int32_t font, uint16_t code, int32_t colour, int32_t key,
                                   int32_t* bytesPerRow) {
    if (!bound.getGlyph) {
        if (bytesPerRow) *bytesPerRow = 0;
        return nullptr;
    }
    return bound.getGlyph(font, code, colour, key, bytesPerRow);
}
int32_t MH_fntGetCharInfo(int32_t font, uint16_t code, FontCharInfo* info) {
    if (!bound.getInfo) {
        // Zeroing every field makes right - left an image width of 0, with no advance and no rows.
        if (info) *info = FontCharInfo{};
        return 0;
    }
    return bound.getInfo(font, code, info);
}
