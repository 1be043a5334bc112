/* lexer.c - the tokenizer of chapter 2.
 *
 * A program is a sequence of tokens separated by white space. Three kinds of
 * token exist: numbers, words and strings. A comment is written in round
 * brackets and may span several lines:
 *
 *     ( this is a comment )
 *
 * A string starts with the word ." and runs up to the next double quote:
 *
 *     ." Hello, small machine"
 *
 * Everything else is a word. A word that looks like a decimal number, with an
 * optional minus sign in front, is a number.
 */
#include "lexer.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void lexer_init(struct lexer *lx, const char *source)
{
    lx->p = source;
    lx->line = 1;
}

static void skip_blanks(struct lexer *lx)
{
    while (*lx->p != '\0' && isspace((unsigned char)*lx->p)) {
        if (*lx->p == '\n')
            lx->line++;
        lx->p++;
    }
}

/* A comment is a word of its own: "(" followed by white space. */
static int at_comment(const struct lexer *lx)
{
    return lx->p[0] == '(' && (lx->p[1] == '\0' || isspace((unsigned char)lx->p[1]));
}

static int skip_comment(struct lexer *lx)
{
    int start = lx->line;

    while (*lx->p != '\0' && *lx->p != ')') {
        if (*lx->p == '\n')
            lx->line++;
        lx->p++;
    }
    if (*lx->p == '\0') {
        fprintf(stderr, "line %d: comment is never closed\n", start);
        return -1;
    }
    lx->p++; /* the ")" */
    return 0;
}

static int read_string(struct lexer *lx, struct token *t)
{
    size_t n = 0;

    lx->p += 2; /* the ." */
    if (*lx->p == ' ')
        lx->p++;
    while (*lx->p != '\0' && *lx->p != '"') {
        if (*lx->p == '\n') {
            fprintf(stderr, "line %d: a string ends at the end of its line\n", t->line);
            return -1;
        }
        if (n == SM_WORD_MAX) {
            fprintf(stderr, "line %d: string longer than %d characters\n", t->line,
                    SM_WORD_MAX);
            return -1;
        }
        t->text[n++] = *lx->p++;
    }
    if (*lx->p != '"') {
        fprintf(stderr, "line %d: string is never closed\n", t->line);
        return -1;
    }
    lx->p++;
    t->text[n] = '\0';
    t->kind = TOK_STRING;
    return 0;
}

static int is_number(const char *s)
{
    if (*s == '-')
        s++;
    if (*s == '\0')
        return 0;
    for (; *s != '\0'; s++)
        if (!isdigit((unsigned char)*s))
            return 0;
    return 1;
}

int lexer_next(struct lexer *lx, struct token *t)
{
    size_t n = 0;

    for (;;) {
        skip_blanks(lx);
        if (!at_comment(lx))
            break;
        if (skip_comment(lx) != 0)
            return -1;
    }

    t->line = lx->line;
    t->text[0] = '\0';
    if (*lx->p == '\0') {
        t->kind = TOK_END;
        return 0;
    }
    if (lx->p[0] == '.' && lx->p[1] == '"')
        return read_string(lx, t);

    while (*lx->p != '\0' && !isspace((unsigned char)*lx->p)) {
        if (n == SM_WORD_MAX) {
            fprintf(stderr, "line %d: word longer than %d characters\n", t->line, SM_WORD_MAX);
            return -1;
        }
        t->text[n++] = *lx->p++;
    }
    t->text[n] = '\0';

    if (is_number(t->text)) {
        t->kind = TOK_NUMBER;
        t->value = strtol(t->text, NULL, 10);
    } else {
        t->kind = TOK_WORD;
    }
    return 0;
}
