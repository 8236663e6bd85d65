// Stand-ins for the window-thread steps that belong to services of their own (see
// handset/shell.h). Each goes when its service lands the real step.
#include "handset/shell.h"

void shellLightBacklight() {}
