/* The Clet header as a C99 compiler sees it: the offsets of every slot, for the C++ test to
 * compare with its own view and with the handset's offsets. */
#include <stddef.h>

#include "clet.h"

#define SLOT(member, offset) offsetof(NEnv, member),
const size_t cletHeaderSlotOffsetsC[] = {
#include "slot_table.inc"
};
#undef SLOT

const size_t cletHeaderSizesC[] = {sizeof(NEnv), sizeof(NEnvOld), sizeof(MNInterface),
                                   sizeof(MCTimer), offsetof(MCTimer, param)};
