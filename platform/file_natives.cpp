// Natives of org.kwis.msp.io.File and FileSystem over the area file layer. Names arrive as
// byte arrays of KS C 5601 text that end at their NUL or at the array's end; each failure is
// logged with its own text before the exception is thrown.
#include <string>

#include "platform/area_files.h"
#include "platform/lcdui_natives.h"
#include "platform/nenv.h"
#include "vm/heap.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"
#include "vm/program.h"

using namespace lcdui;

namespace {

// Carries Java's file calls to the area layer and turns its negative answers into Java exceptions.
// Names are copied out of the Java heap by nameOf. An open file is a plain descriptor that open0
// pushes and the other File natives take back as argument 0. The FileSystem natives that work on
// one name share onName and onStatus, and reported decides which exception an answer calls for.
// Listing keeps state between calls: listInit0 fills the current program's ProgramListing, then
// listGetNext0 hands out one name per call. After a throw no result is pushed.
constexpr const char* kIOException = "java/io/IOException";
constexpr const char* kSecurityException = "java/lang/SecurityException";

// The name in a byte array; false, with the preallocated NullPointerException thrown, for
// none. The natives' arguments are checked to be byte arrays or null before they run.
bool nameOf(Ref array, std::string& out) {
    uint32_t length = 0;
    const uint8_t* bytes = primitiveArray(array, kByteArray, &length);
    if (!bytes) {
        throwPreallocated(PRE_NULL_POINTER);
        return false;
    }
    // The length is tested before the byte, so an array without a NUL is used whole and not read
    // past its end. The bytes 'a', 'b', 0, 'c' give n = 2; a NUL in front gives an empty name,
    // which is passed on as it is.
    size_t n = 0;
    while (n < length && bytes[n]) {
        n++;
    }
    // A copy of its own: the array's body can move at a collection, the string stays put.
    out.assign(reinterpret_cast<const char*>(bytes), n);
    return true;
}

// The log text is itself the format, so names go in only as arguments. The throw comes back to the
// caller like an ordinary call, and the native must then return without pushing.
void fail(const char* className, const char* log, const std::string& a = {},
          const std::string& b = {}) {
    osDepPrintf(log, a.c_str(), b.c_str());
    throwNew(className);
}

// Java's File modes to the handset's.
int32_t handsetMode(int32_t javaMode) {
    // An unlisted value becomes 0 instead of throwing here, so that open0 keeps one error path,
    // the answer of fileOpenInArea.
    switch (javaMode) {
    case 1: return MH_FS_READ;
    case 2: return MH_FS_APPEND;
    case 3: return MH_FS_TRUNCATE;
    case 4: return MH_FS_READ_WRITE;
    default: return 0; // refused by the area layer
    }
}

// Chooses the listing that listInit0 fills and listGetNext0 reads; the two meet only while the
// same program is current. Without a current program the index is 0.
int currentIndex() {
    const ProgramRecord* p = currentProgram();
    return p ? programIndex(p) : 0;
}

} // namespace

// --- File ----------------------------------------------------------------------------------

HM_NATIVE(Java_org_kwis_msp_io_File_open0) {
    NativeArgs a(3, false);
    std::string name;
    if (!nameOf(a.ref(0), name)) {
        return;
    }
    int32_t fd = fileOpenInArea(name.c_str(), handsetMode(a.i(1)), a.i(2));
    // -24 and -11 are picked out before the general test because they are negative too; after it
    // they would lose their own exception or text.
    if (fd == -24) {
        return fail(kSecurityException, "java/lang/SecurityException\n");
    }
    if (fd == -11) {
        return fail(kIOException, "java/io/IOException : filename is too long\n");
    }
    if (fd < 0) {
        return fail(kIOException, "java/io/IOException : cannot open file\n");
    }
    nativePush(uint32_t(fd));
}

HM_NATIVE(Java_org_kwis_msp_io_File_close0) {
    NativeArgs a(1, false);
    // A negative answer goes to Java as a value: a failed close throws nothing, unlike a failed
    // open, read, write or seek.
    nativePush(uint32_t(fileCloseDesc(a.i(0))));
}

HM_NATIVE(Java_org_kwis_msp_io_File_read0) {
    NativeArgs a(4, false);
    int32_t length = a.i(3);
    // Without an address the native ends here, before the descriptor is used, so the file is left
    // untouched.
    uint8_t* bytes = byteRange(a.ref(1), a.i(2), length);
    if (!bytes) {
        return;
    }
    int32_t n = fileReadDesc(a.i(0), bytes, length);
    // -23 is the one negative answer that is a result for Java, pushed as -1. It has to be tested
    // before n < 0, which would turn it into an exception.
    if (n == -23) {
        n = -1;
    } else if (n < 0) {
        return fail(kIOException, "java/io/IOException : cannot read File\n");
    }
    nativePush(uint32_t(n));
}

HM_NATIVE(Java_org_kwis_msp_io_File_write0) {
    NativeArgs a(4, false);
    int32_t length = a.i(3);
    const uint8_t* bytes = byteRange(a.ref(1), a.i(2), length);
    if (!bytes) {
        return;
    }
    int32_t n = fileWriteDesc(a.i(0), bytes, length);
    if (n < 0) {
        return fail(kIOException, "java/io/IOException : cannot Write File\n");
    }
    // The layer's count is passed on as it is; nothing here repeats the call when it is smaller
    // than length.
    nativePush(uint32_t(n));
}

HM_NATIVE(Java_org_kwis_msp_io_File_seek0) {
    NativeArgs a(2, false);
    int32_t position = a.i(1);
    // A negative position is refused without asking the layer and ends in the same exception as a
    // failed seek. Success pushes nothing.
    if (position < 0 || fileSeekDesc(a.i(0), position, 0) < 0) {
        fail(kIOException, "java/io/IOException : cannot seek File\n");
    }
}

HM_NATIVE(Java_org_kwis_msp_io_File_sizeOf0) {
    NativeArgs a(1, false);
    int32_t size = fileSizeDesc(a.i(0));
    if (size < 0) {
        return fail(kIOException, "java/io/IOException : cannot get size of file in File\n");
    }
    nativePush(uint32_t(size));
}

// --- FileSystem --------------------------------------------------------------------------

namespace {

// What a FileSystem native logs for the area layer's answers: refused for the area (-24,
// SecurityException), a path too long (-11, IOException), any other failure (IOException;
// none: the failure is the native's own answer). "%s" is the name and the new name.
struct Texts {
    const char* refused;
    // Logged without the names: a "%s" in it would print as an empty string.
    const char* tooLong;
    // With null here, reported returns true although r is negative, so the code after it has to
    // look at r itself.
    const char* failed;
};

// False after the log and the throw that the answer calls for.
bool reported(int32_t r, const Texts& t, const std::string& name, const std::string& newName = {}) {
    if (r == -24) {
        fail(kSecurityException, t.refused, name, newName);
    } else if (r == -11) {
        fail(kIOException, t.tooLong);
    } else if (r < 0 && t.failed) {
        // For r = -5 a native with a failed text throws and gets false; one without falls through
        // to true.
        fail(kIOException, t.failed, name, newName);
    } else {
        return true;
    }
    return false;
}

// A native over one name and an area: the area layer's answer, reported.
template <typename Op>
void onName(const Texts& texts, Op op) {
    NativeArgs a(2, false);
    std::string name;
    if (nameOf(a.ref(0), name)) {
        // The result is dropped because nothing follows: the natives built on this push no value,
        // whether the call worked or not.
        reported(op(name.c_str(), a.i(1)), texts, name);
    }
}

// The status of a name for the natives that ask about it; nothing is pushed after a throw.
template <typename Answer>
void onStatus(const Texts& texts, Answer answer) {
    NativeArgs a(2, false);
    std::string name;
    if (!nameOf(a.ref(0), name)) {
        return;
    }
    // Zeroed because answer also runs after a failed lookup and must not meet stray values.
    FileStatus st{0, 0, 0};
    int32_t r = fileStatInArea(name.c_str(), &st, a.i(1));
    if (reported(r, texts, name)) {
        answer(r, st, name);
    }
}

} // namespace

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_exists0) {
    // Failures other than the two that throw read as "does not exist".
    onStatus({"java/lang/SecurityException : cannot exists check %s \n",
              "java/io/IOException : file name is too long\n", nullptr},
             [](int32_t r, const FileStatus&, const std::string&) { nativePush(r == 0); });
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_isDirectory0) {
    onStatus({"java/lang/SecurityException : cannot get file type isDirectory %s \n",
              "java/io/IOException : directory name is too long\n", nullptr},
             [](int32_t r, const FileStatus& st, const std::string&) {
                 nativePush(r == 0 && st.isDirectory);
             });
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_isFile0) {
    // The test of r is needed: st starts zeroed, so !st.isDirectory alone could call a missing
    // name a file. For such a name isFile0 and isDirectory0 are both false.
    onStatus({"java/lang/SecurityException : cannot get file type isFile %s \n",
              "java/io/IOException : file name is too long\n", nullptr},
             [](int32_t r, const FileStatus& st, const std::string&) {
                 nativePush(r == 0 && !st.isDirectory);
             });
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_getCreationTime0) {
    onStatus({"java/lang/SecurityException : cannot get file creation time %s \n",
              "java/io/IOException : filename is too long\n", nullptr},
             [](int32_t r, const FileStatus& st, const std::string& name) {
                 // Directories are answered first, with -1 and no exception, whatever their time
                 // is; for a file a time of 0 counts as a failure.
                 if (r == 0 && st.isDirectory) {
                     nativePush(uint32_t(-1));
                 } else if (r < 0 || st.creationTime == 0) {
                     // Logged and thrown here, not in reported, because a zero time has to fail
                     // the same way although r is 0.
                     fail(kIOException, "java/io/IOException : cannot get file creation time %s \n",
                          name);
                 } else {
                     nativePush(uint32_t(st.creationTime));
                 }
             });
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_remove0) {
    onName({"java/lang/SecurityException : cannot remove %s \n",
            "java/io/IOException : filename is too long\n",
            "java/io/IOException : cannot remove file\n"},
           fileRemoveInArea);
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_rename0) {
    NativeArgs a(3, false);
    std::string from, to;
    // The second name is not looked at when the first one has thrown, so one call raises one
    // exception.
    if (nameOf(a.ref(0), from) && nameOf(a.ref(1), to)) {
        reported(fileRenameInArea(from.c_str(), to.c_str(), a.i(2)),
                 {"java/lang/SecurityException : cannot rename %s to %s \n",
                  "java/io/IOException : file(directory) name is too long\n",
                  "java/io/IOException : cannot rename %s to %s\n"},
                 from, to);
    }
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_makeDirectory___3BIV) {
    onName({"java/lang/SecurityException : cannot make directory %s \n",
            "java/io/IOException : directory name is too long\n",
            "java/io/IOException : cannot make directory \n"},
           fileMakeDirInArea);
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_removeDirectory___3BIV) {
    onName({"java/lang/SecurityException : cannot remove directory %s \n",
            "java/io/IOException : directory name is too long\n",
            "java/io/IOException : cannot remove directory \n"},
           fileRemoveDirInArea);
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_listInit0) {
    const int program = currentIndex();
    onName({"java/lang/SecurityException : cannot list directory entry %s \n",
            "java/io/IOException : directory name is too long\n", nullptr},
           [program](const char* name, int32_t area) {
               ProgramListing& listing = fileProgramListing(program);
               // Cleared before the layer is asked, so a new listing starts at its first name and
               // keeps nothing of an earlier, half-read one.
               listing = ProgramListing{};
               int32_t r = fileListNamesInArea(name, area, listing.names);
               // -24 and -11 are left to reported, which logs and throws for them; throwing here
               // as well would raise two exceptions for one failure. For the rest reported stays
               // silent, since its failed text is null.
               if (r < 0 && r != -24 && r != -11) {
                   throwNew(kIOException); // without a log
               }
               return r;
           });
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_listGetNext0) {
    ProgramListing& listing = fileProgramListing(currentIndex());
    // Holds for an empty listing too. The pushed 0 is Java's null and ends the list, and further
    // calls keep answering it.
    if (listing.next >= listing.names.size()) {
        return nativePush(0);
    }
    const std::string& name = listing.names[listing.next];
    Ref text = MN_newStringFromKSC5601(name.data(), int32_t(name.size()));
    if (!text) {
        return throwPreallocated(PRE_OUT_OF_MEMORY);
    }
    // Moved on only once the string exists: after an OutOfMemoryError the next call tries the same
    // name again.
    listing.next++;
    nativePush(text);
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_available0) {
    nativePush(uint32_t(MH_fsAvailableSpace()));
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_totalSpace) {
    nativePush(uint32_t(MH_fsTotalSpace()));
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_getMaxFilename0) {
    nativePush(uint32_t(kAreaPathLimit));
}

HM_NATIVE(Java_org_kwis_msp_io_FileSystem_getMaxSysFilename0) {
    nativePush(uint32_t(kAreaPathLimit));
}

// Nothing calls it; it answers 128 zero bytes.
HM_NATIVE(Java_org_kwis_msp_io_FileSystem_toKSC5601) {
    // Takes the argument off the stack by hand, as no NativeArgs is used here; its value is not
    // looked at.
    nativePop();
    Ref bytes = rvk_newArray(primitiveArrayClasses[kByteArray], 128);
    if (!bytes) {
        return throwPreallocated(PRE_OUT_OF_MEMORY);
    }
    nativePush(bytes);
}
