#pragma once

// What a path leads to when it is not a regular file, in the words every message here uses
// ("a FIFO", "a device", ...): the readers that refuse such a path (inputs, the settings file,
// lock files) all name it the same way.

#include <sys/stat.h>

namespace tarn {

inline const char* fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    return S_ISREG(mode) ? "a regular file" : "a special file";
}

}  // namespace tarn
