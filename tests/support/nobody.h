#pragma once

#include <pwd.h>
#include <sys/types.h>

// The user "nobody" and its own group, as this machine numbers them.
struct Nobody {
    uid_t user = 65534;
    gid_t group = 65534;
    Nobody() {
        if (const passwd* entry = getpwnam("nobody")) {
            user = entry->pw_uid;
            group = entry->pw_gid;
        }
    }
};
