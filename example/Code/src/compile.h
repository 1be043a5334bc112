/* compile.h - turns a program text into code for the small machine
 * (chapter 4). */
#ifndef SM_COMPILE_H
#define SM_COMPILE_H

#include "vm/vm.h"

/* Compiles the whole text into m. The program starts at address 0.
 * Returns 0, or -1 with a message on stderr. */
int compile_program(struct vm *m, const char *source);

#endif
