/* lexer.h - splits a program text into numbers, words and strings.
 *
 * Chapter 2 of "Small Machines" builds this file line by line. */
#ifndef SM_LEXER_H
#define SM_LEXER_H

#define SM_WORD_MAX 63

enum token_kind {
    TOK_NUMBER, /* 42, -7 */
    TOK_WORD,   /* dup, +, my-word */
    TOK_STRING, /* ." some text" */
    TOK_END     /* no more input */
};

struct token {
    enum token_kind kind;
    long value;                 /* for TOK_NUMBER */
    char text[SM_WORD_MAX + 1]; /* for TOK_WORD and TOK_STRING */
    int line;                   /* where the token starts, from 1 */
};

struct lexer {
    const char *p;
    int line;
};

void lexer_init(struct lexer *lx, const char *source);

/* Reads the next token into *t. Returns 0, or -1 with a message on stderr
 * when the text is malformed (an unclosed comment or string, a word that is
 * too long). */
int lexer_next(struct lexer *lx, struct token *t);

#endif
