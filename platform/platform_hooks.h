// The platform binds the floors below it together: it fills the VM's hooks (vm/vm_hooks.h),
// the handset services' hooks (handset/services/service_hooks.h) and the graphics engine's
// display and font sources (the handset's LCD and font library). Every program that carries
// the class image gets this at process start (platform/start/); MV_startVM does it again.
#pragma once

void platformInstallHooks();
// The table that Clets receive from then on instead of nEnv (the older build's); null: nEnv.
void platformUseAppletTable(void* table);
// Only the graphics engine's sources: the LCD and the font library of the handset services.
void platformBindGraphics();
