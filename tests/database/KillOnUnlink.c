/* Preloaded into the clean-up runner: kills the process with SIGKILL right
 * after it deleted the thumbnail picture number KILL_AFTER_THUMBNAILS, that
 * is in the middle of deleting the files of a batch whose rows are gone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int unlink(const char* path)
{
    static int (*real)(const char*) = 0;
    static int deleted = 0;
    if (!real)
        real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    const int result = real(path);
    const char* limit = getenv("KILL_AFTER_THUMBNAILS");
    const size_t length = strlen(path);
    if (limit && length > 4 && strcmp(path + length - 4, ".jpg") == 0 && ++deleted >= atoi(limit))
        kill(getpid(), SIGKILL);
    return result;
}
