// What a file handle does the same way on every system, from the calls each one answers.
#include "platform/Files.h"

namespace Numerella::Platform {

std::string File::ReadAllAt(long long offset, std::size_t n) const {
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const long long r = ReadAt(offset + static_cast<long long>(got), out.data() + got, n - got);
        if (r <= 0) {
            break;
        }
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

}  // namespace Numerella::Platform
