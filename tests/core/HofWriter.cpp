// A second copy of the program's hall-of-fame saving, for the tests of two copies at
// once: loads the hall of fame, says "loaded", waits for a line on its input, then adds
// and saves its entries one by one and says "saved".
//   numerella_hof_writer <path> <name> <entries>
#include <cstdio>
#include <iostream>
#include <string>

#include "store/HallOfFame.h"

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: numerella_hof_writer <path> <name> <entries>\n";
        return 2;
    }
    Numerella::HallOfFame hof(argv[1]);
    hof.Load();
    std::cout << "loaded" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    const int entries = std::stoi(argv[3]);
    for (int i = 0; i < entries; ++i) {
        hof.Add(Numerella::HallOfFameLine::Of(argv[2] + std::to_string(i), 38047.5, "19:05:07",
                                              100 + i));
        if (auto error = hof.Save()) {
            std::cout << "error " << *error << std::endl;
            return 1;
        }
    }
    std::cout << "saved" << std::endl;
    return 0;
}
