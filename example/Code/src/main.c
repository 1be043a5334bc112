/* main.c - runs a program for the small machine.
 *
 *     sm examples/hello.sm
 *
 * The whole file is read, compiled and run; the exit status is 0 when the
 * program ran to its end. */
#include <stdio.h>
#include <stdlib.h>

#include "compile.h"
#include "vm/vm.h"

#define SOURCE_MAX (256 * 1024)

static char *read_file(const char *path)
{
    FILE *f = fopen(path, "rb");
    char *text;
    size_t n;

    if (f == NULL) {
        perror(path);
        return NULL;
    }
    text = malloc(SOURCE_MAX + 1);
    if (text == NULL) {
        fclose(f);
        fputs("out of memory\n", stderr);
        return NULL;
    }
    n = fread(text, 1, SOURCE_MAX, f);
    if (ferror(f) || !feof(f)) {
        fprintf(stderr, "%s: cannot read it whole (at most %d bytes)\n", path, SOURCE_MAX);
        fclose(f);
        free(text);
        return NULL;
    }
    fclose(f);
    text[n] = '\0';
    return text;
}

int main(int argc, char **argv)
{
    static struct vm machine; /* large: keep it off the stack */
    char *source;
    int status;

    if (argc != 2) {
        fputs("usage: sm PROGRAM\n", stderr);
        return 2;
    }
    if ((source = read_file(argv[1])) == NULL)
        return 1;

    vm_init(&machine);
    status = compile_program(&machine, source) == 0 && vm_run(&machine, 0) == 0 ? 0 : 1;
    free(source);
    return status;
}
