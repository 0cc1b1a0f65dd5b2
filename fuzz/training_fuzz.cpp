// Fuzzes the training log: any bytes as the day's log, then an opening with a few answers
// and its closing. No line is lost or changed: the log written starts with every line the
// old one held up to its first NUL, followed by the opening's lines, and a log that held
// a NUL is kept whole beside it.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SilentTraining.h"
#include "TempFolder.h"
#include "game/TrainingRules.h"
#include "store/FileStore.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    NumerellaTest::SilentTraining window;
    Numerella::GameEnvironment env;
    env.now = [] { return 38047.5; };
    env.logFolder = FuzzFolder("training_fuzz");
    env.generator = std::make_shared<Numerella::Generator>();
    env.generator->Randomize(size);
    Numerella::TrainingRules rules(window, env, "Anna");
    const std::string log = rules.FileTraining();
    std::remove((log + ".bak").c_str());
    std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;

    rules.FormActivate();
    rules.ComboBox1Change(size % 9);
    for (int i = 0; i < 3; ++i) {
        rules.PnNumero0Click((static_cast<int>(size) + i) % 11);
    }
    const std::vector<std::string> opening(rules.ListaTraining().end() - 3,
                                           rules.ListaTraining().end());
    rules.FormDeactivate();

    const std::vector<std::string> old = Numerella::SplitTextLines(bytes);
    const std::vector<std::string> now = Numerella::SplitTextLines(Read(log));
    if (!window.errors.empty()) {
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
