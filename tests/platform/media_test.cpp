// Media devices, clips and players: the device table from the configuration, the Clip layout
// the natives read, the natives against hostile arguments, play ids and the media right, the
// ring pump and the notification level, a Jlet's tone clip through the event queue, and a
// Clet's clips through the applet table (the MA-3 library being the recording stand-in).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "handset/services/sound/ma3.h"
#include "handset/services/sound/midi_sequencer.h"
#include "handset/services/sound/sound.h"
#include "platform/event_queue.h"
#include "platform/media.h"
#include "port/global_lock.h"
#include "port/audio/midi_stream.h"
#include "tests/handset/scratch_dir.h"
#include "tests/handset/sound_support.h"
#include "tests/vm/vm_run.h"
#include "vm/class_table.h"
#include "vm/nativestack.h"
#include "vm/program.h"

// Runs Java test programs in the VM and compares their printed text as a whole, after printed has
// dropped the lines of the media services. run binds extra natives to media.Hostile before the
// program starts, which lets Java code hand the platform's natives wrong objects, change raw clip
// words and drain the event queue. Whether the MA-3 library is bound outlives a test, so the VM
// tests bind it through ma3Stub or unbind it before they run. Two tests work without a Java
// program: one compares the class image with the native field offsets, the other drives the MIDI
// device from threads.
const ClassImage& builtinClassImage();

extern "C" {
void Java_org_kwis_msp_media_Player_play0();
void Java_org_kwis_msp_media_Player_record0();
void Java_org_kwis_msp_media_Player_stop0();
void Java_org_kwis_msp_media_Player_allocPlayer();
void Java_org_kwis_msp_media_Player_releasePlayer();
void Java_org_kwis_msp_media_Clip_getPlayerID();
void Java_org_kwis_msp_media_Clip_atomicGetUpdate();
void Java_org_kwis_msp_media_Clip_atomicPutUpdate();
void Java_org_kwis_msp_media_Clip_mediaWriteData();
void Java_org_kwis_msp_media_Clip_control();
void Java_org_kwis_msp_lcdui_EventQueue_event2Clip();
}

namespace {

// The test's own natives of media.Hostile.
void field() {
    // Arguments come off the stack last first, so the offset of (Object, int) is popped before the
    // clip. The other natives here pop in the same reversed order.
    const int32_t offset = int32_t(nativePop());
    const Ref clip = nativePop();
    nativePush(fieldWord(clip, uint32_t(offset)));
}
void setField() {
    const uint32_t value = nativePop();
    const int32_t offset = int32_t(nativePop());
    const Ref clip = nativePop();
    fieldWord(clip, uint32_t(offset)) = value;
}
// Pops and pushes nothing, so the argument's word stays on the stack and becomes the int result.
void ref() {
    // The reference itself, as an int.
}
void serve() {
    const int32_t amount = int32_t(nativePop()), id = int32_t(nativePop()),
                  type = int32_t(nativePop());
    // The record wants type, id, amount, the reverse of the order they were popped in. It lives on
    // this stack frame, so the event is both handled and served before the function returns.
    const int32_t record[3] = {type, id, amount};
    mediaHandleEvent(intptr_t(record));
    mediaServeEvents();
}
// Drains the queue up to the first media event and returns its status, or -100 if the queue runs
// empty. Records of other kinds met on the way are discarded. After the two leading words a clip
// event holds clip, status and play id, so the status is words[3].
void nextMediaStatus() {
    int32_t words[5];
    while (getEventWord(&words[0])) {
        int32_t code;
        getEventWord(&code);
        const int n = eventRecordWords(code);
        // The rest of the record is read even when its code is of no interest, or the next pass
        // would start in the middle of a record.
        for (int i = 2; i < n; ++i) getEventWord(&words[i]);
        if (code == MEDIA_EVENT) {
            nativePush(uint32_t(words[3]));
            return;
        }
    }
    nativePush(uint32_t(-100));
}
void dropRights() {
    currentProgram()->env->rights = 0;
}
void post() {
    const int32_t playId = int32_t(nativePop()), status = int32_t(nativePop());
    const Ref clip = nativePop();
    MN_postClipEvent(programIndex(currentProgram()), MEDIA_EVENT, int32_t(clip), status, playId);
}

// The platform's natives are bound here under signatures that take a plain Object, so Java code
// can pass a String or null where a Clip belongs.
void bindHostile() {
    EXPECT_EQ(
        bindTestNatives(
            "media/Hostile",
            {
                {"(Ljava/lang/Object;Z)I+play0", Java_org_kwis_msp_media_Player_play0},
                {"(Ljava/lang/Object;)I+record0", Java_org_kwis_msp_media_Player_record0},
                {"(Ljava/lang/Object;)I+stop0", Java_org_kwis_msp_media_Player_stop0},
                {"(Ljava/lang/Object;)Z+allocPlayer", Java_org_kwis_msp_media_Player_allocPlayer},
                {"(Ljava/lang/Object;)V+releasePlayer",
                 Java_org_kwis_msp_media_Player_releasePlayer},
                {"(Ljava/lang/Object;Ljava/lang/String;)I+playerID",
                 Java_org_kwis_msp_media_Clip_getPlayerID},
                {"(Ljava/lang/Object;I)V+getUpdate", Java_org_kwis_msp_media_Clip_atomicGetUpdate},
                {"(Ljava/lang/Object;I)V+putUpdate", Java_org_kwis_msp_media_Clip_atomicPutUpdate},
                {"(Ljava/lang/Object;)I+writeData", Java_org_kwis_msp_media_Clip_mediaWriteData},
                {"(Ljava/lang/Object;IILjava/lang/Object;Ljava/lang/Object;)I+control",
                 Java_org_kwis_msp_media_Clip_control},
                {"(II)Ljava/lang/Object;+event2Clip",
                 Java_org_kwis_msp_lcdui_EventQueue_event2Clip},
                {"(Ljava/lang/Object;I)I+field", field},
                {"(Ljava/lang/Object;II)V+setField", setField},
                {"(Ljava/lang/Object;)I+ref", ref},
                {"(III)V+serve", serve},
                {"()I+nextMediaStatus", nextMediaStatus},
                {"()V+dropRights", dropRights},
                {"(Ljava/lang/Object;II)V+post", post},
            }),
        "");
}

// What the program printed, without the media services' own lines.
std::string printed(const std::string& console) {
    // regex_match must cover the whole line, so a program line that merely contains such text is
    // kept. The pattern is static and is compiled once.
    static const std::regex service(
        "MH_mdaPlay [0-9]+|BeepControlLen == BeepOff|openMIDIFile:[12] uState=[0-9]+|"
        "seqStop : [12]  hmidi=0x[0-9a-f]+|seqMIDICallback: .*|  seqCloseFile : .*|"
        "\\[W\\] MC_mda.*|not support : MC_mda.*|MH_mdaControl .*|Loaded the MA3 DLL.*");
    std::istringstream in(programOutput(console));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_match(line, service)) out += line + "\n";
    }
    return out;
}

std::string run(const std::string& classPath, const std::string& mainClass,
                const std::string& arguments = "", bool hostile = true) {
    VmRunOptions o;
    o.classPath = classPath;
    o.mainClass = mainClass;
    o.arguments = arguments;
    // The Clet's jar is run with hostile false, as media.Hostile belongs to the classes in
    // JAVA_CLASSES_DIR.
    if (hostile) o.beforeRun = bindHostile;
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    return r.console;
}

struct Stub {
    const char* (*log)();
    void (*reset)();
};
Stub ma3Stub() {
    EXPECT_TRUE(maSoundBindIn(MA3_STUB_DIR));
    // Opens the library from the directory just bound, to reach the stub's own log functions. The
    // handle is not closed, so the log pointer can still be called after maSoundUnbind, as the
    // ring test does.
    void* h = dlopen(MA3_STUB_DIR "/ma3smwemu.so", RTLD_NOW);
    Stub s{reinterpret_cast<const char* (*)()>(dlsym(h, "ma3StubLog")),
           reinterpret_cast<void (*)()>(dlsym(h, "ma3StubReset"))};
    s.reset();
    return s;
}

void prepareSound() {
    midiStreamSetSoundFont("/usr/share/sounds/sf2/TimGM6mb.sf2");
    // SDL reads this variable when its audio starts, so it is set before the player is created.
    // The dummy driver needs no sound hardware, and the 1 replaces a value already set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    midiPlayerCreate(nullptr);
}

TEST(MediaLayout, ClipFieldsSitWhereTheNativesReadThem) {
    const ClassImage& image = builtinClassImage();
    const ClassInfo* clip = nullptr;
    for (uint32_t i = 0; i < image.classCount; i++) {
        if (std::strcmp(image.classes[i]->info->name, "org/kwis/msp/media/Clip") == 0) {
            clip = image.classes[i]->info;
        }
    }
    ASSERT_NE(clip, nullptr);
    // A key is the field's type descriptor, a plus sign and its name: [B+buf is the byte array
    // buf.
    const struct {
        const char* key;
        uint32_t offset;
    } fields[] = {
        {"I+prgID", kClipPrgId},
        {"I+playerID", kClipPlayerId},
        {"[B+buf", kClipBuf},
        {"[I+tone", kClipTone},
        {"[I+hiFreq", kClipHiFreq},
        {"[I+lowFreq", kClipLowFreq},
        {"[I+duration", kClipDuration},
        {"I+bufLength", kClipBufLength},
        {"I+left", kClipLeft},
        {"I+front", kClipFront},
        {"I+rear", kClipRear},
        {"I+waterMarkLength", kClipWaterMark},
        {"Z+isNotifyWM", kClipIsNotifyWM},
        {"I+magicID", kClipMagicId},
        {"I+eventParm", kClipEventParm},
        {"Ljava/lang/String;+type", kClipType},
        {"Lorg/kwis/msp/media/PlayListener;+listener", kClipListener},
        {"I+startLeft", kClipStartLeft},
    };
    for (const auto& f : fields) {
        // Stays -1 if the class has no such instance field. The 64-bit type keeps that apart from
        // every unsigned 32-bit offset, so a missing field fails the comparison, even where 0 is
        // expected.
        int64_t offset = -1;
        for (uint16_t i = 0; i < clip->fieldCount; i++) {
            if (!(clip->fields[i]->accessFlags & ACC_STATIC) &&
                f.key == std::string(clip->fields[i]->key))
                offset = clip->fields[i]->offset;
        }
        EXPECT_EQ(offset, int64_t(f.offset)) << f.key;
    }
    // Catches an instance field that changes the object's size but is not in the list above.
    EXPECT_EQ(clip->instanceSize, kClipFieldBytes);
}

TEST(MediaDevices, TableFollowsTheConfigurationAndTheMa3Library) {
    maSoundUnbind();
    std::string seen;
    auto table = [&] {
        for (int i = 0; i < mediaDeviceCount(); ++i) {
            const MediaDevice* d = mediaDevice(i);
            seen += std::to_string(i) + " " + d->type + " " + std::to_string(d->mediaId) + " " +
                    std::to_string(d->flags) + "; ";
        }
        seen += "\n";
    };
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "media.Hostile";
    // The table is read after the VM's setup and before the program runs. Both runs append to
    // seen: two devices without the library, five with it.
    o.beforeRun = [&] {
        bindHostile();
        table();
    };
    runVm(o);
    ma3Stub();
    runVm(o);
    maSoundUnbind();
    EXPECT_EQ(seen, "0 audio/TONE 0 0; 1 audio/MIDI 1 0; \n"
                    "0 audio/TONE 0 0; 1 audio/MIDI 1 0; 2 Yamaha_MA1 2 12; 3 Yamaha_MA2 3 12; "
                    "4 Yamaha_MA3 4 12; \n");
}

TEST(MediaNatives, RefuseWhatNoClipOfTheImageHandsThem) {
    maSoundUnbind();
    // Some lines must succeed, such as put 100, the size into 2 ints and the midi lookup, which
    // shows that the checks do not refuse good arguments.
    EXPECT_EQ(printed(run(JAVA_CLASSES_DIR, "media.Hostile")),
              "get -1: java.lang.IllegalArgumentException\n"
              "get more than held: java.lang.IllegalArgumentException\n"
              "put -3: java.lang.IllegalArgumentException\n"
              "put more than room: java.lang.IllegalArgumentException\n"
              "put 100: 100\n"
              "size 0: java.lang.IllegalArgumentException\n"
              "size past the array: java.lang.IllegalArgumentException\n"
              "front past the size: java.lang.IllegalArgumentException\n"
              "player -1: java.lang.IllegalArgumentException\n"
              "player 99: java.lang.IllegalArgumentException\n"
              "a String as clip: java.lang.IllegalArgumentException\n"
              "null clip: java.lang.NullPointerException\n"
              "a String's put: java.lang.IllegalArgumentException\n"
              "short tone array: java.lang.IllegalArgumentException\n"
              "area from 3 ints: java.lang.ArrayIndexOutOfBoundsException\n"
              "area from null: java.lang.NullPointerException\n"
              "area from bytes: java.lang.IllegalArgumentException\n"
              "size into 1 int: java.lang.ArrayIndexOutOfBoundsException\n"
              "size into 2 ints: 0 120x160\n"
              "code 0x10000003: -16\n"
              "device 99: java.lang.IllegalArgumentException\n"
              "event of a String: null\n"
              "event of an int: null\n"
              "event of an idle clip: null\n"
              "event of another play: null\n"
              "tone lookup: -1\n"
              "midi lookup: 1\n");
}

TEST(MediaNatives, PlayIdsAndTheMediaRight) {
    maSoundUnbind();
    // audio/MIDI 10 occurs twice, first with device 1 and later with a SecurityException, while
    // audio/TONE 3 gets device 0 both times.
    EXPECT_EQ(printed(run(JAVA_CLASSES_DIR, "media.Devices")),
              "audio/TONE 3: device 0\n"
              "audio/MIDI 10: device 1\n"
              "audio/WAVE 10: unsupported audio/WAVE\n"
              "audio/MIDI 0: java.lang.IllegalArgumentException\n"
              "ids 2 4 record -16 0 then 6 stopped 0\n"
              "volume 0\n"
              "audio/MIDI 10: java.lang.SecurityException\n"
              "audio/TONE 3: device 0\n");
}

TEST(MediaNatives, WrappedRingGoesOverInOrderAndTheLevelNotifiesOnce) {
    Stub stub = ma3Stub();
    const std::string out = printed(run(JAVA_CLASSES_DIR, "media.Pump"));
    maSoundUnbind();
    // Held 30 from 90 means 10 bytes up to the end of the 100-byte ring and 20 more from its
    // start. In the statuses, -100 is what nextMediaStatus gives for an empty queue, so 75:1
    // followed by 75:-100 is one notification and no second.
    EXPECT_EQ(out, "put 100 more 0\n"
                   "play true held 0\n"
                   "stop true held 30 from 90\n"
                   "owner true\n"
                   "statuses 80:-100 75:1 75:-100 10:-100 10:1 parm 7\n"
                   "stopped device -1 then -100\n");
    // Bytes 90..99, then 0..19, in one handover.
    EXPECT_NE(std::string(stub.log())
                  .find("Load(0,30,1,5a5b5c5d5e5f60616263000102030405060708090a0b"
                        "0c0d0e0f10111213)"),
              std::string::npos)
        << stub.log();
}

TEST(MediaJlet, ToneClipHearsItsEndAfterACollectionAndStaleEventsAreDropped) {
    maSoundUnbind();
    prepareSound();
    // The main class is the platform's launcher, and the Jlet to start is its argument.
    EXPECT_EQ(printed(run(JAVA_CLASSES_DIR, "org.kwis.msp.lcdui.Main", "media.ToneJlet")),
              "lcdui.Main Start :media.ToneJlet\n"
              "status 2\n"
              "play true\n"
              "status 1\n"
              "status 3\n"
              "stop true\n"
              "status 2 of the second\n"
              "status 2 of the second\n"
              "status 1 of the second\n"
              "Jlet notifyDestoryed\n");
}

TEST(MediaClet, ClipsOfTheAppletTable) {
    prepareSound();
    Stub stub = ma3Stub();
    const std::string out = printed(run(MEDIA_CLET_JAR, "mediaclet.Main", "", false));
    const std::string log = stub.log();
    maSoundUnbind();
    // Each callback line precedes the result of its call, so the callback runs before the call
    // returns: status 2 for play, 4 for pause, 5 for resume and 3 for stop. The refused calls
    // print no callback.
    EXPECT_EQ(out, "java plays true\n"
                   "midi put 7\n"
                   "midi play -8\n"
                   "put 7 held 7\n"
                   "type in 5: -18\n"
                   "type 0 Yamaha_MA3\n"
                   "level 8\n"
                   "callback 2\n"
                   "play 0\n"
                   "play again -1\n"
                   "other play -8\n"
                   "free while playing -8\n"
                   "callback 4\n"
                   "pause 0\n"
                   "callback 5\n"
                   "resume 0\n"
                   "callback 3\n"
                   "stop 0 held 7\n"
                   "stop again -1\n"
                   "free 0 0 0\n"
                   "freed clip -9\n"
                   "forged clip -9\n"
                   "null clip -9 -9 -9\n"
                   "ring 0 none\n"
                   "unknown type none\n"
                   "vibrate -9 0\n"
                   "not supported -16 -1\n"
                   "java stops true\n");
    // Load carries the 7 bytes of MA3DATA, 4d 41 33 44 41 54 41. There is a single Create and a
    // single Start, so the second clip's refused play never reached the library.
    EXPECT_EQ(log, "Initialize() DeviceControl(2,31,0,0) DeviceControl(4,31,0,0) "
                   "DeviceControl(3,0,31,31) Create(1) Load(0,7,1,4d413344415441) Open(0,0) "
                   "Standby(0,0) Control(0,0,0,100) Start(0,0,0) Pause(0,0) Restart(0,0) "
                   "Stop(0,0) Close(0,0) Unload(0,0) Delete(0) ");
}

// Plays and stops of MIDI on the VM thread's side while the window posts keys and paints, both
// under the global lock: the sequencer waits for its stream on its own lock, so nothing hangs.
TEST(MediaStress, ManyPlaysAndStopsAmidKeysAndPaintingNeverHang) {
    using namespace std::chrono_literals;
    prepareSound();
    ScratchDir dir;
    // The note lasts 480 ticks at 96 per quarter, which is 5 quarters or 2.5 seconds at MIDI's
    // default tempo. A play is therefore still sounding when its stop comes.
    const std::string file = sound_test::csvToMidi(
        dir.path(), "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Note_on_c, 0, 69, 120\n"
                    "1, 480, Note_off_c, 0, 69, 0\n1, 480, End_track\n0, 0, End_of_file\n");
    MH_mdaStop(1);
    ASSERT_EQ(MH_mdaSetData(1, reinterpret_cast<const uint8_t*>(file.data()), int32_t(file.size())),
              int32_t(file.size()));
    std::atomic<bool> done{false};
    std::thread window([&] {
        while (!done) {
            MV_postHandsetEvent(2, '5');
            MV_postHandsetEvent(3, '5');
            // Held through the sleep to the end of the pass, so the plays have to compete for the
            // global lock nearly all the time.
            OsDepLockGuard painting;
            std::this_thread::sleep_for(100us);
        }
    });
    // Starts after the stop above, whose output must not add to the 200 stops counted at the end.
    StdoutCapture console;
    auto plays = std::async(std::launch::async, [] {
        int failures = 0;
        for (int i = 0; i < 200; ++i) {
            if (MH_mdaPlay(1, 0) != 0) failures++;
            // Every third play, 67 of the 200, gets a millisecond to run. The others are stopped
            // at once, so stops meet the stream at different stages.
            if (i % 3 == 0) std::this_thread::sleep_for(1ms);
            if (MH_mdaStop(1) != 0) failures++;
        }
        return failures;
    });
    const bool finished = plays.wait_for(120s) == std::future_status::ready;
    // The window thread is ended and joined before the first assertion that can leave the test,
    // since destroying a joinable std::thread terminates the process.
    done = true;
    window.join();
    const std::string text = console.finish();
    ASSERT_TRUE(finished) << "a play or stop hangs";
    EXPECT_EQ(plays.get(), 0);
    EXPECT_EQ(midiSequencerState(), kSeqOpened);
    // Every play reached the stream and every stop took it back.
    EXPECT_EQ(sound_test::occurrences(text, "seqStop : 2"), 200);
}

} // namespace
