// replacement-file.cpp - see replacement-file.h.

#include "replacement-file.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

ReplacementFile openReplacement(const char *path)
{
    ReplacementFile r;
    r.file = NULL;
    r.temporary[0] = '\0';
    snprintf(r.target, sizeof r.target, "%s", path);

    // Not an ordinary file: written in place (a device has no folder to
    // hold a temporary file for it, and must not be renamed over).
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        r.file = fopen(path, "w");
        return r;
    }
    if (exists && access(path, W_OK) != 0) return r;

    // A link is followed, so that the new file replaces the file it leads to.
    char *real = exists ? realpath(path, NULL) : NULL;
    if (real) snprintf(r.target, sizeof r.target, "%s", real);
    free(real);
    if (snprintf(r.temporary, sizeof r.temporary, "%s.XXXXXX", r.target) >= (int)sizeof r.temporary) {
        r.temporary[0] = '\0';
        return r;
    }
    int fd = mkstemp(r.temporary);
    if (fd < 0) {
        // No new file can be made in that folder (it may not be writable,
        // while the file in it is): written in place, as fopen "w" would.
        r.temporary[0] = '\0';
        r.file = fopen(path, "w");
        return r;
    }
    // The permissions a plain fopen would give: the old file's, or those
    // the umask leaves of rw-rw-rw-.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask));
    r.file = fdopen(fd, "w");
    if (r.file == NULL) {
        close(fd);
        unlink(r.temporary);
        r.temporary[0] = '\0';
    }
    return r;
}

bool finishReplacement(ReplacementFile &replacement)
{
    bool written = !ferror(replacement.file);
    if (fclose(replacement.file) != 0) written = false;
    replacement.file = NULL;
    if (replacement.temporary[0] == '\0') return written;

    if (!written || rename(replacement.temporary, replacement.target) != 0) {
        unlink(replacement.temporary);
        replacement.temporary[0] = '\0';
        return false;
    }
    replacement.temporary[0] = '\0';
    return true;
}

void abandonReplacement(ReplacementFile &replacement)
{
    if (replacement.file) fclose(replacement.file);
    replacement.file = NULL;
    if (replacement.temporary[0] != '\0') unlink(replacement.temporary);
    replacement.temporary[0] = '\0';
}
