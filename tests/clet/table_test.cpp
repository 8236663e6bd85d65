// The applet function table seen from the VM thread: the scratch marks of MN_releaseHeap, the
// interface finders, the KS C 5601 helpers, the slots past the table, and the stand-ins of
// services that are not there yet.
#include <gtest/gtest.h>

#include <string>

#include "clet.h"
#include "graphics/gfx.h"
#include "platform/nenv.h"
#include "tests/vm/vm_run.h"
#include "vm/heap.h"
#include "vm/java_string.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

// Runs fn on the VM thread once the VM has booted the idle program.
std::string onVmThread(const std::function<void(NEnv*)>& fn) {
    VmRunOptions o;
    o.classPath = std::string(CLET_ARCHIVES) + "/launcher.jar";
    o.mainClass = "cletapp.Idle";
    // The hook holds fn by reference. That works because runVm has returned its result before fn
    // goes out of scope. A failed ASSERT inside fn leaves only fn, and the VM run still goes on to
    // its end.
    o.beforeRun = [&] { fn(nEnvTable()); };
    return runVm(o).console;
}

TEST(CletTable, ReleaseHeapGoesBackToEarlierMarksOnly) {
    onVmThread([](NEnv* env) {
        // The mark is the scratch area's current top. Releasing to it drops both allocations below
        // at once, without naming them.
        void* mark = env->vm.MN_getHeapMark();
        ASSERT_NE(env->vm.memCheckAlloc(100), nullptr);
        ASSERT_NE(env->vm.memCheckAlloc(200), nullptr);
        EXPECT_EQ(env->vm.MN_releaseHeap(mark), 1);
        EXPECT_EQ(env->vm.MN_getHeapMark(), mark);
        EXPECT_EQ(env->vm.MN_releaseHeap(mark), 1); // again: nothing changes
        ASSERT_NE(env->vm.memCheckAlloc(64), nullptr);
        void* lower = env->vm.MN_getHeapMark();
        EXPECT_EQ(env->vm.MN_releaseHeap(mark), 1);
        // After the release to the first mark, this later mark names space that is no longer
        // allocated. Accepting it would bring that space back, so the answer is 0 and the top
        // stays put.
        EXPECT_EQ(env->vm.MN_releaseHeap(lower), 0); // below the top now
        EXPECT_EQ(env->vm.MN_getHeapMark(), mark);
        // Never above what the program table keeps.
        uint8_t* tableTop = arenaAt(programScratchTop());
        EXPECT_EQ(env->vm.MN_releaseHeap(tableTop + 8), 0);
        EXPECT_EQ(env->vm.MN_getHeapMark(), mark);
    });
}

TEST(CletTable, InterfaceFinderAnswersForTheNameAndVersionsUpToOneZero) {
    std::string console = onVmThread([](NEnv* env) {
        // A request is met when its version is at most 1.0, so 0.0 is found while 1.1 and 2.0 are
        // not. The name that differs in its last letter shows that the whole name counts.
        const MNInterfaceFinder* finder = env->vm.MN_getInterfaceFinder();
        struct {
            const char* name;
            int32_t major, minor;
            bool found;
        } cases[] = {
            {"MNInterface", 1, 0, true},  {"MNInterface", 0, 0, true},
            {"MNInterface", 2, 0, false}, {"MNInterface", 1, 1, false},
            {"MNInterfacf", 1, 0, false}, {nullptr, 1, 0, false},
        };
        for (const auto& c : cases) {
            MNInterface* mn = finder->getInterface(c.name, c.major, c.minor);
            EXPECT_EQ(mn != nullptr, c.found) << (c.name ? c.name : "null") << c.major << c.minor;
            if (mn) {
                EXPECT_STREQ(mn->name, "MNInterface");
                // The interface record and the table share one function, so marks taken through
                // either can be released through the other.
                EXPECT_EQ(mn->MN_getHeapMark, env->vm.MN_getHeapMark);
            }
        }
        EXPECT_EQ(env->vm.MN_getSecureInterfaceFinder()->getInterface("MNInterface", 1, 0),
                  nullptr);
    });
    // The secure finder's message goes to the VM's console, which is complete only after the run,
    // so it is checked outside the lambda.
    EXPECT_NE(console.find("can't use a secure API !!!\n"), std::string::npos);
}

TEST(CletTable, Ksc5601StringsBothWays) {
    onVmThread([](NEnv* env) {
        MNInterface* mn = env->vm.MN_getInterfaceFinder()->getInterface("MNInterface", 1, 0);
        const char bytes[] = {'A', char(0xB0), char(0xA1), char(0xB0)}; // a lone lead at the end
        // Four bytes become two characters: one single byte, one pair, and the lone lead byte is
        // dropped.
        MCRef s = mn->MN_newStringFromKSC5601(bytes, 4);
        ASSERT_NE(s, 0u);
        int32_t length = 0;
        const uint16_t* chars = nEnvStringChars(env, s, &length);
        ASSERT_EQ(length, 2);
        EXPECT_EQ(chars[0], 'A');
        EXPECT_EQ(chars[1], 0xAC00); // 가
        char out[4];
        // The text needs 1 + 2 bytes and a NUL, so a capacity of 3 is refused and 4 is enough. The
        // answer 3 leaves the NUL out.
        EXPECT_EQ(mn->MN_stringToKSC5601(s, out, 3), -18); // no room for the NUL
        EXPECT_EQ(mn->MN_stringToKSC5601(s, out, 4), 3);
        EXPECT_EQ(std::string(out), "A\xB0\xA1");
        char latin[3] = {'x', 'x', 'x'};
        env->vm.MN_getStringChars(s, latin, 0); // nothing to write into
        EXPECT_EQ(latin[0], 'x');
        EXPECT_STREQ(env->vm.MN_getStringChars(s, latin, 3), "A");
    });
}

TEST(CletTable, TrailerHostRecordAndSharedSlots) {
    onVmThread([](NEnv* env) {
        void* const* words = reinterpret_cast<void* const*>(env);
        // Two words behind the last slot point back at the table itself.
        EXPECT_EQ(words[NENV_SLOT_COUNT], env);
        EXPECT_EQ(words[NENV_SLOT_COUNT + 1], env);
        const NEnvHost* host = nEnvHost(env);
        EXPECT_EQ(host->version, uint32_t(NENV_HOST_VERSION));
        // The record holds the address of the base variable, so one more dereference gives the
        // arena's present base.
        EXPECT_EQ(*host->arenaBase, vmArena.base);
        EXPECT_EQ(nEnvFrameBuffer(env, kScreenFrameBufferRef),
                  reinterpret_cast<const MCFrameBufferRecord*>(gfx_screen_frame_buffer()))
            << "the screen's frame buffer record";
        MCRef array = env->api.rvk_allocSysBytes(16);
        ASSERT_NE(array, 0u);
        // For an array, the general data helper skips the length just as the array helper does.
        // Reference 0 gives null instead of an address in the arena.
        EXPECT_EQ(nEnvData(env, array), nEnvArrayData(env, array));
        EXPECT_EQ(nEnvData(env, 0), nullptr);
        env->api.rvk_releaseSysObject(array);
        EXPECT_EQ(env->ext.MC_kernelGetSharedBufSize, env->api.MC_kernelGetSharedBufSize);
        // The table holds the address of the VM's stack pointer, so natives and the VM move the
        // same variable.
        EXPECT_EQ(*env->vmSp, vmSp);
    });
}

} // namespace
