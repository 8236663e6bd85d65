/* A library that lacks __setnEnv, which the emulator refuses as a developer library. */
int handemuTestExport(void) { return 1; }
