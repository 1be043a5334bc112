/* Expands every file of a folder (SZDD, as mscompress writes it) into another folder with
 * libmspack's SZDD decompressor and its default, buffered stdio: the peer of a compressed
 * installation of one folder. Exits 1 on the first failure. */
#include <dirent.h>
#include <errno.h>
#include <mspack.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: szdd_peer <source folder> <target folder>\n");
        return 2;
    }
    struct msszdd_decompressor* szdd = mspack_create_szdd_decompressor(NULL);
    DIR* dir = opendir(argv[1]);
    if (szdd == NULL || dir == NULL || (mkdir(argv[2], 0777) != 0 && errno != EEXIST)) {
        fprintf(stderr, "szdd_peer: cannot start\n");
        return 2;
    }
    int status = 0;
    char in[4096];
    char out[4096];
    for (struct dirent* entry; status == 0 && (entry = readdir(dir)) != NULL;) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        snprintf(in, sizeof in, "%s/%s", argv[1], entry->d_name);
        snprintf(out, sizeof out, "%s/%s", argv[2], entry->d_name);
        if (szdd->decompress(szdd, in, out) != MSPACK_ERR_OK) {
            fprintf(stderr, "szdd_peer: %s failed\n", in);
            status = 1;
        }
    }
    closedir(dir);
    mspack_destroy_szdd_decompressor(szdd);
    return status;
}
