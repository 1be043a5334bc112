/* compile.c - the one-pass compiler of chapter 4.
 *
 * Words are looked up first among the definitions made with ":" and ";",
 * then among the built-in words. Control words (if else then, begin until,
 * begin while repeat) leave the address that they must patch on a small
 * control stack, together with a tag, so that a "then" without an "if" is
 * caught at once. */
#include "compile.h"

#include <stdio.h>
#include <string.h>

#include "lexer.h"

#define MAX_DEFINITIONS 256
#define MAX_NESTING 64

struct builtin {
    const char *name;
    enum opcode op;
};

static const struct builtin builtins[] = {
    {"+", OP_ADD},    {"-", OP_SUB},     {"*", OP_MUL},     {"/", OP_DIV},
    {"mod", OP_MOD},  {"dup", OP_DUP},   {"drop", OP_DROP}, {"swap", OP_SWAP},
    {"over", OP_OVER}, {"=", OP_EQ},     {"<", OP_LT},      {">", OP_GT},
    {"@", OP_FETCH},  {"!", OP_STORE},   {".", OP_PRINT},   {"cr", OP_CR},
};

enum tag { TAG_IF, TAG_ELSE, TAG_BEGIN, TAG_WHILE, TAG_DEFINITION };

/* For TAG_BEGIN the address is where the loop jumps back to; for the other tags it is the operand
   cell still to be patched. */
struct mark {
    enum tag tag;
    int address;
};

struct definition {
    char name[SM_WORD_MAX + 1];
    int address;
};

struct compiler {
    struct vm *m;
    struct definition defs[MAX_DEFINITIONS];
    int ndefs;
    struct mark marks[MAX_NESTING];
    int nmarks;
    int line;
};

/* Returns -1 in every case, so that callers can report and give up in one statement. word may be
   NULL and is then left out. */
static int fail(const struct compiler *c, const char *what, const char *word)
{
    fprintf(stderr, "line %d: %s%s%s\n", c->line, what, word ? ": " : "", word ? word : "");
    return -1;
}

static int emit(struct compiler *c, long cell)
{
    int at = vm_emit(c->m, cell);
    if (at < 0)
        fail(c, "program too long", NULL);
    return at;
}

static int emit2(struct compiler *c, long op, long operand)
{
    if (emit(c, op) < 0)
        return -1;
    return emit(c, operand); /* the operand's address, for patching */
}

static int push_mark(struct compiler *c, enum tag tag, int address)
{
    if (c->nmarks == MAX_NESTING)
        return fail(c, "control words nested too deeply", NULL);
    c->marks[c->nmarks].tag = tag;
    c->marks[c->nmarks].address = address;
    c->nmarks++;
    return 0;
}

/* Takes the top mark if it has either tag; a caller that accepts one tag passes it twice. On
   failure the mark stays and *out is untouched. */
static int pop_mark(struct compiler *c, enum tag want, enum tag also, const char *word,
                    struct mark *out)
{
    if (c->nmarks == 0 || (c->marks[c->nmarks - 1].tag != want &&
                           c->marks[c->nmarks - 1].tag != also))
        return fail(c, "control word out of place", word);
    *out = c->marks[--c->nmarks];
    return 0;
}

/* Calls hold an address, not a name, so code compiled before a redefinition keeps calling the
   older word. */
static const struct definition *find_definition(const struct compiler *c, const char *name)
{
    int i;

    for (i = c->ndefs - 1; i >= 0; i--) /* newest first: a word may be redefined */
        if (strcmp(c->defs[i].name, name) == 0)
            return &c->defs[i];
    return NULL;
}

/* With the next free cell at 10, OP_JUMP goes to 10, its operand to 11, and the body starts at 12.
   The name is entered before the body is compiled, so a definition can call itself. */
static int start_definition(struct compiler *c, struct lexer *lx)
{
    struct token name;
    int skip;

    if (lexer_next(lx, &name) != 0)
        return -1;
    if (name.kind != TOK_WORD)
        return fail(c, "\":\" must be followed by a name", NULL);
    if (c->ndefs == MAX_DEFINITIONS)
        return fail(c, "too many definitions", name.text);
    /* Code of a definition sits inline; the program jumps over it. */
    if ((skip = emit2(c, OP_JUMP, 0)) < 0)
        return -1;
    /* Fits, since the lexer refuses words longer than SM_WORD_MAX. */
    strcpy(c->defs[c->ndefs].name, name.text);
    c->defs[c->ndefs].address = c->m->ncode;
    c->ndefs++;
    return push_mark(c, TAG_DEFINITION, skip);
}

/* Returns 0 when the word was compiled, -1 after an error, and 1 when it is not a control word and
   nothing was emitted. */
static int control_word(struct compiler *c, struct lexer *lx, const char *w)
{
    struct mark mk;
    int at;

    /* Any open mark refuses a definition, so one inside an "if" or a loop is refused too. */
    if (strcmp(w, ":") == 0)
        return c->nmarks ? fail(c, "definitions cannot be nested", NULL)
                         : start_definition(c, lx);
    if (strcmp(w, ";") == 0) {
        /* OP_RET is emitted before the patch, so that the jump over the definition lands behind
           it. */
        if (pop_mark(c, TAG_DEFINITION, TAG_DEFINITION, w, &mk) || emit(c, OP_RET) < 0)
            return -1;
        c->m->code[mk.address] = c->m->ncode;
        return 0;
    }
    if (strcmp(w, "if") == 0)
        return (at = emit2(c, OP_JZ, 0)) < 0 ? -1 : push_mark(c, TAG_IF, at);
    if (strcmp(w, "else") == 0) {
        /* The jump over the else part must be emitted before the "if" is patched, or a false
           condition would run into it. For "if dup else drop then" from address 0: OP_JZ at 0, dup
           at 2, OP_JUMP at 3, so cell 1 becomes 5, where drop goes; "then" sets cell 4 to 6. */
        if (pop_mark(c, TAG_IF, TAG_IF, w, &mk) || (at = emit2(c, OP_JUMP, 0)) < 0)
            return -1;
        c->m->code[mk.address] = c->m->ncode;
        return push_mark(c, TAG_ELSE, at);
    }
    if (strcmp(w, "then") == 0) {
        if (pop_mark(c, TAG_IF, TAG_ELSE, w, &mk))
            return -1;
        c->m->code[mk.address] = c->m->ncode;
        return 0;
    }
    if (strcmp(w, "begin") == 0)
        return push_mark(c, TAG_BEGIN, c->m->ncode);
    /* The target lies behind, so its address is known already and nothing is left to patch. */
    if (strcmp(w, "until") == 0)
        return pop_mark(c, TAG_BEGIN, TAG_BEGIN, w, &mk) ? -1
               : emit2(c, OP_JZ, mk.address) < 0       ? -1
                                                       : 0;
    if (strcmp(w, "while") == 0)
        return (at = emit2(c, OP_JZ, 0)) < 0 ? -1 : push_mark(c, TAG_WHILE, at);
    if (strcmp(w, "repeat") == 0) {
        struct mark loop;
        /* The marks come off in reverse order, "while" before "begin". In "begin dup while drop
           repeat" from address 0, OP_JZ sits at 1 and the jump back to 0 at 4, so cell 2 becomes
           6, the first cell after the loop. */
        if (pop_mark(c, TAG_WHILE, TAG_WHILE, w, &mk) ||
            pop_mark(c, TAG_BEGIN, TAG_BEGIN, w, &loop) || emit2(c, OP_JUMP, loop.address) < 0)
            return -1;
        c->m->code[mk.address] = c->m->ncode;
        return 0;
    }
    return 1; /* not a control word */
}

static int compile_word(struct compiler *c, struct lexer *lx, const char *w)
{
    const struct definition *d;
    size_t i;
    /* Control words are tried first, so a definition with the name of one is never called. */
    int r = control_word(c, lx, w);

    if (r <= 0)
        return r;
    if ((d = find_definition(c, w)) != NULL)
        return emit2(c, OP_CALL, d->address) < 0 ? -1 : 0;
    for (i = 0; i < sizeof builtins / sizeof builtins[0]; i++)
        if (strcmp(builtins[i].name, w) == 0)
            return emit(c, builtins[i].op) < 0 ? -1 : 0;
    return fail(c, "unknown word", w);
}

int compile_program(struct vm *m, const char *source)
{
    struct compiler c;
    struct lexer lx;
    struct token t;
    int n;

    memset(&c, 0, sizeof c);
    c.m = m;
    lexer_init(&lx, source);
    for (;;) {
        /* The lexer has already printed its own message, so none is added here. */
        if (lexer_next(&lx, &t) != 0)
            return -1;
        c.line = t.line;
        if (t.kind == TOK_END)
            break;
        switch (t.kind) {
        case TOK_NUMBER:
            if (emit2(&c, OP_PUSH, t.value) < 0)
                return -1;
            break;
        case TOK_STRING:
            /* The string is kept by the machine, and the code carries only its number. */
            if ((n = vm_intern(m, t.text)) < 0)
                return fail(&c, "too many strings", NULL);
            if (emit2(&c, OP_PUTS, n) < 0)
                return -1;
            break;
        default:
            if (compile_word(&c, &lx, t.text) != 0)
                return -1;
        }
    }
    /* A mark left open can mean a jump whose operand is still 0, which would lead back to the
       start of the program. */
    if (c.nmarks != 0)
        return fail(&c, "program ends inside a definition or a control word", NULL);
    /* An empty text thus compiles to OP_HALT alone. */
    return emit(&c, OP_HALT) < 0 ? -1 : 0;
}
