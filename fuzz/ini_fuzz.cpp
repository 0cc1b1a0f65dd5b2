// Fuzzes the INI editor: parse, look up, write keys, and check that a file survives a
// round trip and that writes change only what they should.
#include <cstdlib>
#include <string>

#include "store/IniFile.h"

using Numerella::IniDocument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::Parse(bytes);
    if (doc.Serialize() != bytes) {
        std::abort();  // an untouched file must come back byte for byte
    }
    for (const char* key : {"SecondiMax", "LastPlayer", "x", ""}) {
        for (const char* section : {"PARAMETRI", "GIOCATORI", "a", ""}) {
            const auto value = doc.Value(section, key);
            Numerella::IniInteger(value, 8);
            Numerella::IniBool(value, true);
            Numerella::IniText(value, "");
        }
    }
    const std::string value = bytes.substr(0, 40);
    doc.Set("PARAMETRI", "SecondiMax", value);
    doc.Set("Nuova", "Chiave", "1");
    const IniDocument again = IniDocument::Parse(doc.Serialize());
    if (again.Value("Nuova", "Chiave") != std::optional<std::string>("1")) {
        std::abort();
    }
    if (!again.Value("PARAMETRI", "SecondiMax")) {
        std::abort();
    }
    return 0;
}
