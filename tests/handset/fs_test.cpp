/*
 * Runs the MH_fs file services against a real scratch folder and checks both their return codes
 * and what they leave on the host. The fixture maps the handset root "/W" to a folder inside the
 * scratch folder, so files placed beside that folder count as outside. Tests prepare and inspect
 * files with std::filesystem and plain streams, so the services are not judged by their own reads
 * and writes. The root, the tracked files and the choice of path walk outlive a test, which is why
 * the fixtures set them up and put them back. NamesBelow repeats its tests for both ways of
 * walking a path.
 */
#include "handset/services/fs.h"
#include "tests/handset/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch folder with the handset root "W" inside it.
class HandsetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(base_ / "W");
        MH_fsSetRoot((base_ / "W").string());
    }
    // Closes what a test left tracked, then replaces the root, which would otherwise still point
    // into this test's scratch folder.
    void TearDown() override {
        MH_fsCloseTracked();
        MH_fsSetRoot("W");
    }

    // Makes the missing parent folders too. rel must not begin with a slash: joining an absolute
    // path would discard base_ and "W".
    void put(const std::string& rel, const std::string& bytes) {
        fs::create_directories((base_ / "W" / rel).parent_path());
        std::ofstream(base_ / "W" / rel, std::ios::binary) << bytes;
    }
    // A missing file reads as "", just like an empty one, so tests of absence use fs::exists
    // instead.
    std::string get(const fs::path& host) {
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The service is told length, but the buffer has 8 more bytes, and all of it starts as '@', so
    // a missing closing NUL shows up as a wrong name in the result.
    std::vector<std::string> list(const char* path, int32_t length, int32_t* result) {
        std::vector<char> buffer(static_cast<size_t>(length) + 8, '@');
        *result = MH_fsListDir(path, buffer.data(), length);
        std::vector<std::string> names;
        if (*result != 0) return names;
        // Names lie end to end and an empty one closes the list: for "alpha\0beta\0\0" p moves by
        // 6, then by 5, and stops at the last NUL.
        for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
        return names;
    }

    // Must stay declared before base_, which is a reference obtained from it; members are
    // initialized in order of declaration.
    ScratchDir scratch_;
    const fs::path& base_ = scratch_.path();
};

TEST_F(HandsetFiles, OpenModes) {
    EXPECT_EQ(MH_fsOpen("/W/none", MH_FS_READ), -12);
    EXPECT_FALSE(fs::exists(base_ / "W/none"));
    EXPECT_EQ(MH_fsOpen(nullptr, MH_FS_READ), -1);
    // The name has 254 characters and the path 257. Append mode would create a missing file, so
    // the length is what gets this refused.
    EXPECT_EQ(MH_fsOpen(("/W/" + std::string(254, 'a')).c_str(), MH_FS_APPEND), -1);
    // Append creates the file but not its folder, and the code is -1, not the -12 that reading a
    // missing file gives.
    EXPECT_EQ(MH_fsOpen("/W/nodir/file", MH_FS_APPEND), -1);
    EXPECT_EQ(MH_fsOpen("/W", MH_FS_READ), -1); // a directory

    // Append mode creates and appends.
    for (const char* part : {"ab", "cd"}) {
        // The first pass creates the file and the second finds it there, so "abcd" shows that
        // reopening neither truncates nor overwrites.
        int32_t fd = MH_fsOpen("/W/log", MH_FS_APPEND);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(MH_fsWrite(fd, part, 2), 2);
        EXPECT_EQ(MH_fsClose(fd), 0);
    }
    EXPECT_EQ(get(base_ / "W/log"), "abcd");

    int32_t fd = MH_fsOpen("/W/log", MH_FS_TRUNCATE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(MH_fsWrite(fd, "x", 1), 1);
    MH_fsClose(fd);
    // The file held four bytes before; a lone "x" shows that they were dropped on opening, not
    // just overwritten from the start.
    EXPECT_EQ(get(base_ / "W/log"), "x");

    // Any other mode reads, and creates a missing file empty.
    fd = MH_fsOpen("/W/empty", 3);
    ASSERT_GE(fd, 0);
    char b;
    // End of file is the code -23, not a count of 0 as with POSIX read.
    EXPECT_EQ(MH_fsRead(fd, &b, 1), -23);
    EXPECT_EQ(MH_fsWrite(fd, "x", 1), -1);
    MH_fsClose(fd);
    EXPECT_TRUE(fs::exists(base_ / "W/empty"));
    EXPECT_EQ(MH_fsClose(fd), -2);
}

TEST_F(HandsetFiles, ReadSeekAndStat) {
    put("pri/data", "0123456789");
    int32_t fd = MH_fsOpen("/W/pri/data", MH_FS_READ_WRITE);
    ASSERT_GE(fd, 0);
    char buf[16];
    EXPECT_EQ(MH_fsRead(fd, buf, 4), 4);
    // The third argument is the origin: 1 is the current offset, so 4 + 2 = 6, and 2 is the end,
    // so 10 - 3 = 7. From there three bytes are left, whatever the buffer could take.
    EXPECT_EQ(MH_fsSeek(fd, 2, 1), 6);
    EXPECT_EQ(MH_fsSeek(fd, -3, 2), 7);
    EXPECT_EQ(MH_fsRead(fd, buf, 16), 3);
    EXPECT_EQ(MH_fsRead(fd, buf, 16), -23);
    // An unknown origin and a target before the start have separate codes, -9 and -4.
    EXPECT_EQ(MH_fsSeek(fd, 0, 3), -9);
    EXPECT_EQ(MH_fsSeek(fd, -1, 0), -4);
    EXPECT_EQ(MH_fsSeek(fd, 0, 0), 0);
    MH_fsClose(fd);

    FileStatus st{7, 0, 0}; // a file clears the caller's isDirectory
    ASSERT_EQ(MH_fsStat("/W/pri/data", &st), 0);
    EXPECT_EQ(st.isDirectory, 0);
    EXPECT_EQ(st.size, 10);
    EXPECT_GT(st.creationTime, 0);
    ASSERT_EQ(MH_fsStat("/W/pri", &st), 0);
    EXPECT_EQ(st.isDirectory, 1);
    EXPECT_EQ(MH_fsStat("/W/pri/none", &st), -12);
}

TEST_F(HandsetFiles, DirectoryCodes) {
    // One call and its expected code. The steps run in order on the same folder and lean on each
    // other: the second mkdir fails because the first worked, and "full" can go only after its
    // file has.
    struct Step {
        const char* what;
        int32_t (*op)(const char*);
        const char* path;
        int32_t code;
    };
    put("full/file", "x");
    const Step steps[] = {
        {"mkdir", MH_fsMkdir, "/W/sh", 0},
        {"mkdir existing", MH_fsMkdir, "/W/sh", -5},
        {"mkdir without parent", MH_fsMkdir, "/W/a/b", -12},
        {"rmdir not empty", MH_fsRmdir, "/W/full", -15},
        {"rmdir missing", MH_fsRmdir, "/W/none", -12},
        {"rmdir of a file", MH_fsRmdir, "/W/full/file", -1},
        {"rmdir", MH_fsRmdir, "/W/sh", 0},
        {"remove missing", MH_fsRemove, "/W/none", -12},
        {"remove", MH_fsRemove, "/W/full/file", 0},
        {"rmdir now empty", MH_fsRmdir, "/W/full", 0},
    };
    for (const Step& s : steps) EXPECT_EQ(s.op(s.path), s.code) << s.what;
}

TEST_F(HandsetFiles, DeniedWhereTheHostDenies) {
    // The kernel refuses to unlink under /proc, for root too.
    MH_fsSetRoot("/proc");
    // With this root the path means /proc/version, which exists, so the code is the one for a
    // refusal (-8), not for a missing file (-12).
    EXPECT_EQ(MH_fsRemove("/W/version"), -8);
    EXPECT_EQ(MH_fsRmdir("/W/sys"), -8);
}

TEST_F(HandsetFiles, RenameNeverReplaces) {
    put("a", "A");
    put("b", "B");
    // Unlike POSIX rename, an existing target is refused, and "b" must keep its content. Once "a"
    // has become "c", renaming it again reports a missing source.
    EXPECT_EQ(MH_fsRename("/W/a", "/W/b"), -8);
    EXPECT_EQ(get(base_ / "W/b"), "B");
    EXPECT_EQ(MH_fsRename("/W/a", "/W/c"), 0);
    EXPECT_EQ(get(base_ / "W/c"), "A");
    EXPECT_EQ(MH_fsRename("/W/a", "/W/d"), -12);
}

TEST_F(HandsetFiles, Listing) {
    int32_t r;
    fs::create_directories(base_ / "W/empty");
    std::vector<char> one(4, '@');
    // Even an empty listing needs one byte for its closing NUL, so length 1 is enough and length 0
    // is too short.
    EXPECT_EQ(MH_fsListDir("/W/empty", one.data(), 1), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(MH_fsListDir("/W/empty", one.data(), 0), -18);

    // Created out of order on purpose: the listing must come back sorted. The calls below also
    // show that a trailing slash and backslashes name the same folder.
    put("dir/beta", "");
    put("dir/alpha", "");
    fs::create_directories(base_ / "W/dir/gamma");
    std::vector<std::string> want{"alpha", "beta", "gamma"};
    EXPECT_EQ(list("/W/dir", 64, &r), want);
    EXPECT_EQ(list("/W/dir/", 64, &r), want);
    EXPECT_EQ(list("\\W\\dir", 64, &r), want);
    // "alpha\0beta\0gamma\0" is 17 bytes, and the closing NUL makes 18.
    EXPECT_EQ(list("/W/dir", 18, &r), want);
    list("/W/dir", 17, &r);
    EXPECT_EQ(r, -18);
    list("/W/none", 64, &r);
    EXPECT_EQ(r, -1);

    FsDirListing* l = MH_fsOpenDir("/W/dir");
    ASSERT_NE(l, nullptr);
    std::vector<std::string> seen;
    while (const char* n = MH_fsReadDir(l)) seen.emplace_back(n);
    // Reading entry by entry yields "." and "..", which the listing into a buffer leaves out.
    EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "alpha", "beta", "gamma"}));
    MH_fsRewindDir(l);
    EXPECT_STREQ(MH_fsReadDir(l), ".");
    EXPECT_EQ(MH_fsCloseDir(l), 0);
    EXPECT_EQ(MH_fsOpenDir(""), nullptr);
    EXPECT_EQ(MH_fsOpenDir("/W/dir/beta"), nullptr);
}

TEST_F(HandsetFiles, RemovingATrackedFileClosesItFirst) {
    put("app.jar", "PK");
    int32_t fd = MH_fsOpen("/W/app.jar", MH_FS_READ);
    ASSERT_GE(fd, 0);
    // Tracking ties the open descriptor to its path, which lets the remove find and close it.
    MH_fsTrack(fd, "/W/app.jar");
    EXPECT_EQ(MH_fsRemove("/W/app.jar"), 0);
    EXPECT_FALSE(fs::exists(base_ / "W/app.jar"));
    EXPECT_EQ(MH_fsClose(fd), -2); // already closed by the remove
}

TEST_F(HandsetFiles, PathsStayInsideTheRoot) {
    std::ofstream(base_ / "outside") << "secret";
    fs::create_directories(base_ / "W/pri");
    fs::create_symlink(base_ / "outside", base_ / "W/pri/link");
    fs::create_directory_symlink(base_, base_ / "W/pri/up");
    // The link's target does not exist, so an open that creates files could make "notyet" outside
    // the root by following it.
    fs::create_symlink(base_ / "notyet", base_ / "W/pri/dangling");

    // The last path leads back to the root itself and is refused all the same.
    const char* escapes[] = {
        "/W/../outside",     "/W/pri/../../outside", "/W/pri/link",      "/W/pri/up/outside",
        "/W/pri/up/newfile", "/W/pri/dangling",      "\\W\\..\\outside", "/W/pri/.."};
    for (const char* p : escapes) {
        SCOPED_TRACE(p);
        FileStatus st{};
        EXPECT_LT(MH_fsOpen(p, MH_FS_READ), 0);
        EXPECT_LT(MH_fsOpen(p, MH_FS_TRUNCATE), 0);
        EXPECT_EQ(MH_fsStat(p, &st), -12);
        EXPECT_LT(MH_fsRemove(p), 0);
        EXPECT_LT(MH_fsMkdir(p), 0);
        // This has to fail in every pass, since the later paths need "/W/pri" and its links in
        // place.
        EXPECT_LT(MH_fsRename("/W/pri", p), 0);
        std::string host;
        EXPECT_FALSE(MH_fsHostPath(p, host));
    }
    EXPECT_EQ(get(base_ / "outside"), "secret");
    EXPECT_FALSE(fs::exists(base_ / "notyet"));
    EXPECT_FALSE(fs::exists(base_ / "newfile"));

    // Names that only look like escapes stay inside.
    std::string host;
    // Only a part that is exactly ".." climbs; "..x" is an ordinary name and "." is dropped. The
    // file need not exist.
    ASSERT_TRUE(MH_fsHostPath("/W/pri/..x/./y", host));
    EXPECT_EQ(host, (base_ / "W/pri/..x/y").string());
    // "/Wx" is no handset path: it is the emulator's own host path, used as it stands.
    ASSERT_TRUE(MH_fsHostPath("/Wx/y", host));
    EXPECT_EQ(host, "/Wx/y");
}

// A directory swapped for a link to an outside one while paths through it are opened: every
// open that succeeds reads the inside file, never the outside one.
TEST_F(HandsetFiles, ASwappedDirectoryNeverLeadsOutside) {
    put("pri/d/secret", "inside");
    fs::create_directories(base_ / "outside");
    std::ofstream(base_ / "outside/secret") << "outside";
    fs::create_directory_symlink(base_ / "outside", base_ / "W/pri/x");
    std::string d = (base_ / "W/pri/d").string(), x = (base_ / "W/pri/x").string();
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!done) {
            // RENAME_EXCHANGE swaps the two names in one atomic step, so "d" exists at every
            // moment, as either the real folder or the link.
            ASSERT_EQ(renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, x.c_str(), RENAME_EXCHANGE), 0);
            ++swaps;
        }
    });
    int inside = 0, outside = 0;
    for (int i = 0; i < 10000; ++i) {
        int32_t fd = MH_fsOpen("/W/pri/d/secret", MH_FS_READ);
        // A refused open is a valid outcome while the link is in place.
        if (fd < 0) continue;
        char text[16] = {};
        int32_t n = MH_fsRead(fd, text, sizeof text - 1);
        MH_fsClose(fd);
        // A failed read becomes "", which is counted as outside below, so only the exact inside
        // text passes.
        std::string got(text, n > 0 ? size_t(n) : 0);
        (got == "inside" ? inside : outside)++;
        FileStatus st{};
        // The size tells the files apart: "inside" has 6 bytes, "outside" 7.
        if (MH_fsStat("/W/pri/d/secret", &st) == 0) EXPECT_EQ(st.size, 6);
    }
    done = true;
    swapper.join();
    EXPECT_EQ(outside, 0);
    // These two keep the test from passing emptily: some opens must have succeeded and the
    // swapping must really have been going on.
    EXPECT_GT(inside, 0);
    EXPECT_GT(swaps.load(), 100);
}

TEST_F(HandsetFiles, FixedFigures) {
    EXPECT_EQ(MH_fsAvailableSpace(), 4096000);
    EXPECT_EQ(MH_fsTotalSpace(), 4096000);
}

} // namespace

namespace {

// Names below a directory: what they reach, and what they are refused, with the host's walk
// beneath the directory and with the walk that follows no link.
class NamesBelow : public HandsetFiles, public ::testing::WithParamInterface<bool> {
protected:
    // The base set-up comes first because put needs its folders. The links differ in kind: "up" is
    // relative and leaves the app folder but not the root, "absolute" points inside by a full
    // path, "host" leaves the root, and "inside" is relative and stays in.
    void SetUp() override {
        HandsetFiles::SetUp();
        MH_fsUseComponentWalk(GetParam());
        put("pri/app/own", "own");
        put("pri/app/sub/deep", "deep");
        put("pri/other/secret", "secret");
        std::ofstream(base_ / "outside") << "outside";
        fs::create_directory_symlink("../other", base_ / "W/pri/app/up");
        fs::create_directory_symlink(base_ / "W/pri/app/sub", base_ / "W/pri/app/absolute");
        fs::create_symlink(base_ / "outside", base_ / "W/pri/app/host");
        fs::create_directory_symlink("sub", base_ / "W/pri/app/inside");
    }
    void TearDown() override {
        MH_fsUseComponentWalk(false);
        HandsetFiles::TearDown();
    }
};

TEST_P(NamesBelow, ReachOnlyWhatLiesInTheirDirectory) {
    const char* dir = "/W/pri/app/";
    int32_t fd = MH_fsOpenIn(dir, "sub//deep", MH_FS_READ);
    ASSERT_GE(fd, 0);
    char b[8] = {};
    EXPECT_EQ(MH_fsRead(fd, b, 8), 4);
    MH_fsClose(fd);
    EXPECT_STREQ(b, "deep");

    // "absolute/deep" would end inside the folder, but a link with an absolute target is refused
    // under both walks.
    const char* escapes[] = {"../other/secret",
                             "sub/../../other/secret",
                             "up/secret",
                             "absolute/deep",
                             "host",
                             "up/new",
                             ".."};
    for (const char* name : escapes) {
        SCOPED_TRACE(name);
        FileStatus st{};
        // The same refusal has a code per operation: -1 for open and list, -12 for stat, -8 for
        // rename.
        EXPECT_EQ(MH_fsOpenIn(dir, name, MH_FS_READ), -1);
        EXPECT_EQ(MH_fsOpenIn(dir, name, MH_FS_TRUNCATE), -1);
        EXPECT_EQ(MH_fsStatIn(dir, name, &st), -12);
        std::vector<std::string> names;
        EXPECT_EQ(MH_fsListIn(dir, name, names), -1);
        EXPECT_EQ(MH_fsRenameIn(dir, "own", name), -8);
    }
    for (const char* name : {"up/secret", "../other/secret", "absolute/deep"}) {
        EXPECT_EQ(MH_fsRemoveIn(dir, name), -8) << name;
        // The added "x" makes a name not in use, so the refusal cannot come from an existing
        // entry.
        EXPECT_EQ(MH_fsMkdirIn(dir, (std::string(name) + "x").c_str()), -8) << name;
    }
    EXPECT_EQ(get(base_ / "W/pri/other/secret"), "secret");
    EXPECT_EQ(get(base_ / "W/pri/app/sub/deep"), "deep");
    EXPECT_EQ(get(base_ / "outside"), "outside");
    EXPECT_FALSE(fs::exists(base_ / "W/pri/other/new"));
    EXPECT_EQ(get(base_ / "W/pri/app/own"), "own");

    // A relative link that stays inside: followed by the host's walk, never by ours.
    fd = MH_fsOpenIn(dir, "inside/deep", MH_FS_READ);
    // GetParam() is true for the walk that follows no link, so the open must succeed in one run
    // and fail in the other.
    EXPECT_EQ(fd >= 0, !GetParam());
    if (fd >= 0) {
        MH_fsClose(fd);
    }
}

TEST_P(NamesBelow, OperationsAndTheirCodes) {
    const char* dir = "/W/pri/app";
    FileStatus st{0, 0, 0};
    // The empty name stands for the directory itself: stat and list accept it, remove refuses it
    // with -8.
    EXPECT_EQ(MH_fsStatIn(dir, "", &st), 0);
    EXPECT_EQ(st.isDirectory, 1);
    EXPECT_EQ(MH_fsOpenIn(dir, "none", MH_FS_READ), -12);
    EXPECT_EQ(MH_fsOpenIn("/W/pri/none/", "x", MH_FS_READ), -12);
    EXPECT_EQ(MH_fsOpenIn(dir, "sub", MH_FS_READ), -1); // a directory
    EXPECT_EQ(MH_fsOpenIn(dir, "nodir/x", MH_FS_APPEND), -1);
    // A FIFO is refused at once rather than holding the VM thread.
    ASSERT_EQ(mkfifo((base_ / "W/pri/app/fifo").c_str(), 0600), 0);
    // Nothing holds the other end of the FIFO, so an ordinary blocking open would wait, for
    // reading and for writing alike.
    EXPECT_EQ(MH_fsOpenIn(dir, "fifo", MH_FS_READ), -1);
    EXPECT_EQ(MH_fsOpenIn(dir, "fifo", MH_FS_TRUNCATE), -1);

    int32_t fd = MH_fsOpenIn(dir, "own", MH_FS_TRUNCATE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(MH_fsWrite(fd, "new", 3), 3);
    MH_fsClose(fd);
    EXPECT_EQ(get(base_ / "W/pri/app/own"), "new");
    EXPECT_EQ(MH_fsMkdirIn(dir, "made"), 0);
    EXPECT_EQ(MH_fsMkdirIn(dir, "made"), -5);
    EXPECT_EQ(MH_fsMkdirIn(dir, "no/parent"), -12);
    EXPECT_EQ(MH_fsRenameIn(dir, "own", "sub/deep"), -8);
    // The moved file now fills "made", so rmdir answers -15 until it is removed.
    EXPECT_EQ(MH_fsRenameIn(dir, "own", "made/own"), 0);
    EXPECT_EQ(MH_fsRmdirIn(dir, "made"), -15);
    EXPECT_EQ(MH_fsRemoveIn(dir, "made/own"), 0);
    EXPECT_EQ(MH_fsRemoveIn(dir, "made/own"), -12);
    EXPECT_EQ(MH_fsRmdirIn(dir, "made"), 0);
    EXPECT_EQ(MH_fsRemoveIn(dir, ""), -8);
    std::vector<std::string> names;
    ASSERT_EQ(MH_fsListIn(dir, "", names), 0);
    // Links and the FIFO are listed by name without being followed, even those leading out of the
    // folder.
    EXPECT_EQ(names, (std::vector<std::string>{"absolute", "fifo", "host", "inside", "sub", "up"}));
}

INSTANTIATE_TEST_SUITE_P(Walks, NamesBelow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NoLinks" : "Openat2"; });

TEST_F(HandsetFiles, PositionalReadsAndWritesLeaveTheOffsetAndCanBeMadeToFail) {
    put("pos", "0123456789");
    int32_t fd = MH_fsOpen("/W/pos", MH_FS_READ_WRITE);
    ASSERT_GE(fd, 0);
    char b[8] = {};
    // The arguments are count, then offset: three bytes from 4 are "456". The write at 8 then
    // makes "01234567ab", and a read of 8 from there gets the two bytes left.
    EXPECT_EQ(MH_fsReadAt(fd, b, 3, 4), 3);
    EXPECT_EQ(std::string(b, 3), "456");
    EXPECT_EQ(MH_fsWriteAt(fd, "ab", 2, 8), 2);
    EXPECT_EQ(MH_fsReadAt(fd, b, 8, 8), 2);
    EXPECT_EQ(MH_fsReadAt(fd, b, 1, 10), -23);
    EXPECT_EQ(MH_fsReadAt(fd, b, 1, -1), -4);
    EXPECT_EQ(MH_fsWriteAt(fd, "x", 1, -1), -4);
    EXPECT_EQ(MH_fsSeek(fd, 0, 1), 0) << "the offset never moved";
    EXPECT_EQ(MH_fsSize(fd), 10);
    // The second write from now fails and writes nothing; the count covers both kinds.
    MH_fsFailNthWrite(2);
    // Goes to offset 0, which the positional calls never moved. "Z" is the second write and fails,
    // "Y" lands at 1, and so the file ends as "WY234567ab".
    EXPECT_EQ(MH_fsWrite(fd, "W", 1), 1);
    EXPECT_EQ(MH_fsWriteAt(fd, "Z", 1, 0), -1);
    EXPECT_EQ(MH_fsWriteAt(fd, "Y", 1, 1), 1);
    MH_fsClose(fd);
    EXPECT_EQ(get(base_ / "W/pos"), "WY234567ab");
}

} // namespace
