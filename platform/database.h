// The record database of the C applet API: one file per database, the name with ".db", in
// one of the program's access areas. A 45-byte header (the magic "vkcdb", then big-endian
// record size, slots ever used, free slots and records, then zeros) is followed by slots of
// a flag byte (1 used, 0 free) and one record each; record id n is slot n - 1, and a free
// slot is reused before the file grows.
//
// A handle is the descriptor of the database's resource slot + 1; it names a database of the
// calling program only (-2 otherwise, a plain file's descriptor + 1 included). Every write
// goes to the file before the next: an insert writes the record, then its flag, then the
// header, a delete the flag and then the header, so a failure at any write leaves the file
// listing exactly its complete records.
#pragma once

#include <cstdint>

#include "clet.h"

int32_t MC_dbOpenDataBase(const char* name, int32_t recordSize, int32_t create, int32_t area);
int32_t MC_dbCloseDataBase(int32_t db);
int32_t MC_dbDeleteDataBase(const char* name, int32_t area);
int32_t MC_dbInsertRecord(int32_t db, const void* data, int32_t length);
int32_t MC_dbSelectRecord(int32_t db, int32_t id, void* buffer, int32_t size);
int32_t MC_dbUpdateRecord(int32_t db, int32_t id, const void* data, int32_t length);
int32_t MC_dbDeleteRecord(int32_t db, int32_t id);
int32_t MC_dbListRecordsUnfiltered(int32_t db, int32_t* ids, int32_t capacity);
int32_t MC_dbSortRecords(int32_t db, int32_t* ids, int32_t capacity, MC_DbCompare compare,
                         MC_DbFilter filter);
int32_t MC_dbGetDataBaseArea(const char* name);
int32_t MC_dbGetNumberOfRecords(int32_t db);
int32_t MC_dbGetRecordSize(int32_t db);
int32_t MC_dbListDataBases(char* buffer, int32_t size);
