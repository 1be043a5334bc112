/* vm.h - the small machine of chapter 3: a stack, a return stack, a memory
 * of cells and a list of instructions. */
#ifndef SM_VM_H
#define SM_VM_H

#define SM_CODE_MAX 8192
#define SM_STACK_MAX 256
#define SM_MEMORY_CELLS 100000
#define SM_STRINGS_MAX 256
#define SM_STRING_BYTES 16384

enum opcode {
    OP_HALT,
    OP_PUSH,  /* operand: the number */
    OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD,
    OP_DUP, OP_DROP, OP_SWAP, OP_OVER,
    OP_EQ, OP_LT, OP_GT,
    OP_FETCH, /* ( addr -- value ) */
    OP_STORE, /* ( value addr -- ) */
    OP_PRINT, /* ( n -- ) prints n and a line break */
    OP_PUTS,  /* operand: a string number */
    OP_CR,
    OP_JUMP,  /* operand: target */
    OP_JZ,    /* operand: target; jumps when the top of the stack is 0 */
    OP_CALL,  /* operand: target */
    OP_RET
};

struct vm {
    long code[SM_CODE_MAX];
    int ncode;

    long stack[SM_STACK_MAX];
    int sp;
    int rstack[SM_STACK_MAX];
    int rsp;

    long memory[SM_MEMORY_CELLS];

    const char *strings[SM_STRINGS_MAX];
    int nstrings;
    char string_bytes[SM_STRING_BYTES];
    int nstring_bytes;
};

void vm_init(struct vm *m);

/* Appends one cell of code; returns its address, or -1 when the code is full. */
int vm_emit(struct vm *m, long cell);

/* Keeps a copy of a string for OP_PUTS; returns its number, or -1. */
int vm_intern(struct vm *m, const char *text);

/* Runs from the given address until OP_HALT. Returns 0, or -1 with a
 * message on stderr (stack underflow or overflow, division by zero, an
 * address outside the memory). */
int vm_run(struct vm *m, int start);

#endif
