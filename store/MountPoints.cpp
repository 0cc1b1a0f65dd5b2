/*
 * Finds whether a folder lies under a mount point that is known but not mounted now. Pure text
 * parsers turn fstab, unit files and mountinfo into paths, and MountTable::Read gathers these from
 * the sources into a known and a mounted list. UnmountedMountPointOf then lets the deepest point
 * holding the folder decide. Points are compared as plain strings, so both lists and the folder
 * must have the same form: no trailing separator and, in the overload that reads the sources,
 * links resolved.
 */
#include "MountPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace Numerella {

namespace {

// The size test keeps "/" itself, which would otherwise become an empty path.
std::string WithoutLastSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        // A last line without a newline ends at the text's size, and a final newline adds no empty
        // line after it. The views point into the caller's text, which must outlive them.
        const std::size_t end = std::min(text.find('\n'), text.size());
        out.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

// The fields of a line, split at blanks (spaces and tabs).
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        // Runs of blanks are skipped as one, so no field is ever empty and callers may use front()
        // on a field.
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string_view::npos) {
        return {};
    }
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

std::string ReadText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A missing or unreadable file looks like an empty one, from which the parsers get no mount
    // points.
    if (path.empty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(1 << 20).toStdString();  // no system table is larger
}

bool IsUnitName(const QString& name) {
    return name.endsWith(QLatin1String(".mount")) || name.endsWith(QLatin1String(".automount"));
}

// The units named in the ".wants" and ".requires" folders of a unit folder: enabled.
void EnabledIn(const std::string& folder, std::set<QString>& enabled) {
    const QDir dir(QString::fromStdString(folder));
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!sub.endsWith(QLatin1String(".wants")) && !sub.endsWith(QLatin1String(".requires"))) {
            continue;
        }
        // QDir::System also lists links whose target is missing or is no regular file, which
        // QDir::Files alone would leave out.
        for (const QString& unit : QDir(dir.filePath(sub)).entryList(QDir::Files | QDir::System)) {
            if (IsUnitName(unit)) {
                enabled.insert(unit);
            }
        }
    }
}

// A path with its links resolved as far as it exists; the rest as it is.
std::string Resolved(const std::string& path) {
    QString p = QDir::cleanPath(QString::fromStdString(path));
    QString rest;
    // Cuts trailing parts off until something exists, then puts them back. If only /mnt/s exists
    // and links to /srv/s, /mnt/s/a/b collects "/b", then "/a/b", and gives /srv/s/a/b.
    while (!p.isEmpty()) {
        const QString real = QFileInfo(p).canonicalFilePath();
        if (!real.isEmpty()) {
            return WithoutLastSeparator(QDir::cleanPath(real + rest).toStdString());
        }
        const qsizetype slash = p.lastIndexOf('/');
        if (slash <= 0) {
            break;
        }
        rest = p.mid(slash) + rest;
        p = p.left(slash);
    }
    return WithoutLastSeparator(QDir::cleanPath(QString::fromStdString(path)).toStdString());
}

bool Holds(const std::string& point, const std::string& folder) {
    // The character after the point must be a separator: "/mnt/a" holds "/mnt/a/b" but not
    // "/mnt/ab". The root is handled first because it ends in its own separator.
    return point == "/" || folder == point ||
           (folder.size() > point.size() && folder.compare(0, point.size(), point) == 0 &&
            folder[point.size()] == '/');
}

}  // namespace

MountSources MountSources::System() {
    return {
        "/etc/fstab",
        {"/etc/systemd/system", "/run/systemd/system", "/run/systemd/transient",
         "/run/systemd/generator.early", "/run/systemd/generator", "/run/systemd/generator.late"},
        {"/usr/local/lib/systemd/system", "/usr/lib/systemd/system", "/lib/systemd/system"},
        "/proc/self/mountinfo"};
}

std::string UnescapedMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash; a shorter or non-octal one is
        // copied as it stands. "\040" gives 0*64 + 4*8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                         (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string> FstabMountPoints(std::string_view text) {
    std::vector<std::string> out;
    for (std::string_view line : Lines(text)) {
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < 2 || fields[0].front() == '#') {
            continue;
        }
        // Escapes are undone only after the split, so a space written as "\040" stays inside its
        // field.
        const std::string point = UnescapedMountField(fields[1]);
        if (!point.empty() && point.front() == '/') {
            out.push_back(
                WithoutLastSeparator(QDir::cleanPath(QString::fromStdString(point)).toStdString()));
        }
    }
    return out;
}

std::optional<std::string> UnitMountPoint(std::string_view text) {
    bool inSection = false;
    std::optional<std::string> where;
    for (std::string_view raw : Lines(text)) {
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        // Each header switches the section on or off, so a Where= under [Unit] is ignored.
        if (line.front() == '[') {
            inSection = line == "[Mount]" || line == "[Automount]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos || Trimmed(line.substr(0, eq)) != "Where") {
            continue;
        }
        const std::string_view value = Trimmed(line.substr(eq + 1));
        // The last assignment wins, and a value that is not an absolute path also clears what came
        // before.
        if (!value.empty() && value.front() == '/') {
            where = WithoutLastSeparator(
                QDir::cleanPath(
                    QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())))
                    .toStdString());
        } else {
            where.reset();  // an empty assignment undoes the ones before
        }
    }
    return where;
}

std::vector<std::string> MountedPoints(std::string_view mountinfo) {
    std::vector<std::string> out;
    for (std::string_view line : Lines(mountinfo)) {
        const std::vector<std::string_view> fields = Fields(line);
        // Shorter lines are skipped, as the fifth field is read by index.
        if (fields.size() >= 5) {
            out.push_back(WithoutLastSeparator(UnescapedMountField(fields[4])));
        }
    }
    return out;
}

MountTable MountTable::Read(const MountSources& from) {
    MountTable table;
    table.known = FstabMountPoints(ReadText(from.fstab));
    table.mounted = MountedPoints(ReadText(from.mountinfo));
    std::set<QString> enabled;
    // The enabled names are gathered from all folders before any unit is judged, because the link
    // enabling a vendor unit may lie in an administrator's folder.
    for (const auto* folders : {&from.unitFolders, &from.vendorFolders}) {
        for (const std::string& folder : *folders) {
            EnabledIn(folder, enabled);
        }
    }
    std::set<QString> seen;  // a unit of an earlier folder hides the later ones
    for (const auto* folders : {&from.unitFolders, &from.vendorFolders}) {
        const bool vendor = folders == &from.vendorFolders;
        for (const std::string& folder : *folders) {
            const QDir dir(QString::fromStdString(folder));
            for (const QString& unit : dir.entryList(QDir::Files | QDir::System)) {
                // The name enters seen before the vendor test and before the file is read. So a
                // masked unit, which yields no Where=, still hides units of the same name in later
                // folders.
                if (!IsUnitName(unit) || !seen.insert(unit).second ||
                    (vendor && enabled.count(unit) == 0)) {
                    continue;
                }
                const std::string path = dir.filePath(unit).toStdString();
                if (auto where = UnitMountPoint(ReadText(path))) {
                    table.known.push_back(*where);
                }
            }
        }
    }
    return table;
}

std::optional<std::string> UnmountedMountPointOf(const std::string& folder,
                                                 const MountTable& table) {
    const std::string f = WithoutLastSeparator(folder);
    std::string deepest;
    bool mounted = false;
    const auto consider = [&](const std::string& point, bool isMounted) {
        if (!Holds(point, f)) {
            return;
        }
        // With /mnt/s known and /mnt/s/c mounted, the folder /mnt/s/c/x is decided by /mnt/s/c and
        // counts as mounted; /mnt/s/d is decided by /mnt/s and is reported.
        if (point.size() > deepest.size()) {
            deepest = point;
            mounted = isMounted;
        } else if (point == deepest) {
            // A point that is both known and mounted counts as mounted, whichever list names it
            // first.
            mounted = mounted || isMounted;
        }
    };
    for (const std::string& point : table.known) {
        consider(point, false);
    }
    for (const std::string& point : table.mounted) {
        consider(point, true);
    }
    if (deepest.empty() || mounted) {
        return std::nullopt;
    }
    return deepest;
}

std::optional<std::string> UnmountedMountPointOf(const std::string& folder,
                                                 const MountSources& from) {
    MountTable table = MountTable::Read(from);
    // Only the known points need resolving, since they are as someone wrote them; the kernel's
    // list already shows real paths. Without this, a point written through a link would never
    // match its mounted entry.
    for (std::string& point : table.known) {
        point = Resolved(point);
    }
    return UnmountedMountPointOf(Resolved(folder), table);
}

}  // namespace Numerella
