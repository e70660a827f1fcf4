// Loaded into the program (LD_PRELOAD) by a window test: a disk that takes only part of a
// write into one file and then refuses every further byte of it, the old bytes it is given
// back included, as a copy-on-write disk or a quota does once full. MORVANE_REFUSED_INODE
// names the file by its inode, MORVANE_REFUSED_AFTER how many bytes it takes first.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long long g_taken;
static int g_full;

static int IsRefusedFile(int fd)
{
    const char* inode = getenv("MORVANE_REFUSED_INODE");
    struct stat info;
    return inode && fstat(fd, &info) == 0 && (unsigned long long)info.st_ino == strtoull(inode, NULL, 10);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t at)
{
    static ssize_t (*next)(int, const void*, size_t, off_t);
    if (!next)
        next = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    if (!IsRefusedFile(fd))
        return next(fd, data, count, at);
    const char* after = getenv("MORVANE_REFUSED_AFTER");
    const long long limit = after ? atoll(after) : 0;
    if (g_full || g_taken >= limit) {
        g_full = 1;
        errno = ENOSPC;
        return -1;
    }
    if (g_taken + (long long)count > limit)
        count = (size_t)(limit - g_taken);
    const ssize_t put = next(fd, data, count, at);
    if (put > 0)
        g_taken += put;
    return put;
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t at) { return pwrite(fd, data, count, at); }
