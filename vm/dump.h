// Console dumps of the Java threads: the thread list and a stack trace with argument values.
#pragma once

struct ThreadRecord;

void rvk_threadList();
// Stack trace of a thread; null for the current one.
void rvk_jwhere(ThreadRecord* thread);
// Reads one type of a method signature at *cursor into text (at most size - 1 characters)
// and advances the cursor: 1 for a two-word type, else 0; -1 for a character no signature
// holds.
int sigEle(const char** cursor, char* text, unsigned size);
// Serves the window menu's dump requests (VMREQ_DUMPS) and clears them.
void serveDumpRequests();
