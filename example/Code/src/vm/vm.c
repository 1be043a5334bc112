/* vm.c - the instruction loop of chapter 3.
 *
 * Every instruction is one cell; PUSH, PUTS, JUMP, JZ and CALL are followed
 * by one more cell, their operand. The loop checks every stack access, so a
 * faulty program stops with a message instead of corrupting the machine. */
#include "vm.h"

#include <stdio.h>
#include <string.h>

/* Zeroing also gives the code a meaning: OP_HALT is 0, so running on past the last emitted cell
   halts with status 0. Both stacks start empty, and memory cells read as 0 until something is
   stored. */
void vm_init(struct vm *m)
{
    memset(m, 0, sizeof *m);
}

/* The address returned is the cell's index before the count moves on, so the first cell emitted
   after vm_init gets 0. A refused cell changes nothing. */
int vm_emit(struct vm *m, long cell)
{
    if (m->ncode == SM_CODE_MAX)
        return -1;
    m->code[m->ncode] = cell;
    return m->ncode++;
}

/* Equal texts are not shared; each call takes a new number and new bytes. The stored pointers lead
   into this same struct, so a struct vm copied by assignment would still point at the original's
   text. */
int vm_intern(struct vm *m, const char *text)
{
    /* The terminating zero is counted and copied, because OP_PUTS prints with fputs: "hi" takes 3
       bytes. */
    size_t len = strlen(text) + 1;

    /* Both limits are tested before anything is written, so a failed call leaves the table as it
       was. */
    if (m->nstrings == SM_STRINGS_MAX || m->nstring_bytes + len > SM_STRING_BYTES)
        return -1;
    memcpy(m->string_bytes + m->nstring_bytes, text, len);
    m->strings[m->nstrings] = m->string_bytes + m->nstring_bytes;
    m->nstring_bytes += (int)len;
    return m->nstrings++;
}

/* Returns from vm_run itself. The message's pc - 1 is the instruction's own address only while pc
   has moved past the opcode alone, so use this before reading an operand. */
#define NEED(n)                                                              \
    do {                                                                     \
        if (m->sp < (n)) {                                                   \
            fprintf(stderr, "stack underflow at %d\n", pc - 1);              \
            return -1;                                                       \
        }                                                                    \
    } while (0)

/* With 255 values on the stack ROOM(1) passes and fills the last slot; with 256 it stops the run. */
#define ROOM(n)                                                              \
    do {                                                                     \
        if (m->sp + (n) > SM_STACK_MAX) {                                    \
            fprintf(stderr, "stack overflow at %d\n", pc - 1);               \
            return -1;                                                       \
        }                                                                    \
    } while (0)

/* TOP and NEXT are assignable slots found from the current sp. Two-operand instructions therefore
   write their result to NEXT first and lower sp afterwards, which makes that slot the new TOP. */
#define TOP (m->stack[m->sp - 1])
#define NEXT (m->stack[m->sp - 2])

static int valid_address(long a)
{
    return a >= 0 && a < SM_MEMORY_CELLS;
}

/* Neither stack is reset here, so values left by an earlier run on the same machine are still
   there for the next one. */
int vm_run(struct vm *m, int start)
{
    int pc = start;

    for (;;) {
        long op = m->code[pc++];
        long a;

        switch (op) {
        case OP_HALT:
            return 0;
        case OP_PUSH:
            ROOM(1);
            m->stack[m->sp++] = m->code[pc++];
            break;
        case OP_ADD: NEED(2); NEXT += TOP; m->sp--; break;
        /* The operand pushed first is on the left: 7 then 2 gives 5. */
        case OP_SUB: NEED(2); NEXT -= TOP; m->sp--; break;
        case OP_MUL: NEED(2); NEXT *= TOP; m->sp--; break;
        case OP_DIV:
        case OP_MOD:
            NEED(2);
            if (TOP == 0) {
                fprintf(stderr, "division by zero at %d\n", pc - 1);
                return -1;
            }
            /* C division rounds toward zero, so -7 and 2 give -3 for OP_DIV and -1 for OP_MOD. */
            NEXT = op == OP_DIV ? NEXT / TOP : NEXT % TOP;
            m->sp--;
            break;
        /* sp is raised in a separate statement because TOP reads sp too; an sp++ inside the
           assignment would leave the order of the two undefined. */
        case OP_DUP: NEED(1); ROOM(1); m->stack[m->sp] = TOP; m->sp++; break;
        case OP_DROP: NEED(1); m->sp--; break;
        case OP_SWAP: NEED(2); a = TOP; TOP = NEXT; NEXT = a; break;
        case OP_OVER: NEED(2); ROOM(1); m->stack[m->sp] = NEXT; m->sp++; break;
        case OP_EQ: NEED(2); NEXT = NEXT == TOP; m->sp--; break;
        case OP_LT: NEED(2); NEXT = NEXT < TOP; m->sp--; break;
        case OP_GT: NEED(2); NEXT = NEXT > TOP; m->sp--; break;
        case OP_FETCH:
            NEED(1);
            if (!valid_address(TOP)) {
                fprintf(stderr, "fetch from %ld, outside the memory\n", TOP);
                return -1;
            }
            TOP = m->memory[TOP];
            break;
        case OP_STORE:
            NEED(2);
            if (!valid_address(TOP)) {
                fprintf(stderr, "store to %ld, outside the memory\n", TOP);
                return -1;
            }
            m->memory[TOP] = NEXT;
            m->sp -= 2;
            break;
        case OP_PRINT:
            NEED(1);
            printf("%ld\n", TOP);
            m->sp--;
            break;
        case OP_PUTS:
            fputs(m->strings[m->code[pc++]], stdout);
            break;
        case OP_CR:
            putchar('\n');
            break;
        case OP_JUMP:
            pc = (int)m->code[pc];
            break;
        case OP_JZ:
            NEED(1);
            /* The tested value is popped whether or not the jump is taken. pc is at the operand
               here: for OP_JZ in cell 10, a nonzero value continues at 12. */
            pc = m->stack[--m->sp] == 0 ? (int)m->code[pc] : pc + 1;
            break;
        case OP_CALL:
            if (m->rsp == SM_STACK_MAX) {
                fprintf(stderr, "calls nested too deeply at %d\n", pc - 1);
                return -1;
            }
            /* The saved address skips the operand: a call in cell 20, with its target in 21,
               returns to 22. */
            m->rstack[m->rsp++] = pc + 1;
            pc = (int)m->code[pc];
            break;
        case OP_RET:
            pc = m->rstack[--m->rsp];
            break;
        default:
            fprintf(stderr, "unknown instruction %ld at %d\n", op, pc - 1);
            return -1;
        }
    }
}
