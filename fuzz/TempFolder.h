// A folder of its own for a fuzz target's files, made once per run under /tmp.
#pragma once

#include <stdlib.h>

#include <string>

inline std::string FuzzFolder(const char* target) {
    static const std::string folder = [target] {
        std::string name = std::string("/tmp/") + target + ".XXXXXX";
        const char* made = mkdtemp(name.data());
        return made ? std::string(made) + "/" : std::string("./");
    }();
    return folder;
}
