/* The limit of the crash-safe copy: copies a tree with only the calls that the copy's contract
 * asks of each file, every one relative to an open folder. Per file: the source opened relative
 * to its folder and its facts (fstat), an unnamed file (O_TMPFILE) in the target's folder opened
 * with its final mode, one copy_file_range (or for SZDD one read, the expansion and one write),
 * futimens, the link by descriptor to the final name, the two closes; one checked syncfs at the
 * end.
 *   limit [--in-place] [--szdd] [--threads N] [--replay call,call...] <source> <target>
 * --threads N copies the files on N threads while the walk makes the folders and hands them
 * the files in walk order (1, the default, copies each file where the walk finds it).
 * --in-place writes each target directly (O_CREAT | O_TRUNC, and fchmod for a file that was
 * there), the floor without the crash-safe write. --replay makes the named calls before each file,
 * on the real paths, to measure what they cost: lstat-target, stat-target, stat-folder (the
 * target's folder by path), stat-source, getcwd, fstat (the target's open folder); open-by-path
 * opens the source by its whole path in place of the open relative to its folder. --szdd expands
 * SZDD sources (mode A), each read whole into memory. Exits 1 on the first failure. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

enum call {
    LSTAT_TARGET,
    STAT_TARGET,
    STAT_FOLDER,
    STAT_SOURCE,
    GETCWD,
    FSTAT_FOLDER,
    OPEN_BY_PATH
};

static const char* const kCallNames[] = {
    "lstat-target", "stat-target", "stat-folder", "stat-source", "getcwd", "fstat", "open-by-path"};

enum { kMaxReplay = 32 };

struct buffer {
    unsigned char* data;
    size_t size;
};

struct options {
    bool in_place;
    bool szdd;
    int threads;
    enum call replay[kMaxReplay];
    int replay_count;
    bool open_by_path;
    mode_t umask;
};

struct jobs;

/* One copying thread's own state. */
struct context {
    const struct options* o;
    int id;
    unsigned temp_counter;
    struct buffer in;
    struct buffer out;
    struct jobs* queue;
};

static atomic_bool s_link_by_descriptor_refused;

/* A folder of the walk: open on both sides, with its paths for the replayed calls. */
struct folder {
    int source;
    int target;
    const char* source_path;
    const char* target_path;
};

static int fail(const char* what, const char* name) {
    fprintf(stderr, "limit: %s %s: %s\n", what, name, strerror(errno));
    return -1;
}

static bool reserve(struct buffer* b, size_t size) {
    if (b->size >= size) {
        return true;
    }
    unsigned char* grown = realloc(b->data, size);
    if (grown == NULL) {
        return false;
    }
    b->data = grown;
    b->size = size;
    return true;
}

/* ---- SZDD, mode A: LZSS with a 4096-byte window of spaces, writing from 4080 ---- */

enum { kHeaderSize = 14, kWindow = 4096, kWindowStart = 4096 - 16 };
static const unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

static bool is_szdd(const unsigned char* in, size_t size) {
    return size >= sizeof kMagic && memcmp(in, kMagic, sizeof kMagic) == 0;
}

static uint32_t expanded_length(const unsigned char* in) {
    return (uint32_t)in[10] | (uint32_t)in[11] << 8 | (uint32_t)in[12] << 16 |
           (uint32_t)in[13] << 24;
}

/* Expands an SZDD file of size bytes into out (room for its length); false when it is
 * truncated or of another mode. */
static bool expand(const unsigned char* in, size_t size, unsigned char* out) {
    if (size < kHeaderSize || in[8] != 'A') {
        return false;
    }
    const uint32_t length = expanded_length(in);
    unsigned char window[kWindow];
    memset(window, ' ', sizeof window);
    unsigned position = kWindowStart;
    size_t i = kHeaderSize;
    uint32_t produced = 0;
    while (produced < length) {
        if (i >= size) {
            return false;
        }
        const unsigned control = in[i++];
        for (unsigned bit = 0; bit < 8 && produced < length; ++bit) {
            if (control & (1u << bit)) {
                if (i >= size) {
                    return false;
                }
                out[produced++] = window[position] = in[i++];
                position = (position + 1) & (kWindow - 1);
                continue;
            }
            if (i + 1 >= size) {
                return false;
            }
            const unsigned offset = in[i] | (in[i + 1] & 0xF0u) << 4;
            const unsigned count = (in[i + 1] & 0x0Fu) + 3;
            i += 2;
            for (unsigned k = 0; k < count && produced < length; ++k) {
                out[produced++] = window[position] = window[(offset + k) & (kWindow - 1)];
                position = (position + 1) & (kWindow - 1);
            }
        }
    }
    return true;
}

/* ---- the copy of one file ---- */

static bool write_all(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= (size_t)n;
    }
    return true;
}

static bool read_write(int in, int out, struct buffer* b) {
    if (!reserve(b, 256 << 10)) {
        return false;
    }
    for (;;) {
        const ssize_t n = read(in, b->data, b->size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        if (!write_all(out, b->data, (size_t)n)) {
            return false;
        }
    }
}

/* One copy_file_range for a file of one piece; plain reads where the kernel refuses. */
static bool copy_plain(int in, int out, off_t size, struct buffer* b) {
    off_t copied = 0;
    while (copied < size) {
        const ssize_t n = copy_file_range(in, NULL, out, NULL, (size_t)(size - copied), 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 && copied > 0) {
            return true; /* the source shrank */
        }
        if (n == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
            errno == EPERM || errno == EBADF) {
            return read_write(in, out, b);
        }
        return false;
    }
    return true;
}

/* One read of the whole source, its expansion, one write. */
static bool copy_szdd(int in, int out, off_t size, struct context* c) {
    if (!reserve(&c->in, (size_t)size + 1)) {
        return false;
    }
    size_t got = 0;
    while (got < (size_t)size) {
        const ssize_t n = read(in, c->in.data + got, (size_t)size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += (size_t)n;
    }
    if (!is_szdd(c->in.data, got)) {
        return write_all(out, c->in.data, got);
    }
    /* Two input bytes give at most 18 output bytes, so a forged length reserves no more. */
    const uint64_t length = got >= kHeaderSize ? expanded_length(c->in.data) : 0;
    if (length > (uint64_t)got * 9 || !reserve(&c->out, (size_t)length + 1) ||
        !expand(c->in.data, got, c->out.data)) {
        errno = EILSEQ;
        return false;
    }
    return write_all(out, c->out.data, (size_t)length);
}

/* Gives the unnamed file fd the name name in folder; errno on failure. */
static int link_descriptor(int fd, int folder, const char* name) {
    if (!atomic_load_explicit(&s_link_by_descriptor_refused, memory_order_relaxed)) {
        if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno != ENOENT && errno != EPERM) {
            return errno;
        }
        /* older kernels: privileged callers only */
        atomic_store_explicit(&s_link_by_descriptor_refused, true, memory_order_relaxed);
    }
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

/* An existing target is replaced by a link under a temporary name renamed over it. */
static bool link_in_place(struct context* c, int fd, int folder, const char* name) {
    int err = link_descriptor(fd, folder, name);
    if (err != EEXIST) {
        errno = err;
        return err == 0;
    }
    char temp[NAME_MAX + 1];
    snprintf(temp, sizeof temp, ".limit-%d-%d-%u", (int)getpid(), c->id, c->temp_counter++);
    if ((err = link_descriptor(fd, folder, temp)) != 0) {
        errno = err;
        return false;
    }
    if (renameat(folder, temp, folder, name) != 0) {
        err = errno;
        unlinkat(folder, temp, 0);
        errno = err;
        return false;
    }
    return true;
}

/* The extra calls before a file, each on the real path or folder. */
static void replay(const struct options* o, const struct folder* f, const char* source,
                   const char* target) {
    struct stat st;
    char cwd[PATH_MAX];
    for (int i = 0; i < o->replay_count; ++i) {
        switch (o->replay[i]) {
            case LSTAT_TARGET:
                lstat(target, &st);
                break;
            case STAT_TARGET:
                stat(target, &st);
                break;
            case STAT_FOLDER:
                stat(f->target_path, &st);
                break;
            case STAT_SOURCE:
                stat(source, &st);
                break;
            case GETCWD:
                if (getcwd(cwd, sizeof cwd) == NULL) {
                    cwd[0] = '\0';
                }
                break;
            case FSTAT_FOLDER:
                fstat(f->target, &st);
                break;
            case OPEN_BY_PATH:
                break; /* not an extra call: the source's own open goes by its path */
        }
    }
}

static int copy_file(struct context* c, const struct folder* f, const char* name) {
    const struct options* o = c->o;
    char source[PATH_MAX];
    char target[PATH_MAX];
    if (o->replay_count > 0) {
        snprintf(source, sizeof source, "%s/%s", f->source_path, name);
        snprintf(target, sizeof target, "%s/%s", f->target_path, name);
        replay(o, f, source, target);
    }
    const int in = o->open_by_path ? open(source, O_RDONLY | O_CLOEXEC)
                                   : openat(f->source, name, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0) {
        if (in >= 0) {
            close(in);
        }
        return fail("cannot open", name);
    }
    /* The installed mode, less the umask that the kernel takes off. */
    const mode_t mode = 0666 | (st.st_mode & 0111);
    const int out = o->in_place
                        ? openat(f->target, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode)
                        : openat(f->target, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (out < 0) {
        close(in);
        return fail("cannot create", name);
    }
    const struct timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
    const bool done =
        (o->szdd ? copy_szdd(in, out, st.st_size, c) : copy_plain(in, out, st.st_size, &c->in)) &&
        futimens(out, times) == 0 && (!o->in_place || fchmod(out, mode & ~o->umask & 0777) == 0) &&
        (o->in_place || link_in_place(c, out, f->target, name));
    const int err = errno;
    close(out);
    close(in);
    errno = err;
    return done ? 0 : fail("cannot copy", name);
}

/* ---- the files handed to the threads, in walk order ---- */

struct job {
    const struct folder* folder;
    char* name;
};

/* The files the walk found, taken by the threads in turn; with one thread it stays empty. */
struct jobs {
    pthread_mutex_t lock;
    pthread_cond_t ready;
    struct job* items;
    size_t count;
    size_t capacity;
    size_t next;
    bool walked;
    atomic_bool failed;
};

static bool push_job(struct jobs* q, const struct folder* f, const char* name) {
    char* copy = strdup(name);
    if (copy == NULL) {
        return false;
    }
    pthread_mutex_lock(&q->lock);
    bool pushed = true;
    if (q->count == q->capacity) {
        const size_t capacity = q->capacity ? q->capacity * 2 : 1024;
        struct job* grown = realloc(q->items, capacity * sizeof *grown);
        if (grown == NULL) {
            pushed = false;
        } else {
            q->items = grown;
            q->capacity = capacity;
        }
    }
    if (pushed) {
        q->items[q->count++] = (struct job){f, copy};
        pthread_cond_signal(&q->ready);
    }
    pthread_mutex_unlock(&q->lock);
    if (!pushed) {
        free(copy);
    }
    return pushed;
}

static void end_walk(struct jobs* q) {
    pthread_mutex_lock(&q->lock);
    q->walked = true;
    pthread_cond_broadcast(&q->ready);
    pthread_mutex_unlock(&q->lock);
}

static void* copy_jobs(void* arg) {
    struct context* c = arg;
    struct jobs* q = c->queue;
    for (;;) {
        pthread_mutex_lock(&q->lock);
        while (q->next == q->count && !q->walked) {
            pthread_cond_wait(&q->ready, &q->lock);
        }
        if (q->next == q->count) {
            pthread_mutex_unlock(&q->lock);
            return NULL;
        }
        const struct job job = q->items[q->next++];
        pthread_mutex_unlock(&q->lock);
        if (!atomic_load(&q->failed) && copy_file(c, job.folder, job.name) != 0) {
            atomic_store(&q->failed, true);
        }
    }
}

/* ---- the walk, in the order the folders list their entries ---- */

/* What the walk needs: the one thread's context, or the queue the threads take from and the
 * folders kept open for them until the end. */
struct walk {
    struct context* inline_copy;
    struct jobs* queue;
    struct folder** kept;
    size_t kept_count;
    size_t kept_capacity;
};

static int copy_folder(struct walk* w, const struct folder* f);

static void close_folder(struct folder* f) {
    if (f->target >= 0) {
        close(f->target);
    }
    if (f->source >= 0) {
        close(f->source);
    }
}

/* A folder the threads may still write into stays open until they are done. */
static bool keep_folder(struct walk* w, struct folder* f) {
    if (w->kept_count == w->kept_capacity) {
        const size_t capacity = w->kept_capacity ? w->kept_capacity * 2 : 64;
        struct folder** grown = realloc(w->kept, capacity * sizeof *grown);
        if (grown == NULL) {
            return false;
        }
        w->kept = grown;
        w->kept_capacity = capacity;
    }
    w->kept[w->kept_count++] = f;
    return true;
}

static int copy_subfolder(struct walk* w, const struct folder* f, const char* name) {
    char source_path[PATH_MAX];
    char target_path[PATH_MAX];
    snprintf(source_path, sizeof source_path, "%s/%s", f->source_path, name);
    snprintf(target_path, sizeof target_path, "%s/%s", f->target_path, name);
    if (mkdirat(f->target, name, 0777) != 0 && errno != EEXIST) {
        return fail("cannot make", target_path);
    }
    struct folder sub = {openat(f->source, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                         openat(f->target, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC), source_path,
                         target_path};
    if (sub.source < 0 || sub.target < 0) {
        close_folder(&sub);
        return fail("cannot open", source_path);
    }
    if (w->queue == NULL) {
        const int result = copy_folder(w, &sub);
        close_folder(&sub);
        return result;
    }
    struct folder* kept = malloc(sizeof *kept);
    if (kept != NULL) {
        *kept = sub;
        kept->source_path = strdup(source_path);
        kept->target_path = strdup(target_path);
    }
    if (kept == NULL || kept->source_path == NULL || kept->target_path == NULL ||
        !keep_folder(w, kept)) {
        close_folder(&sub);
        errno = ENOMEM;
        return fail("cannot keep", source_path);
    }
    return copy_folder(w, kept);
}

static int copy_folder(struct walk* w, const struct folder* f) {
    /* The listing reads through a descriptor of its own, so that f->source stays open. */
    const int listed = openat(f->source, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? fdopendir(listed) : NULL;
    if (dir == NULL) {
        if (listed >= 0) {
            close(listed);
        }
        return fail("cannot list", f->source_path);
    }
    int result = 0;
    for (struct dirent* entry; result == 0 && (entry = readdir(dir)) != NULL;) {
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(f->source, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                result = fail("cannot look at", entry->d_name);
                break;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR && entry->d_name[0] != '.') {
            result = copy_subfolder(w, f, entry->d_name);
        } else if (type == DT_REG) {
            if (w->queue == NULL) {
                result = copy_file(w->inline_copy, f, entry->d_name);
            } else if (!push_job(w->queue, f, entry->d_name)) {
                result = fail("cannot queue", entry->d_name);
            } else if (atomic_load(&w->queue->failed)) {
                result = -1;
            }
        }
    }
    closedir(dir);
    return result;
}

/* The walk on this thread, the copies on n threads of their own. */
static int copy_threaded(const struct options* o, const struct folder* top) {
    struct jobs q = {.lock = PTHREAD_MUTEX_INITIALIZER, .ready = PTHREAD_COND_INITIALIZER};
    struct context* contexts = calloc((size_t)o->threads, sizeof *contexts);
    pthread_t* threads = calloc((size_t)o->threads, sizeof *threads);
    if (contexts == NULL || threads == NULL) {
        free(contexts);
        free(threads);
        errno = ENOMEM;
        return fail("cannot start", "threads");
    }
    int started = 0;
    for (; started < o->threads; ++started) {
        contexts[started] = (struct context){.o = o, .id = started, .queue = &q};
        if (pthread_create(&threads[started], NULL, copy_jobs, &contexts[started]) != 0) {
            break;
        }
    }
    struct walk w = {.queue = &q};
    int result = started > 0 ? copy_folder(&w, top) : fail("cannot start", "threads");
    end_walk(&q);
    for (int i = 0; i < started; ++i) {
        pthread_join(threads[i], NULL);
        free(contexts[i].in.data);
        free(contexts[i].out.data);
    }
    if (atomic_load(&q.failed)) {
        result = -1;
    }
    for (size_t i = 0; i < q.count; ++i) {
        free(q.items[i].name);
    }
    for (size_t i = 0; i < w.kept_count; ++i) {
        close_folder(w.kept[i]);
        free((char*)w.kept[i]->source_path);
        free((char*)w.kept[i]->target_path);
        free(w.kept[i]);
    }
    free(w.kept);
    free(q.items);
    free(contexts);
    free(threads);
    return result;
}

/* ---- options ---- */

static bool parse_replay(struct options* o, char* list) {
    for (char* name = strtok(list, ","); name != NULL; name = strtok(NULL, ",")) {
        size_t i = 0;
        while (i < sizeof kCallNames / sizeof *kCallNames && strcmp(name, kCallNames[i]) != 0) {
            ++i;
        }
        if (i == sizeof kCallNames / sizeof *kCallNames || o->replay_count == kMaxReplay) {
            fprintf(stderr, "limit: unknown call to replay: %s\n", name);
            return false;
        }
        o->replay[o->replay_count++] = (enum call)i;
        o->open_by_path = o->open_by_path || i == OPEN_BY_PATH;
    }
    return true;
}

static int usage(void) {
    fprintf(stderr,
            "usage: limit [--in-place] [--szdd] [--threads N] [--replay call,call...] "
            "<source folder> <target folder>\n");
    return 2;
}

/* Every folder of a large tree stays open while the threads copy: two descriptors a folder. */
static void raise_open_file_limit(void) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int main(int argc, char** argv) {
    struct options o = {.threads = 1};
    int arg = 1;
    for (; arg < argc && strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (strcmp(argv[arg], "--in-place") == 0) {
            o.in_place = true;
        } else if (strcmp(argv[arg], "--szdd") == 0) {
            o.szdd = true;
        } else if (strcmp(argv[arg], "--threads") == 0 && arg + 1 < argc) {
            o.threads = atoi(argv[++arg]);
            if (o.threads < 1 || o.threads > 256) {
                return usage();
            }
        } else if (strcmp(argv[arg], "--replay") == 0 && arg + 1 < argc) {
            if (!parse_replay(&o, argv[++arg])) {
                return 2;
            }
        } else {
            return usage();
        }
    }
    if (argc - arg != 2) {
        return usage();
    }
    o.umask = umask(0);
    umask(o.umask);
    if (mkdir(argv[arg + 1], 0777) != 0 && errno != EEXIST) {
        fail("cannot make", argv[arg + 1]);
        return 1;
    }
    struct folder top = {open(argv[arg], O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                         open(argv[arg + 1], O_RDONLY | O_DIRECTORY | O_CLOEXEC), argv[arg],
                         argv[arg + 1]};
    if (top.source < 0 || top.target < 0) {
        fail("cannot open", top.source < 0 ? argv[arg] : argv[arg + 1]);
        return 1;
    }
    int result = 0;
    if (o.threads > 1) {
        raise_open_file_limit();
        result = copy_threaded(&o, &top);
    } else {
        struct context c = {.o = &o};
        struct walk w = {.inline_copy = &c};
        result = copy_folder(&w, &top);
        free(c.in.data);
        free(c.out.data);
    }
    if (result == 0 && syncfs(top.target) != 0) {
        result = fail("cannot sync", argv[arg + 1]);
    }
    close(top.target);
    close(top.source);
    return result == 0 ? 0 : 1;
}
