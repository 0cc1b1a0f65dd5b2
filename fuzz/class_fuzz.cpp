// Fuzzes a whole class folder as anybody who can write the share may leave it: the PCs'
// folders (any name, folders, files, named pipes, links out of the class folder), each
// PC's hall-of-fame entries and records, the shared hall of fame, the class settings and
// whatever stands at the hall of fame's lock. A PC then signs in, answers, ends a game and
// the teacher reads the class. Whatever the layout:
//  - nothing outside the class folder changes (no write goes through a link);
//  - only names a child could type are offered;
//  - the PC's answer reaches its own record, or waits in its spool;
//  - every note for the teacher is text a window can show.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "game/Classe.h"
#include "game/Session.h"
#include "store/Alunni.h"
#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/Outbox.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"
#include "support/Text1252.h"

namespace {

namespace fs = std::filesystem;
using namespace Numerella;

// Never blocks on a named pipe the layout put at that name, nor follows a link there.
void Write(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        (void)!::write(fd, bytes.data(), bytes.size());
    }
    ::close(fd);
}

// A name for one entry of a folder: never a separator, never "." or "..".
std::string EntryName(FuzzedDataProvider& in) {
    std::string name = in.ConsumeRandomLengthString(24);
    for (char& c : name) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    if (name.empty() || name == "." || name == "..") {
        name = "pc";
    }
    return name;
}

// Everything in a folder outside the class folder, to tell that nothing changed there.
std::string Snapshot(const std::string& folder) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        out += e.path().string() + "\n";
        if (e.is_regular_file()) {
            std::ifstream f(e.path(), std::ios::binary);
            out.append(std::istreambuf_iterator<char>(f), {});
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string root = FuzzFolder("class_fuzz");
    const std::string classe = root + "classe/";
    const std::string pc = root + "pc/";
    const std::string outside = root + "fuori/";
    std::error_code ignored;
    fs::remove_all(classe, ignored);
    fs::remove_all(pc, ignored);
    fs::remove_all(outside, ignored);
    fs::create_directories(classe + "progressi");
    fs::create_directories(pc);
    fs::create_directories(outside + "privata");
    Write(outside + "privata/Numerella.HoF",
          HallOfFameLine::Of("PRIVATA", 46370.5, "12:00", 99) + "\r\n");
    Write(outside + "segreto.txt", "segreto\n");
    // The class folder marked as the teacher's Setup marks it, and the PC's station fixed.
    ClassRoot::Mark(classe);
    Write(pc + "Numerella.Ini", "[CLASSE]\r\nPostazione=aula-fuzz\r\n");

    // The PCs' folders.
    const std::size_t pcs = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < pcs && in.remaining_bytes() > 0; ++i) {
        const std::string at = classe + "progressi/" + EntryName(in);
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
            case 0:
                fs::create_directory_symlink(outside + "privata", at, ignored);
                break;
            case 1:
                fs::create_symlink(outside + "segreto.txt", at, ignored);
                break;
            case 2:
                ::mkfifo(at.c_str(), 0644);
                break;
            case 3:
                Write(at, in.ConsumeRandomLengthString(256));
                break;
            default:
                fs::create_directory(at, ignored);
                Write(at + "/" + HallOfFame::kOwnEntries, in.ConsumeRandomLengthString(512));
                Write(
                    at + "/Progressi-" + EntryName(in) + ".tsv",
                    std::string(RecordLine::Header()) + "\n" + in.ConsumeRandomLengthString(1024));
                if (in.ConsumeBool()) {
                    fs::create_symlink(outside + "segreto.txt", at + "/Progressi-Link.tsv",
                                       ignored);
                }
        }
    }
    // The shared files, and what stands at the hall of fame's lock.
    if (in.ConsumeBool()) {
        Write(classe + "Numerella.HoF", in.ConsumeRandomLengthString(512));
    }
    if (in.ConsumeBool()) {
        Write(classe + "Numerella.Ini", in.ConsumeRandomLengthString(256));
    }
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            // Any contents, left an hour ago: a lock whose holder went, taken over at once
            // (a fresh one would hold every save for its ten seconds).
            Write(classe + "Numerella.HoF.lock", in.ConsumeRandomLengthString(64));
            fs::last_write_time(classe + "Numerella.HoF.lock",
                                fs::file_time_type::clock::now() - std::chrono::hours(1), ignored);
            break;
        case 1:
            fs::create_directory(classe + "Numerella.HoF.lock", ignored);
            break;
        case 2:
            fs::create_symlink(outside + "segreto.txt", classe + "Numerella.HoF.lock", ignored);
            break;
        default:
            break;
    }
    const std::string before = Snapshot(outside);

    {
        const ProgramFiles files = ConLaCartella(ProgramFiles::Installed(pc + "Numerella", pc, pc),
                                                 {"--cartella", classe}, nullptr);
        Session session(files, GameEnvironment::System());
        for (const std::string& name : session.NomiClasse()) {
            if (!NomeDigitabile(name)) {
                std::abort();
            }
        }
        session.SignIn("Anna");
        const Attempt answer{"Anna", 46370.5, false, 3, 4, 12, Esito::Giusta, 1500};
        session.Judged(answer);
        session.GameFinished({"Anna",
                              46370.5,
                              "12:00:00",
                              {"Numerella di Anna"},
                              HallOfFameLine::Of("Anna", 46370.5, "12:00", 80),
                              false},
                             {});
        // The answer is in this PC's record, or waits in its spool.
        std::size_t found = 0;
        const std::string line = RecordLine::Of(answer);
        ForEachLine(ProgramFiles::ProgressRecordPath(files.ClassRecordFolder(), "Anna"),
                    [&](std::string_view l) { found += l == line; });
        for (const OutboxItem& item : Outbox(files.OutboxPath(), files.Station()).Pending()) {
            found += item.kind == OutboxKind::Answer && item.bytes == line + "\n";
        }
        if (found == 0) {
            std::abort();
        }
        LetturaClasse how = session.LetturaDellaClasse();
        how.oggi = 46370;
        const Classe read = LeggiClasse(how);
        for (const std::string& note : read.avvisi) {
            if (!IsUtf8(note)) {
                std::abort();
            }
        }
        for (const AlunnoDellaClasse& a : read.alunni) {
            if (a.ultimo && *a.ultimo > how.oggi) {
                std::abort();
            }
        }
        session.SvuotaHallOfFame({});
    }
    if (Snapshot(outside) != before) {
        std::abort();  // written through a link
    }
    return 0;
}
