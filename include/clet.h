/*
 * clet.h - the interface between Handemu and a Clet, a native applet in C.
 *
 * A Clet is an x86-64 ELF shared object (shipped in its program's JAR as the member
 * "client.dll", or given to the emulator with "-DLL="). It exports
 *
 *     void __setnEnv(NEnv *env, MCClass **primitiveArrayClasses);
 *
 * which the emulator calls once after loading, and one export per native method of its Java
 * classes, named "Java_" + mangled class + "_" + mangled method (see "Export names" below).
 * Every native export has the form
 *
 *     void Java_Clet_paintClet(NEnv *env);
 *
 * It pops its Java arguments from the operand stack (last argument on top, the receiver
 * deepest), pushes its result if it has one, and returns. nEnvPop and nEnvPush below do that.
 *
 * The table NEnv
 * --------------
 * 231 pointer-sized slots in a fixed order. Slot 0 holds the address of the VM's operand-stack
 * pointer; every other slot holds a function. A slot's index is its byte offset in the
 * 32-bit handset's table divided by 4 (slot 13, MN_getInterfaceFinder, sat at +52 there).
 * The table is followed by two slots that hold its own address, then by the address of an
 * NEnvHost record (the arena base and the timer-event lookup; see below).
 *
 * The older build's table (NEnvOld) has 211 slots: slot 0 as here, then the same functions as
 * slots 15 to 224 of this table. It lacks the VM helpers (slots 1 to 14) and the slots from
 * MC_grpGetRGBFromPixel on (225 to 230). Both tables are written as structs below so that one
 * Clet source can be compiled against either: NEnv { vmSp; vm; api; ext } and
 * NEnvOld { vmSp; api }. A Clet built for the older table defines NENV_OLD_LAYOUT, which gives
 * the two slots whose older functions take other arguments (MC_grpRepaint, MC_netSocketBind)
 * their older types; the older build needs no __setnEnv and hands the table to every export.
 *
 * References and pointers
 * -----------------------
 * A Java reference (MCRef) is a 32-bit offset into the VM's arena, never a host address: the
 * arena holds a handle { body offset, link } at that offset, and the body starts with a header
 * word; arrays keep their length in the next word and their elements from byte 8. Bodies move
 * at every collection, so a body address is valid only until the next call that can allocate.
 * The arena itself is mapped anew at every boot: read its base through NEnvHost each time
 * (nEnvObjectBody and the other helpers below do). Frame buffers, images, shared buffers and
 * UI components are references too; nEnvData turns any of them into the address of its data.
 *
 * Asynchronous calls report through callbacks; a callback's parameter is the Clet's own
 * pointer, handed back unchanged. A call that ends the program (MC_kernelExit) does not
 * return: it unwinds the Clet's own frames, so build Clets with unwind tables (the default of
 * the x86-64 compilers).
 *
 * The header compiles as C99 and as C++.
 */
#ifndef HANDEMU_CLET_H
#define HANDEMU_CLET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NENV_SLOT_COUNT 231
#define NENV_OLD_SLOT_COUNT 211
/* Slot index k of the main table is slot k - NENV_OLD_SHIFT of the older table. */
#define NENV_OLD_SHIFT 14

/* --- Result codes ------------------------------------------------------------------------ */

#define MC_OK 0
#define MC_E_GENERAL (-1)
#define MC_E_BADHANDLE (-2) /* bad handle, or not the owner */
#define MC_E_BADPOS (-4)    /* bad position */
#define MC_E_EXISTS (-5)
#define MC_E_TOOLARGE (-6) /* file too large */
#define MC_E_BUSY (-7)
#define MC_E_DENIED (-8)    /* device busy or access denied */
#define MC_E_INVALID (-9)   /* invalid argument */
#define MC_E_ALREADY (-10)  /* already open or connected */
#define MC_E_LONGPATH (-11) /* path too long */
#define MC_E_NOTFOUND (-12)
#define MC_E_NOSLOT (-13)   /* no free slot */
#define MC_E_NOTCONN (-14)  /* not connected */
#define MC_E_NOTEMPTY (-15) /* directory not empty */
#define MC_E_UNSUPPORTED (-16)
#define MC_E_NOMEMORY (-17)
#define MC_E_SHORTBUF (-18)   /* buffer too small */
#define MC_E_WOULDBLOCK (-19) /* a callback follows */
#define MC_E_RECORDSIZE (-21) /* record too large */
#define MC_E_NORECORD (-22)
#define MC_E_EOF (-23)       /* end of data */
#define MC_E_ACCESS (-24)    /* access denied */
#define MC_E_NOPROGRAM (-25) /* four programs run, or four libraries are linked */

/* --- Event codes (the type word of the Clet's input handler) ----------------------------- */

#define MC_KEY_EVENT 1
#define MC_KEY_PRESSED 1
#define MC_KEY_RELEASED 2
#define MC_KEY_REPEATED 3
#define MC_KEY_TYPED 4
#define MC_POINTER_EVENT 2
#define MC_SMS_EVENT 4
#define MC_RSSI_EVENT 5
#define MC_BATT_EVENT 6
#define MC_CALL_EVENT 7
#define MC_ANN_EVENT 8
#define MC_SYSTEM_USER_EVENT 30 /* application events 30 to 39 */
#define MC_SYSTEM_EVENT_END 40
#define MC_REPAINT_EVENT 41
#define MC_TIMER_EVENT 42
#define MC_CALL_SERIALLY_EVENT 43
#define MC_APP_EVENT 100
#define MC_CHILDSTART_EVENT 101
#define MC_CHILDSTOP_EVENT 102
#define MC_ANNUNCIATOR_CHANGE_EVENT 103
#define MC_MEDIA_EVENT 4100
#define MC_USER_EVENT 20480
/* Program events: p1 and p2 go unchanged to nEnvTimerOfEvent, MC_netHandleEvent or
 * MC_sioHandleEvent. */
#define CLET_TIMER_EVENT 4097  /* p1: the timer's event id, p2: the low word of its parameter */
#define CLET_NET_EVENT 4098    /* p1: the descriptor's identity (0: the data session), p2: bits */
#define CLET_SERIAL_EVENT 4099 /* p1: the descriptor's identity, p2: the event code */

/* Socket event bits of CLET_NET_EVENT. */
#define MC_NET_SESSION_OPENED 0x01
#define MC_NET_SESSION_FAILED 0x02
#define MC_NET_CONNECTED 0x04
#define MC_NET_CLOSED 0x08
#define MC_NET_READABLE 0x10
#define MC_NET_WRITABLE 0x20

/* Handset keys: the digits, '*' and '#' are their characters. */
#define MC_KEY_UP (-1)
#define MC_KEY_DOWN (-2)
#define MC_KEY_LEFT (-3)
#define MC_KEY_RIGHT (-4)
#define MC_KEY_SELECT (-5)
#define MC_KEY_SOFT1 (-6)
#define MC_KEY_SOFT2 (-7)
#define MC_KEY_SOFT3 (-8)
#define MC_KEY_SEND (-10)
#define MC_KEY_END (-11)
#define MC_KEY_POWER (-12)
#define MC_KEY_SIDE_UP (-13)
#define MC_KEY_SIDE_DOWN (-14)
#define MC_KEY_SIDE_SEL (-15)
#define MC_KEY_CLEAR (-16)
#define MC_KEY_FLIPDOWN (-17)
#define MC_KEY_FLIPUP (-18)

/* Access areas of the file and database functions. */
#define MC_PRIVATE_ACCESS 1
#define MC_SHARED_ACCESS 2
#define MC_SYSTEM_ACCESS 3

/* File open modes. */
#define MC_FILE_READ 1
#define MC_FILE_APPEND 2
#define MC_FILE_TRUNCATE 4
#define MC_FILE_READ_WRITE 8

/* Rights bits of MC_kernelGetAccessLevel. */
#define MC_DIR_SYS_READ_REQ_MASK 0x01
#define MC_DIR_SYS_WRITE_REQ_MASK 0x02
#define MC_DIR_SHARED_READ_REQ_MASK 0x04
#define MC_DIR_SHARED_WRITE_REQ_MASK 0x08
#define MC_NETWORK_ACCESS_REQ_MASK 0x10
#define MC_SERIAL_ACCESS_REQ_MASK 0x20
#define MC_SYSTEM1_ACCESS_REQ_MASK 0x40
#define MC_SYSTEM2_ACCESS_REQ_MASK 0x80

/* Entries of the primitiveArrayClasses table that __setnEnv receives (newarray type codes);
 * they are filled at every boot, so read them when a native runs. */
#define MC_T_BOOLEAN 4
#define MC_T_CHAR 5
#define MC_T_FLOAT 6
#define MC_T_DOUBLE 7
#define MC_T_BYTE 8
#define MC_T_SHORT 9
#define MC_T_INT 10
#define MC_T_LONG 11

/* Program types of MC_kernelGetProgramTypes. */
#define MC_PRGTYPE_JAVAAPP 1
#define MC_PRGTYPE_CAPP 2
#define MC_PRGTYPE_CDLL 3
#define MC_PRGTYPE_JAVADLL 4
#define MC_PRGTYPE_JAVASYSDLL 5

/* Graphics context items of MC_grpSetContext and MC_grpGetContext. */
#define MC_GRP_CLIP 0        /* const MCRect * relative to the origin, or NULL: clipping off */
#define MC_GRP_FOREGROUND 1  /* pixel */
#define MC_GRP_BACKGROUND 2  /* pixel */
#define MC_GRP_TRANSPARENT 3 /* pixel, or -1 */
#define MC_GRP_BLEND 4       /* level 0..254, 255 off */
#define MC_GRP_FONT 7
#define MC_GRP_STROKE 8  /* 1 dotted */
#define MC_GRP_XOR 9     /* non-zero: exclusive-or drawing */
#define MC_GRP_ORIGIN 10 /* const MCPoint *, or NULL */

/* --- Types ---------------------------------------------------------------------------------- */

typedef uint32_t MCRef;         /* a Java reference: an arena offset */
typedef MCRef MCFrameBuffer;    /* frame buffer record, by reference */
typedef MCRef MCImage;          /* decoded image record, by reference */
typedef MCRef MCComponent;      /* UI component instance, by reference */
typedef MCRef MCCanvas;         /* UI canvas, by reference */
typedef int32_t MCFont;         /* the font library's id */
typedef struct MCClass MCClass; /* a class slot of the VM (opaque) */
typedef struct MCField MCField;
typedef struct MCMethod MCMethod;
typedef struct MCMediaClip MCMediaClip;
typedef struct MCComponentClass MCComponentClass;

/* Rectangle of a clip: right and bottom edges exclusive. */
typedef struct MCRect {
    int32_t x0, y0, x1, y1;
} MCRect;

typedef struct MCPoint {
    int32_t x, y;
} MCPoint;

/* A frame buffer record (nEnvData of an MCFrameBuffer). */
typedef struct MCFrameBufferRecord {
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t bitsPerPixel;
    MCRef pixels; /* the pixel array */
} MCFrameBufferRecord;

/* Sixteen words that the Clet owns; set up with MC_grpInitContext, changed by item. */
typedef struct MCGraphicsContext {
    int32_t word[16];
} MCGraphicsContext;

/* The LCD description of MC_grpGetDisplayInfo. */
typedef struct MCLcdInfo {
    int32_t bitsPerPixel;
    int32_t depth;
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t flags;
    int32_t redMask;
    int32_t blueMask;
    int32_t greenMask;
} MCLcdInfo;

/* MC_fileGetInfo's record. */
typedef struct MCFileInfo {
    int32_t isDirectory;
    int32_t creationTime; /* seconds */
    int32_t size;
} MCFileInfo;

/* Broken-down time of the DateTime component (as struct tm's first nine fields). */
typedef struct MCTm {
    int32_t second, minute, hour, day, month, year, weekday, yearDay, isDaylight;
} MCTm;

/*
 * A Clet timer: set up with rvk_defTimer, armed with rvk_setTimer. It lives in the Clet's
 * memory; the VM links it into its timer queue while it is armed. When it expires the Clet
 * receives CLET_TIMER_EVENT; nEnvTimerOfEvent gives the record back, and the Clet calls its
 * callback. The first four fields belong to the VM.
 */
typedef struct MCTimer MCTimer;
typedef void (*MC_TimerCB)(MCTimer* timer, void* param);
struct MCTimer {
    int32_t kind; /* 1: a Clet timer */
    void* next;
    void* callback;
    int64_t due;
    void* param;   /* given to rvk_setTimer */
    void* program; /* the owning program */
    MC_TimerCB cb; /* given to rvk_defTimer */
};

/* Callbacks. */
typedef void (*MC_NetCB)(int32_t handle, int32_t result, void* param);
typedef void (*MC_NetSessionCB)(int32_t status, void* param);
typedef void (*MC_HostAddrCB)(int32_t address, void* param); /* -1: the lookup failed */
typedef void (*MC_HttpCB)(int32_t handle, int32_t socket, int32_t status, void* param);
typedef void (*MC_SerialCB)(int32_t handle, int32_t result, void* param);
typedef void (*MC_ClipCB)(MCMediaClip* clip, int32_t status);
typedef int32_t (*MC_DbCompare)(const void* record, const void* pivot);
typedef int32_t (*MC_DbFilter)(const void* record);
typedef void (*MC_ComponentCB)(MCComponent component, int32_t argument, void* user);
typedef int32_t (*MC_ComponentHook)(MCComponent component, int32_t type, int32_t p1, int32_t p2);

/* --- MNInterface ----------------------------------------------------------------------------- */

/* The native-interface record of MN_getInterface("MNInterface", 1, 0). */
typedef struct MNInterface {
    const char* name; /* "MNInterface" */
    void* reserved[5];
    MCRef (*rvk_newString)(const char* bytes, int32_t length);
    char* (*MN_getStringChars)(MCRef string, char* buffer, int32_t size);
    void (*MN_throwNew)(const char* className, const char* message);
    void (*MN_throwException)(MCRef exception, const char* message);
    void* (*memCheckAlloc)(uint32_t bytes);
    void* (*memCheckCalloc)(uint32_t bytes);
    void* (*MN_getHeapMark)(void);
    int32_t (*MN_releaseHeap)(void* mark);
    MCRef (*rvk_newObject)(MCClass* cls);
    MCRef (*MN_newArray)(MCClass* arrayClass, int32_t length);
    const char* (*MN_findClass)(MCClass** cls, const char* name);
    MCClass* (*MN_getObjectClass)(MCRef object);
    int32_t (*MN_isInstanceOf)(MCClass* cls, MCRef object);
    int32_t (*MN_stringToKSC5601)(MCRef string, char* buffer, int32_t size);
    MCRef (*MN_newStringFromKSC5601)(const char* bytes, int32_t length);
    int32_t (*MN_reservedA)(void);
    MCField* (*rvk_findField)(MCClass* cls, const char* key);
    void (*MN_markBillSocket)(MCRef socket);
    void (*MN_reservedD)(void);
    int32_t (*MN_reservedB)(void);
    MCMethod* (*rvk_findMethod)(MCClass* cls, const char* key);
    const char* (*arrayClassOf)(MCClass** arrayClass, MCClass* elementClass);
    int32_t (*MN_reservedC)(void);
    MCRef (*newMultiArray)(MCRef* result, MCClass* arrayClass, int32_t levels);
} MNInterface;

#define MN_INTERFACE_NAME "MNInterface"
#define MN_INTERFACE_MAJOR 1
#define MN_INTERFACE_MINOR 0

/* The one-word records of slots 13 and 14. */
typedef struct MNInterfaceFinder {
    MNInterface* (*getInterface)(const char* name, int32_t major, int32_t minor);
} MNInterfaceFinder;

/* --- The table ----------------------------------------------------------------------------- */

/* Slots 1 to 14: the VM helpers (only in the main table). */
typedef struct NEnvVm {
    void (*MN_throwException)(MCRef exception, const char* message); /* 1: NULL: OutOfMemoryError */
    void (*MN_throwNew)(const char* className, const char* message);
    void* (*MN_getHeapMark)(void);
    int32_t (*MN_releaseHeap)(void* mark); /* 1 released to the mark, 0 mark below the top */
    MCRef (*rvk_newString)(const char* bytes, int32_t length);
    int32_t (*MN_getArrayLength)(MCRef array);
    void* (*memCheckAlloc)(uint32_t bytes); /* scratch blocks, given back by MN_releaseHeap */
    void* (*memCheckCalloc)(uint32_t bytes);
    MCRef (*MN_newArray)(MCClass* arrayClass, int32_t length);
    char* (*MN_getStringChars)(MCRef string, char* buffer, int32_t size);
    const char* (*MN_findClass)(MCClass** cls, const char* name); /* 0, or the exception class */
    MCRef (*rvk_newObject)(MCClass* cls);
    const MNInterfaceFinder* (*MN_getInterfaceFinder)(void);
    const MNInterfaceFinder* (*MN_getSecureInterfaceFinder)(void); /* 14 */
} NEnvVm;

/* Slots 15 to 224 of the main table, 1 to 210 of the older one. */
typedef struct NEnvApi {
    /* kernel */
    int (*osDepPrintf)(const char* format, ...);              /* 15 */
    int (*stdSprintf)(char* buffer, const char* format, ...); /* the C library's sprintf */
    int32_t (*MC_kernelExecute)(const char* execString, int32_t argc, ...);
    int32_t (*MC_kernelStubA)(void);
    int32_t (*MC_kernelStubB)(void);
    int32_t (*MC_kernelStubC)(void); /* 20 */
    void (*MC_kernelExit)(int32_t exitValue);
    int32_t (*MC_kernelStopProgram)(int32_t programId);
    int32_t (*MC_kernelGetExecNames)(const char* key2, const char* key3, const char* key4,
                                     char* buffer, int32_t size);
    void (*rvk_defTimer)(MCTimer* timer, MC_TimerCB cb);
    int32_t (*rvk_setTimer)(MCTimer* timer, int64_t ms, void* param); /* 25: -1 armed already */
    void (*rvk_unsetTimer)(MCTimer* timer);
    MCRef (*MC_kernelCreateSharedBuf)(const char* name, int32_t size);
    MCRef (*MC_kernelGetSharedBuf)(const char* name);
    MCRef (*MC_kernelResizeSharedBuf)(MCRef buffer, int32_t size);
    int32_t (*MC_kernelGetSharedBufSize)(MCRef buffer); /* 30 */
    MCRef (*rvk_allocSysBytes)(int32_t bytes);          /* a byte array the program owns */
    void (*rvk_releaseSysObject)(MCRef object);
    int32_t (*MC_kernelGetTotalMemory)(void);
    int32_t (*MC_kernelGetFreeMemory)(void);
    int32_t (*MC_kernelGetCurProgramID)(void); /* 35 */
    int32_t (*MC_kernelGetParentProgramID)(void);
    int32_t (*MC_kernelGetAppManagerID)(void);
    int32_t (*MC_kernelGetProgramTypes)(int32_t* types, int32_t bytes);
    int32_t (*MC_kernelGetAccessLevel)(void);
    int32_t (*MC_kernelGetProgramName)(char* buffer, int32_t size); /* 40 */
    int64_t (*osDepCurrentTimeMillis)(void);
    int32_t (*MC_kernelGetSystemProperty)(const char* key, char* buffer, int32_t size);
    int32_t (*MC_kernelSetSystemProperty)(const char* key, const char* value);
    int32_t (*MC_kernelGetResourceID)(const char* name, int32_t* size);
    int32_t (*MV_programReadResource)(int32_t handle, MCRef byteArray, int32_t size); /* 45 */

    /* graphics */
    int32_t (*MC_grpGetImageProperty)(MCImage image, int32_t code);
    MCFrameBuffer (*MC_grpGetImageFrameBuffer)(MCImage image);
    MCFrameBuffer (*MC_grpGetScreenFrameBuffer)(int32_t display);
    void (*MC_grpDestroyOffScreenFrameBuffer)(MCFrameBuffer fb);
    MCFrameBuffer (*MC_grpCreateOffScreenFrameBuffer)(int32_t width, int32_t height); /* 50 */
    void (*MC_grpInitContext)(MCGraphicsContext* ctx);
    void (*MC_grpSetContext)(MCGraphicsContext* ctx, int32_t item, const void* value);
    void (*MC_grpGetContext)(MCGraphicsContext* ctx, int32_t item, void* out);
    void (*MC_grpPutPixel)(MCFrameBuffer fb, int32_t x, int32_t y, MCGraphicsContext* ctx);
    void (*MC_grpDrawLine)(MCFrameBuffer fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           MCGraphicsContext* ctx); /* 55 */
    void (*MC_grpDrawRect)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                           MCGraphicsContext* ctx);
    void (*MC_grpFillRect)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                           MCGraphicsContext* ctx);
    void (*MC_grpCopyFrameBuffer)(MCFrameBuffer dst, int32_t x, int32_t y, int32_t w, int32_t h,
                                  MCFrameBuffer src, int32_t sx, int32_t sy,
                                  MCGraphicsContext* ctx);
    void (*MC_grpDrawImage)(MCFrameBuffer dst, int32_t x, int32_t y, int32_t w, int32_t h,
                            MCImage image, int32_t sx, int32_t sy, MCGraphicsContext* ctx);
    void (*MC_grpCopyArea)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                           int32_t sy, MCGraphicsContext* ctx); /* 60 */
    void (*MC_grpDrawArc)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                          int32_t start, int32_t extent, MCGraphicsContext* ctx);
    void (*MC_grpFillArc)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                          int32_t start, int32_t extent, MCGraphicsContext* ctx);
    void (*MC_grpDrawString)(MCFrameBuffer fb, int32_t x, int32_t y, const char* text,
                             int32_t length, MCGraphicsContext* ctx); /* -1: up to the NUL */
    void (*MC_grpDrawUnicodeString)(MCFrameBuffer fb, int32_t x, int32_t y, const uint16_t* chars,
                                    int32_t count, MCGraphicsContext* ctx);
    void (*MC_grpGetRGBPixels)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                               uint32_t* rgb, int32_t stride); /* 65 */
    void (*MC_grpSetRGBPixels)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                               const uint32_t* rgb, int32_t stride, MCGraphicsContext* ctx);
    void (*MC_grpFlushLcd)(int32_t display, MCFrameBuffer fb, int32_t x, int32_t y, int32_t w,
                           int32_t h);
    int32_t (*MC_grpGetPixelFromRGB)(int32_t r, int32_t g, int32_t b);
    int32_t (*MC_grpGetDisplayInfo)(int32_t display, MCLcdInfo* info);
#ifdef NENV_OLD_LAYOUT
    /* The older table's form has no display number: the main screen. */
    void (*MC_grpRepaint)(int32_t x, int32_t y, int32_t w, int32_t h);
#else
    void (*MC_grpRepaint)(int32_t display, int32_t x, int32_t y, int32_t w, int32_t h); /* 70 */
#endif
    MCFont (*MC_grpGetFont)(int32_t face, int32_t style, int32_t size);
    int32_t (*MC_grpGetFontHeight)(MCFont font);
    int32_t (*MC_grpGetFontAscent)(MCFont font);
    int32_t (*MC_grpGetFontDescent)(MCFont font);
    int32_t (*MC_grpGetStringWidth)(MCFont font, const char* text, int32_t length); /* 75 */
    int32_t (*MC_grpGetUnicodeStringWidth)(MCFont font, const uint16_t* chars, int32_t count);
    int32_t (*MC_grpCreateImage)(MCImage* image, MCRef bytes, int32_t start, int32_t length);
    void (*MC_grpDestroyImage)(MCImage image);
    int32_t (*MC_grpDecodeNextImage)(MCImage image);
    MCRef (*MC_grpEncodeImage)(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                               int32_t* length); /* 80: a byte array holding a BMP */
    int32_t (*MC_evtPost)(int32_t target, int32_t code, int32_t p1, int32_t p2);

    /* input method */
    int32_t (*MC_imeGetModeCount)(void);
    const char* const* (*MC_imeGetModeNames)(void);
    int32_t (*MC_imeSetMode)(int32_t mode);
    int32_t (*MC_imeGetMode)(void); /* 85 */
    int32_t (*MC_imeHandleKey)(int32_t key, int32_t type, char* committed, int32_t* committedLength,
                               char* pending, int32_t* pendingLength);

    /* UI components */
    MCCanvas (*MC_uiCreateCanvas)(void);
    MCComponentClass* (*MC_uiLookupClass)(const char* name);
    MCComponent (*MC_uiCreateComponent)(MCCanvas* canvas, MCComponentClass* cls);
    int32_t (*MC_uiDestroyComponent)(MCComponent c); /* 90 */
    void (*MC_uiRepaintArea)(MCComponent c, int32_t x, int32_t y, int32_t w, int32_t h);
    void (*MC_uiPaintComponent)(MCComponent c, MCGraphicsContext* ctx);
    const char* (*MC_uiGetClassName)(MCComponent c);
    int32_t (*MC_uiInstanceOf)(MCComponent c, const char* className);
    int32_t (*MC_uiHandleEvent)(MCComponent c, int32_t type, int32_t p1, int32_t p2); /* 95 */
    void (*MC_uiSetBounds)(MCComponent c, int32_t x, int32_t y, int32_t w, int32_t h,
                           int32_t flags);
    void (*MC_uiGetBounds)(MCComponent c, int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    int32_t (*MC_uiSetFocus)(MCComponent c, int32_t focus);
    void* (*MC_uiSetUserData)(MCComponent c, void* data);
    void* (*MC_uiGetUserData)(MCComponent c); /* 100 */
    MC_ComponentCB (*MC_uiSetCallback)(MCComponent c, int32_t index, MC_ComponentCB cb, void* user);
    MC_ComponentHook (*MC_uiSetEventHook)(MCComponent c, MC_ComponentHook hook);
    MCFont (*MC_uiSetFont)(MCComponent c, MCFont font);
    MCFont (*MC_uiGetFont)(MCComponent c);
    void (*MC_uiSetForeground)(MCComponent c, int32_t rgb); /* 105 */
    void (*MC_uiSetBackground)(MCComponent c, int32_t rgb);
    void (*MC_uiLabelSetText)(MCComponent label, const char* text);
    const char* (*MC_uiLabelGetText)(MCComponent label);
    int32_t (*MC_uiLabelSetAlign)(MCComponent label, int32_t alignment);
    int32_t (*MC_uiDateTimeSetMode)(MCComponent dt, int32_t mode); /* 110 */
    void (*MC_uiDateTimeSetTm)(MCComponent dt, const MCTm* tm);
    void (*MC_uiDateTimeSetTime)(MCComponent dt, int32_t seconds);
    void (*MC_uiDateTimeGetTm)(MCComponent dt, MCTm* tm);
    int32_t (*MC_uiMenuAddItem)(MCComponent menu, const char* text, MCImage image);
    int32_t (*MC_uiMenuGetItem)(MCComponent menu, int32_t index, char* buffer, int32_t length,
                                MCImage* image); /* 115 */
    int32_t (*MC_uiMenuRemoveItem)(MCComponent menu, int32_t index);
    int32_t (*MC_uiMenuSetSelected)(MCComponent menu, int32_t index);
    int32_t (*MC_uiMenuGetSelected)(MCComponent menu);
    int32_t (*MC_uiTextInsert)(MCComponent text, int32_t position, const char* string, int32_t n);
    int32_t (*MC_uiTextDelete)(MCComponent text, int32_t position, int32_t n); /* 120 */
    int32_t (*MC_uiTextGetMaxLength)(MCComponent text);
    int32_t (*MC_uiTextSetMaxLength)(MCComponent text, int32_t maxLength);
    int32_t (*MC_uiTextGetLength)(MCComponent text);
    int32_t (*MC_uiTextGetText)(MCComponent text, int32_t ignored, char* buffer, int32_t n);
    int32_t (*MC_uiListAddItem)(MCComponent list, const char* text, MCImage image); /* 125 */
    int32_t (*MC_uiListGetItem)(MCComponent list, int32_t index, char* buffer, int32_t length,
                                MCImage* image);
    int32_t (*MC_uiListRemoveItem)(MCComponent list, int32_t index);
    int32_t (*MC_uiListSetSelected)(MCComponent list, int32_t index);
    int32_t (*MC_uiListGetSelected)(MCComponent list);

    /* network */
    int32_t (*MC_netConnect)(MC_NetSessionCB cb, void* param); /* 130 */
    void (*MC_netClose)(void);
    int32_t (*MC_netSocket)(int32_t domain, int32_t type);
#ifdef NENV_OLD_LAYOUT
    int32_t (*MC_netSocketBind)(int32_t handle, int32_t port); /* any address */
#else
    int32_t (*MC_netSocketBind)(int32_t handle, int32_t address, int32_t port);
#endif
    int32_t (*MC_netSocketConnect)(int32_t handle, int32_t address, int32_t port, MC_NetCB cb,
                                   void* param);
    int32_t (*MC_netSocketWrite)(int32_t handle, const void* data, int32_t length); /* 135 */
    int32_t (*MC_netSocketRead)(int32_t handle, void* buffer, int32_t size);
    int32_t (*MC_netSocketSendTo)(int32_t handle, const void* data, int32_t length, int32_t address,
                                  int32_t port);
    int32_t (*MC_netSocketRcvFrom)(int32_t handle, void* buffer, int32_t size, int32_t* address,
                                   int16_t* port);
    int32_t (*MC_netSetWriteCB)(int32_t handle, MC_NetCB cb, void* param);
    int32_t (*MC_netSetReadCB)(int32_t handle, MC_NetCB cb, void* param); /* 140 */
    int32_t (*MC_netSocketClose)(int32_t handle);
    int32_t (*MC_netGetMaxPacketLength)(void);
    int32_t (*MC_netGetHostAddr)(int32_t server, const char* name, MC_HostAddrCB cb, void* param);
    int32_t (*MC_netNotSupported)(int32_t any, int32_t flag);

    /* HTTP */
    int32_t (*MC_httpOpen)(const char* url); /* 145 */
    int32_t (*MC_httpConnect)(int32_t handle, MC_HttpCB cb, void* param);
    int32_t (*MC_httpSetRequestMethod)(int32_t handle, const char* method, const void* body,
                                       int32_t bodyLength);
    int32_t (*MC_httpGetRequestMethod)(int32_t handle, char* buffer, int32_t size);
    int32_t (*MC_httpSetRequestProperty)(int32_t handle, const char* name, const char* value);
    int32_t (*MC_httpGetRequestProperty)(int32_t handle, const char* name, char* buffer,
                                         int32_t size); /* 150 */
    int32_t (*MC_httpSetProxy)(int32_t handle, int32_t address, int32_t port);
    int32_t (*MC_httpGetProxy)(int32_t handle, int32_t* address, int32_t* port);
    int32_t (*MC_httpGetResponseCode)(int32_t handle);
    int32_t (*MC_httpGetResponseMessage)(int32_t handle, char* buffer, int32_t size);
    int32_t (*MC_httpGetHeaderField)(int32_t handle, const char* name, char* buffer,
                                     int32_t size); /* 155 */
    int32_t (*MC_httpGetLength)(int32_t handle);
    int32_t (*MC_httpGetType)(int32_t handle, char* buffer, int32_t size);
    int32_t (*MC_httpGetEncoding)(int32_t handle, char* buffer, int32_t size);
    int32_t (*MC_httpClose)(int32_t handle);
    void (*MC_netHandleEvent)(int32_t descriptor, int32_t bits); /* 160: on CLET_NET_EVENT */

    /* serial */
    int32_t (*MC_sioOpen)(int32_t port, const char* options);
    int32_t (*MC_sioWrite)(int32_t handle, const void* data, int32_t length);
    int32_t (*MC_sioRead)(int32_t handle, void* buffer, int32_t length);
    int32_t (*MC_sioSetReadCB)(int32_t handle, MC_SerialCB cb, void* param);
    int32_t (*MC_sioSetWriteCB)(int32_t handle, MC_SerialCB cb, void* param); /* 165 */
    int32_t (*MC_sioClose)(int32_t handle);
    void (*MC_sioHandleEvent)(int32_t descriptor, int32_t code); /* on CLET_SERIAL_EVENT */

    /* files */
    int32_t (*MC_fileOpen)(const char* name, int32_t mode, int32_t area);
    int32_t (*MC_fileRead)(int32_t fd, void* buffer, int32_t n);
    int32_t (*MC_fileWrite)(int32_t fd, const void* buffer, int32_t n); /* 170 */
    int32_t (*MC_fileClose)(int32_t fd);
    int32_t (*MC_fileSeek)(int32_t fd, int32_t position, int32_t whence);
    int32_t (*MC_fileGetInfo)(const char* name, MCFileInfo* info, int32_t area);
    int32_t (*MC_fileRemove)(const char* name, int32_t area);
    int32_t (*MC_fileRename)(const char* oldName, const char* newName, int32_t area); /* 175 */
    int32_t (*MC_fileMakeDir)(const char* name, int32_t area);
    int32_t (*MC_fileRemoveDir)(const char* name, int32_t area);
    int32_t (*MC_fileListDir)(const char* name, char* buffer, int32_t size, int32_t area);
    int32_t (*MC_fileGetTotalSpace)(void);
    int32_t (*MC_fileGetFreeSpace)(void); /* 180 */

    /* media */
    MCMediaClip* (*MC_mdaClipCreate)(const char* type, int32_t ringSize, MC_ClipCB cb);
    int32_t (*MC_mdaClipFree)(MCMediaClip* clip);
    int32_t (*MC_mdaClipSetNotifyLevel)(MCMediaClip* clip, int32_t percent);
    int32_t (*MC_mdaClipGetType)(MCMediaClip* clip, char* buffer, int32_t size);
    int32_t (*MC_mdaClipPutData)(MCMediaClip* clip, const void* data, int32_t length); /* 185 */
    int32_t (*MC_mdaClipPutToneData)(MCMediaClip* clip, const void* data, int32_t length);
    int32_t (*MC_mdaClipPutFreqToneData)(MCMediaClip* clip, const void* data, int32_t length);
    int32_t (*MC_mdaClipReserved)(void);
    int32_t (*MC_mdaClipGetDataSize)(MCMediaClip* clip);
    int32_t (*MC_mdaClipClearData)(MCMediaClip* clip); /* 190 */
    int32_t (*MC_mdaPlay)(MCMediaClip* clip, int32_t repeat);
    int32_t (*MC_mdaPause)(MCMediaClip* clip);
    int32_t (*MC_mdaResume)(MCMediaClip* clip);
    int32_t (*MC_mdaStop)(MCMediaClip* clip);
    int32_t (*MC_mdaNotSupported)(void); /* 195 */
    int32_t (*MC_mdaGetVolume)(void);
    int32_t (*MC_mdaSetVolume)(int32_t volume);
    int32_t (*MC_mdaVibrate)(int32_t first, int32_t second);

    /* record databases */
    int32_t (*MC_dbOpenDataBase)(const char* name, int32_t recordSize, int32_t create,
                                 int32_t area);
    int32_t (*MC_dbCloseDataBase)(int32_t db); /* 200 */
    int32_t (*MC_dbDeleteDataBase)(const char* name, int32_t area);
    int32_t (*MC_dbInsertRecord)(int32_t db, const void* data, int32_t length);
    int32_t (*MC_dbSelectRecord)(int32_t db, int32_t id, void* buffer, int32_t size);
    int32_t (*MC_dbUpdateRecord)(int32_t db, int32_t id, const void* data, int32_t length);
    int32_t (*MC_dbDeleteRecord)(int32_t db, int32_t id); /* 205 */
    int32_t (*MC_dbListRecordsUnfiltered)(int32_t db, int32_t* ids, int32_t capacity);
    int32_t (*MC_dbSortRecords)(int32_t db, int32_t* ids, int32_t capacity, MC_DbCompare compare,
                                MC_DbFilter filter);
    int32_t (*MC_dbGetDataBaseArea)(const char* name);
    int32_t (*MC_dbGetNumberOfRecords)(int32_t db);
    int32_t (*MC_dbGetRecordSize)(int32_t db); /* 210 */
    int32_t (*MC_dbListDataBases)(char* buffer, int32_t size);

    /* resources, byte order, addresses */
    /* A new byte array (a reference, above 0) holding the member of the Clet's archive; 0 when
     * the archive cannot be opened, -1 when the member is missing, -17 out of memory. */
    int32_t (*MC_kernelGetJarResource)(const char* name, int32_t* size);
    uint32_t (*MC_netHostToNetLong)(uint32_t value);
    uint32_t (*MC_netHostToNetShort)(uint32_t value);
    uint32_t (*MC_netNetToHostLong)(uint32_t value); /* 215 */
    uint32_t (*MC_netNetToHostShort)(uint32_t value);
    int32_t (*MC_netAddrFromText)(const char* text);
    char* (*MC_netAddrToText)(int32_t address, char* buffer); /* the address of the NUL */

    /* telephony, short messages */
    int32_t (*MC_telPlaceCall)(const char* number);
    int32_t (*MC_smsOpen)(const char* name, int32_t mode); /* 220 */
    int32_t (*MC_smsGetCount)(int32_t descriptor);
    int32_t (*MC_smsClose)(int32_t descriptor);
    int32_t (*MC_smsStubA)(void);
    int32_t (*MC_smsStubB)(void); /* 224 */
} NEnvApi;

/* Slots 225 to 230 (only in the main table). */
typedef struct NEnvExt {
    int32_t (*MC_grpGetRGBFromPixel)(int32_t pixel, int32_t* r, int32_t* g, int32_t* b);
    int32_t (*MC_devBacklight)(int32_t a, int32_t type, int32_t b, int32_t ms);
    int32_t (*MC_devSetLed)(int32_t value);
    int32_t (*MC_devGetLed)(void);
    int32_t (*MC_devReserved)(void);
    int32_t (*MC_kernelGetSharedBufSize)(MCRef buffer); /* 230: the same function as 30 */
} NEnvExt;

typedef struct NEnv {
    uint32_t** vmSp; /* 0: the address of the operand-stack pointer */
    NEnvVm vm;
    NEnvApi api;
    NEnvExt ext;
} NEnv;

typedef struct NEnvOld {
    uint32_t** vmSp;
    NEnvApi api;
} NEnvOld;

/* --- What this host adds past the table ---------------------------------------------------- */

typedef struct NEnvHost {
    uint32_t size;    /* sizeof(NEnvHost) */
    uint32_t version; /* 1 */
    /* The arena base; it changes at every boot, so read it through this pointer each time. */
    unsigned char* const* arenaBase;
    /* The data of a reference the API hands out: a frame buffer's record (the screen's
     * included), an image record, the elements of an array; NULL for anything else. */
    void* (*data)(MCRef ref);
    /* The timer that a CLET_TIMER_EVENT's p1 names, or NULL. */
    MCTimer* (*timerOfEvent)(int32_t eventId);
} NEnvHost;

#define NENV_HOST_VERSION 1

/* The main table is followed by two slots that hold its address, the older one by one; the
 * next slot holds the host record. A Clet built for the older table defines NENV_OLD_LAYOUT. */
#ifdef NENV_OLD_LAYOUT
#define NENV_HOST_SLOT (NENV_OLD_SLOT_COUNT + 1)
#else
#define NENV_HOST_SLOT (NENV_SLOT_COUNT + 2)
#endif
static inline const NEnvHost* nEnvHost(const void* env) {
    return ((const NEnvHost* const*)env)[NENV_HOST_SLOT];
}

/* --- Operand stack --------------------------------------------------------------------- */

/* One word off the operand stack (the last argument first). */
static inline uint32_t nEnvPop(const void* env) {
    uint32_t** sp = *(uint32_t * * const*)env;
    return *(*sp)++;
}
static inline int32_t nEnvPopInt(const void* env) {
    return (int32_t)nEnvPop(env);
}
static inline MCRef nEnvPopRef(const void* env) {
    return nEnvPop(env);
}
/* A long or double: two words, the low word on top. */
static inline int64_t nEnvPopLong(const void* env) {
    uint32_t low = nEnvPop(env);
    uint32_t high = nEnvPop(env);
    return (int64_t)(((uint64_t)high << 32) | low);
}
static inline void nEnvPush(const void* env, uint32_t value) {
    uint32_t** sp = *(uint32_t * * const*)env;
    *--(*sp) = value;
}
static inline void nEnvPushInt(const void* env, int32_t value) {
    nEnvPush(env, (uint32_t)value);
}
static inline void nEnvPushRef(const void* env, MCRef value) {
    nEnvPush(env, value);
}
static inline void nEnvPushLong(const void* env, int64_t value) {
    nEnvPush(env, (uint32_t)((uint64_t)value >> 32));
    nEnvPush(env, (uint32_t)(uint64_t)value);
}

/* --- References to pointers ------------------------------------------------------------- */

/* The body of an object: word 0 its header. Valid until the next call that can allocate. */
static inline uint32_t* nEnvObjectBody(const void* env, MCRef ref) {
    unsigned char* base = *nEnvHost(env)->arenaBase;
    return (uint32_t*)(void*)(base + *(const uint32_t*)(const void*)(base + ref));
}
/* An instance field by its byte offset after the header. */
static inline uint32_t* nEnvField(const void* env, MCRef object, uint32_t offset) {
    return (uint32_t*)(void*)((unsigned char*)(nEnvObjectBody(env, object) + 1) + offset);
}
static inline int32_t nEnvArrayLength(const void* env, MCRef array) {
    return (int32_t)nEnvObjectBody(env, array)[1];
}
static inline void* nEnvArrayData(const void* env, MCRef array) {
    return nEnvObjectBody(env, array) + 2;
}
/* A String: its char array, the offset of its first char and its length. */
static inline const uint16_t* nEnvStringChars(const void* env, MCRef string, int32_t* length) {
    uint32_t* fields = nEnvObjectBody(env, string) + 1;
    if (length) {
        *length = (int32_t)fields[2];
    }
    return (const uint16_t*)nEnvArrayData(env, fields[0]) + fields[1];
}
/* Frame buffers, images, arrays: see NEnvHost.data. */
static inline void* nEnvData(const void* env, MCRef ref) {
    return nEnvHost(env)->data(ref);
}
static inline const MCFrameBufferRecord* nEnvFrameBuffer(const void* env, MCFrameBuffer fb) {
    return (const MCFrameBufferRecord*)nEnvData(env, fb);
}
static inline MCTimer* nEnvTimerOfEvent(const void* env, int32_t p1) {
    return nEnvHost(env)->timerOfEvent(p1);
}

/* --- Export names ------------------------------------------------------------------------- */

/*
 * "Java_", the class name with '/' as '_', '_' as "_1", '$' as 'b', ';' as 'a' and '[' as 'c';
 * then "_" and the method name with '<' as 'A', '>' as 'Z' and '$' as 'S'. A method whose name
 * its class declares more than once adds "__" and its descriptor without '(' and ')', with '['
 * as "_3", ';' as "_2", '_' as "_1", '/' as "_" and '$' as "S", its return type included:
 * f(I[B)V of p/Q is Java_p_Q_f__I_3BV.
 */

#ifdef __cplusplus
}
#endif

#endif /* HANDEMU_CLET_H */
