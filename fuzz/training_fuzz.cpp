// Fuzzes the training log: any bytes as the day's log, then an opening that adds a few
// lines and its closing. No line is lost or changed: the log written starts with every line the
// old one held up to its first NUL, followed by the opening's lines, and a log that held
// a NUL is kept whole beside it.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "store/FileStore.h"
#include "store/TrainingLog.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Numerella::TrainingLog training(FuzzFolder("training_fuzz"), "20040301");
    const std::string log = training.PathFor("Anna");
    std::remove((log + ".bak").c_str());
    std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;

    std::vector<std::string> errors;
    if (auto error = training.Open("Anna")) {
        errors.push_back(*error);
    }
    const std::vector<std::string> opening = {
        "  1)   7 x  " + std::to_string(size % 11) + " =  ?  - OK!", "  2)   7 x  3 =  21  - OK!",
        "  3)   7 x  4 =   1  - ATTENZIONE!"};
    training.Add(opening);
    if (auto error = training.Close()) {
        errors.push_back(*error);
    }

    const std::vector<std::string> old = Numerella::SplitTextLines(bytes);
    const std::vector<std::string> now = Numerella::SplitTextLines(Read(log));
    if (!errors.empty()) {
        std::abort();  // every write can succeed here
    }
    if (now.size() < old.size() + 3 || now.size() > old.size() + 4 ||
        !std::equal(old.begin(), old.end(), now.begin()) ||
        !std::equal(opening.begin(), opening.end(), now.begin() + static_cast<long>(old.size()))) {
        std::abort();
    }
    const bool nul = bytes.find('\0') != std::string::npos;
    if (nul != (Read(log + ".bak") == bytes && access((log + ".bak").c_str(), F_OK) == 0)) {
        std::abort();  // the old log is kept beside exactly when it held a NUL
    }
    return 0;
}
