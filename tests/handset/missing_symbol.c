/* A library that needs a function no library defines: it cannot be loaded. */
void handemu_nowhere_defined(void);

void __setnEnv(void* env, void* classes) {
    (void)env;
    (void)classes;
    handemu_nowhere_defined();
}
