// The handset's phone book: up to 200 records of a schema of up to 20 fields, 10 group names
// and 200 shortcuts (a record's phone field), kept in the files "group", "schema", "shortcut"
// and "pimsdb" of the current directory. "pimsdb" stays open while the store is open.
//
// Every file read is checked before it is used: counts and sizes out of range, or a "pimsdb"
// shorter than the schema needs, make the open fail. Files are replaced through a renamed
// temporary, and adding a field rebuilds "pimsdb" through "~tempDB" in steps after each of
// which the next open finds every record ("~tempDB" of the schema's size is finished, any
// other is dropped). VM thread.
#pragma once

#include <cstdint>

constexpr int32_t kPimMaxRecords = 200;
constexpr int32_t kPimMaxFields = 20;
constexpr int32_t kPimMaxGroups = 10;
constexpr int32_t kPimMaxShortcuts = 200;
constexpr int32_t kPimNameBytes = 30;   // group and field names, NUL included
constexpr int32_t kPimHeaderBytes = 204; // "pimsdb": count and the used map
constexpr uint8_t kPimFree = 0xFF;

enum PimFieldType : uint8_t {
    kPimInteger = 0, // the field's bytes as an int
    kPimText = 1,    // KS C 5601, NUL-ended within the field
};

struct PimField {
    uint8_t size; // bytes in a record
    uint8_t type; // 0..4
    char name[kPimNameBytes];
};
static_assert(sizeof(PimField) == 32);

struct PimShortcut {
    int16_t record; // -1 unused
    int16_t field;
};

struct PimHit {
    int32_t record;
    int32_t field;
};

int32_t MH_pimOpen();
void MH_pimClose();
int32_t MH_pimIsReady();

int32_t MH_pimGetGroupCount();
int32_t MH_pimGetGroupNameSize();
int32_t MH_pimGetGroupName(int32_t n, char* buffer, int32_t length);
// The new group's index (the name cut to 29 bytes; "group" rewritten), -1 with 10 groups.
int32_t MH_pimAddGroup(const char* name);

int32_t MH_pimGetFieldCount();
int32_t MH_pimGetFieldNameSize();
int32_t MH_pimGetFieldName(int32_t n, char* buffer, int32_t length);
int32_t MH_pimGetFieldType(int32_t n);
int32_t MH_pimGetFieldSize(int32_t n);
int32_t MH_pimGetFieldDefault(int32_t* out, int32_t n);
int32_t MH_pimFindField(const char* name);
int32_t MH_pimFieldOffset(int32_t n);
// The new field's index; -1 for a name that exists, a size outside 1..255, a type outside
// 0..4, 20 fields, or a rebuild that failed (the store is then closed and the next open
// finds the phone book as the last completed step left it).
int32_t MH_pimAddField(const char* name, int32_t size, int32_t type);

int32_t MH_pimGetMaxRecords();
int32_t MH_pimGetRecordCount();
int32_t MH_pimGetFreeCount();
int32_t MH_pimGetRecordSize();
int32_t MH_pimListRecords(int32_t* out, int32_t n);
int32_t MH_pimFindFreeRecord(int32_t start);
// buffer holds the record size.
int32_t MH_pimReadRecord(int32_t i, uint8_t* buffer);
int32_t MH_pimWriteRecordAt(int32_t i, const uint8_t* record);
int32_t MH_pimAddRecords(int32_t* outIndexes, const uint8_t* records, int32_t n);
int32_t MH_pimWriteRecords(int32_t* indexes, const uint8_t* records, int32_t n);
int32_t MH_pimWriteField(int32_t i, int32_t field, const uint8_t* data, int32_t length);
int32_t MH_pimDeleteRecord(int32_t i);
int32_t MH_pimDeleteAll();
// Kind 0 "Name", 1 the phone fields, 2 "Email", 3 "Group"; out holds n hits, first all -1.
int32_t MH_pimSearch(int32_t kind, const char* text, int32_t exact, PimHit* out, int32_t n);
int32_t MH_pimIsValidPhoneField(int32_t field);

int32_t MH_pimGetMaxShortcuts();
int32_t MH_pimGetShortcutCount();
int32_t MH_pimListShortcuts(int32_t* out, int32_t n);
int32_t MH_pimFindFreeShortcut(int32_t start);
int32_t MH_pimFindShortcut(int32_t record, int32_t field);
int32_t MH_pimFindShortcutEntry(int32_t record, int32_t field);
int32_t MH_pimGetShortcut(int32_t n, int32_t* outRecord, int32_t* outField);
int32_t MH_pimSetShortcuts(const int32_t* shortcuts, const int32_t* records,
                           const int32_t* fields, int32_t n);
int32_t MH_pimSaveShortcuts();

// Tests: the next field added stops its rebuild after step n (1 "~tempDB" written, 2
// "schema" replaced, 3 "~tempDB" renamed over "pimsdb") as if the process had ended there; 0
// runs it whole.
void pimStopRebuildAfter(int step);
