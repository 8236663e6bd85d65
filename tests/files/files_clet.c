/* The test Clet of the file and database tests, built against the public header alone. Its
 * natives print what the C file and database functions answer. */
#include <stdint.h>
#include <string.h>

#include "clet.h"

/* Holds the environment for the helpers below, which call the file and database functions through
   it. __setnEnv must have run before a native is called, because nothing here tests E for null. */
static NEnv* E;

void __setnEnv(NEnv* env, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    E = env;
}

#define say E->api.osDepPrintf

/* 'o' done, 'S' refused for the area (-24), 'I' any other failure. */
static char letter(int32_t r) {
    /* Descriptors and plain success both count as done, since anything from zero up gives 'o'. The
       access error has to be tested before the general failure, or a refusal would read as 'I'. */
    return r >= 0 ? 'o' : r == MC_E_ACCESS ? 'S' : 'I';
}

/* The descriptor is closed at once so that rights(), which opens twelve times, does not run into
   the limit of ten that slots() measures. The letter comes from the open, not from the close. */
static char openLetter(const char* name, int32_t mode, int32_t area) {
    int32_t fd = E->api.MC_fileOpen(name, mode, area);
    if (fd >= 0) {
        E->api.MC_fileClose(fd);
    }
    return letter(fd);
}

/* Each area adds nine characters: a space, the digit, a colon and six letters for read, append,
   read-write, info, list and make directory. With the six of "rights" that is 6 + 4 * 9 = 42
   characters and a terminator, which fits the 64 bytes; another area or letter has to be counted
   against that. */
static void rights(void) {
    char line[64] = "rights";
    size_t at = strlen(line);
    for (int32_t area = 1; area <= 4; area++) {
        MCFileInfo info;
        char listing[256];
        int32_t made;
        line[at++] = ' ';
        line[at++] = (char)('0' + area);
        line[at++] = ':';
        line[at++] = openLetter("x", MC_FILE_READ, area);
        line[at++] = openLetter("x", MC_FILE_APPEND, area);
        line[at++] = openLetter("x", MC_FILE_READ_WRITE, area);
        line[at++] = letter(E->api.MC_fileGetInfo("x", &info, area));
        line[at++] = letter(E->api.MC_fileListDir("", listing, sizeof listing, area));
        made = E->api.MC_fileMakeDir("d", area);
        /* Just a directory made by this call is taken away again, and the letter still reports the
           making, not the removal. */
        if (made == 0) {
            E->api.MC_fileRemoveDir("d", area);
        }
        line[at++] = letter(made);
    }
    line[at] = 0;
    say("%s\n", line);
}

/* Answers the open's error or else what the close says. The count of bytes written is not part of
   the answer, so paths() reads files back to check their contents. */
static int32_t writeFile(const char* name, int32_t mode, const char* text) {
    int32_t fd = E->api.MC_fileOpen(name, mode, MC_PRIVATE_ACCESS);
    if (fd < 0) {
        return fd;
    }
    E->api.MC_fileWrite(fd, text, (int32_t)strlen(text));
    return E->api.MC_fileClose(fd);
}

static int32_t readFile(const char* name, char* out, int32_t size) {
    int32_t fd = E->api.MC_fileOpen(name, MC_FILE_READ, MC_PRIVATE_ACCESS);
    int32_t n;
    if (fd < 0) {
        return fd;
    }
    /* One byte is held back for the terminator: a 64-byte buffer takes at most 63 bytes of the
       file. A count of zero or an error code ends the string at index 0. */
    n = E->api.MC_fileRead(fd, out, size - 1);
    out[n > 0 ? n : 0] = 0;
    E->api.MC_fileClose(fd);
    return n;
}

/* Run with the root "/W/pri/". */
static void paths(void) {
    char name[64], text[64];
    const char* escapes[] = {"../x", "a/../../x", "link/secret", "outside"};
    MCFileInfo info;
    int32_t fd, i;

    /* Two names on either side of a length limit: 31 characters, then 32, each with its own
       terminator behind the filled part. */
    memset(name, 'n', 31);
    name[31] = 0;
    say("31 bytes %d\n", writeFile(name, MC_FILE_TRUNCATE, "31"));
    memset(name, 'n', 32);
    name[32] = 0;
    say("32 bytes %d\n", writeFile(name, MC_FILE_TRUNCATE, "32"));
    writeFile("//a", MC_FILE_TRUNCATE, "one");
    readFile("a", text, sizeof text);
    say("//a read as a: %s\n", text);
    /* Each path is read, written, examined and removed, with removal last because it could take
       away what the other calls ask about. "a/../../x" goes down one level and up two, so it ends
       one level above the root just as "../x" does. */
    for (i = 0; i < 4; i++) {
        int32_t r = E->api.MC_fileOpen(escapes[i], MC_FILE_READ, MC_PRIVATE_ACCESS);
        int32_t w = E->api.MC_fileOpen(escapes[i], MC_FILE_TRUNCATE, MC_PRIVATE_ACCESS);
        int32_t st = E->api.MC_fileGetInfo(escapes[i], &info, MC_PRIVATE_ACCESS);
        int32_t rm = E->api.MC_fileRemove(escapes[i], MC_PRIVATE_ACCESS);
        say("%s read %d written %d stat %d removed %d\n", escapes[i], r, w, st, rm);
    }
    say("link/new written %d\n", E->api.MC_fileOpen("link/new", MC_FILE_TRUNCATE, 1));
    say("mode 3 %d\n", E->api.MC_fileOpen("a", 3, MC_PRIVATE_ACCESS));

    /* The second write is shorter on purpose: without truncation the file would read "xycdef"
       instead of "xy". The append then makes it "xyzz", the four bytes that the seeks below work
       on. */
    writeFile("m", MC_FILE_TRUNCATE, "abcdef");
    writeFile("m", MC_FILE_TRUNCATE, "xy");
    readFile("m", text, sizeof text);
    say("truncated: %s\n", text);
    writeFile("m", MC_FILE_APPEND, "zz");
    readFile("m", text, sizeof text);
    say("appended: %s\n", text);
    fd = E->api.MC_fileOpen("m", MC_FILE_READ_WRITE, MC_PRIVATE_ACCESS);
    {
        /* The answers go into locals one by one because C leaves the order in which arguments are
           evaluated open, and each call here depends on the position left by the one before. From
           the end at offset 4, going back 3 gives offset 1, which leaves three bytes for a read
           that asks for eight. */
        int32_t a = E->api.MC_fileSeek(fd, 5, 2);
        int32_t b = E->api.MC_fileSeek(fd, -5, 0);
        int32_t c = E->api.MC_fileSeek(fd, 0, 3);
        int32_t d = E->api.MC_fileSeek(fd, 0, 2);
        int32_t end = E->api.MC_fileRead(fd, text, 4);
        int32_t back = E->api.MC_fileSeek(fd, -3, 1);
        int32_t got = E->api.MC_fileRead(fd, text, 8);
        say("seek whence 2 by 5 %d, whence 0 to -5 %d, whence 3 %d, whence 2 by 0 %d\n", a, b, c,
            d);
        say("read at the end %d, seek back %d, read %d\n", end, back, got);
    }
    E->api.MC_fileClose(fd);
    say("closed again %d\n", E->api.MC_fileClose(fd));
    say("missing read %d\n", E->api.MC_fileOpen("missing", MC_FILE_READ, MC_PRIVATE_ACCESS));
    /* A value that the call would not be expected to give: if 77 is printed, the directory field
       was not filled in. */
    info.isDirectory = 77;
    {
        int32_t st = E->api.MC_fileGetInfo("m", &info, 1);
        int32_t made = E->api.MC_fileMakeDir("empty", 1);
        int32_t again = E->api.MC_fileMakeDir("empty", 1);
        /* The '@' shows whether listing an empty directory writes to the buffer: it prints as 64
           if neither call touches the byte. The second call offers a size of zero. */
        char one[1] = {'@'};
        int32_t listed = E->api.MC_fileListDir("empty", one, 1, 1);
        int32_t none = E->api.MC_fileListDir("empty", one, 0, 1);
        say("stat m %d directory %d size %d\n", st, info.isDirectory, info.size);
        say("make dir %d again %d\n", made, again);
        say("empty lists %d into one byte: %d, into none %d\n", listed, one[0], none);
    }
    say("space %d %d\n", E->api.MC_fileGetTotalSpace(), E->api.MC_fileGetFreeSpace());
}

/* Ten descriptors for files and databases together. */
static void slots(void) {
    int32_t fds[10], i, db;
    char name[8] = "f0";
    for (i = 0; i < 9; i++) {
        name[1] = (char)('0' + i);
        fds[i] = E->api.MC_fileOpen(name, MC_FILE_TRUNCATE, MC_PRIVATE_ACCESS);
    }
    /* Takes the tenth place after the nine files, so the next file and the next database are both
       asked for with the table full. */
    db = E->api.MC_dbOpenDataBase("slotdb", 4, 1, MC_PRIVATE_ACCESS);
    say("nine files and a database: last file %d, database %d\n", fds[8], db);
    say("eleventh %d\n", E->api.MC_fileOpen("f9", MC_FILE_TRUNCATE, MC_PRIVATE_ACCESS));
    say("another database %d\n", E->api.MC_dbOpenDataBase("slotdb2", 4, 1, 1));
    E->api.MC_dbCloseDataBase(db);
    /* The same name was tried while the table was full, so a different answer here comes from the
       place the database gave back. */
    fds[9] = E->api.MC_fileOpen("f9", MC_FILE_TRUNCATE, MC_PRIVATE_ACCESS);
    say("after closing the database %d\n", fds[9]);
    for (i = 0; i < 10; i++) {
        E->api.MC_fileClose(fds[i]);
    }
}

/* Databases of a program that may read only its private area. */
static void dbAreas(void) {
    /* Zeroed so that the names print as an empty string if the listing writes nothing. */
    char names[64] = {0};
    int32_t h = E->api.MC_dbOpenDataBase("mine", 4, 1, MC_PRIVATE_ACCESS);
    int32_t closed = E->api.MC_dbCloseDataBase(h);
    int32_t listed = E->api.MC_dbListDataBases(names, sizeof names);
    int32_t area = E->api.MC_dbGetDataBaseArea("mine");
    int32_t shared = E->api.MC_dbOpenDataBase("theirs", 4, 1, MC_SHARED_ACCESS);
    int32_t removed = E->api.MC_dbDeleteDataBase("mine", MC_PRIVATE_ACCESS);
    /* Deleting a second time shows the answer for a database that no longer exists, provided the
       first deletion worked. */
    int32_t again = E->api.MC_dbDeleteDataBase("mine", MC_PRIVATE_ACCESS);
    say("databases: opened %d closed %d, listed %d %s, in area %d\n", h, closed, listed, names,
        area);
    say("shared %d, deleted %d, again %d\n", shared, removed, again);
}

void Java_files_CletCases_run(NEnv* env) {
    char scenario[32];
    /* The scenario name is the argument on the native stack. A word that matches none of the four
       prints nothing. */
    env->vm.MN_getStringChars(nEnvPopRef(env), scenario, sizeof scenario);
    if (strcmp(scenario, "rights") == 0) {
        rights();
    } else if (strcmp(scenario, "paths") == 0) {
        paths();
    } else if (strcmp(scenario, "slots") == 0) {
        slots();
    } else if (strcmp(scenario, "dbareas") == 0) {
        dbAreas();
    }
}

/* Another program's descriptor, then five files and two databases left open. */
void Java_files_Holder_hold(NEnv* env) {
    char b[4];
    int32_t i, file = -1, db = -1;
    (void)env;
    /* Has to come before the opens below: this program holds no descriptor yet, so 0 cannot be one
       of its own. */
    say("another program's descriptor %d\n", E->api.MC_fileRead(0, b, 1));
    for (i = 0; i < 5; i++) {
        char name[8] = "h0";
        name[1] = (char)('0' + i);
        file = E->api.MC_fileOpen(name, MC_FILE_TRUNCATE, MC_PRIVATE_ACCESS);
    }
    E->api.MC_dbOpenDataBase("hdb1", 8, 1, MC_PRIVATE_ACCESS);
    db = E->api.MC_dbOpenDataBase("hdb2", 8, 1, MC_PRIVATE_ACCESS);
    {
        /* A database handle is taken to be its descriptor plus one. With a file on descriptor 4,
           handle 5 therefore points at the file's place, and db - 1 points at a database's place
           in the same way. Both directions test that one kind is not accepted as the other. */
        int32_t insert = E->api.MC_dbInsertRecord(file + 1, "x", 1);
        int32_t size = E->api.MC_dbGetRecordSize(file + 1);
        int32_t closed = E->api.MC_dbCloseDataBase(file + 1);
        int32_t read = E->api.MC_fileRead(db - 1, b, 1);
        int32_t closedFile = E->api.MC_fileClose(db - 1);
        say("a file's descriptor + 1 as a database %d %d %d\n", insert, size, closed);
        say("a database's descriptor as a file %d %d\n", read, closedFile);
    }
}
