#include "FileStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <algorithm>

#include "support/Text1252.h"

namespace Numerella {

namespace {
QString ToQ(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
}  // namespace

std::optional<std::string> SaveWholeFile(const std::string& path, const std::string& bytes) {
    QSaveFile file(ToQ(path));
    // Unbuffered: every write reaches the system at once, so a full disk (or any other
    // failing write) is seen here and the old file stays; a buffered write of a small
    // file would only fail at the final flush.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const qint64 n = file.write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok) {
        file.cancelWriting();
    }
    ok = file.commit() && ok;  // commit() syncs the temporary before the rename
    if (ok) {
        return std::nullopt;
    }
    return "Cannot create file " + Utf8ToCp1252(path);
}

FileBytes ReadWholeFile(const std::string& path) {
    const QString qpath = ToQ(path);
    QFileInfo info(qpath);
    if (!info.exists() && !info.isSymLink()) {
        return {ReadStatus::Missing, {}};
    }
    QFile file(qpath);
    // Only a regular file is read: a named pipe or a device would block the program or
    // never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return {ReadStatus::Unreadable, {}};
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {ReadStatus::Unreadable, {}};
    }
    return {ReadStatus::Read, data.toStdString()};
}

std::vector<std::string> SplitTextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < end) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            i += (c == '\r' && i + 1 < end && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < end) {
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

bool FileExists(const std::string& path) {
    QFileInfo info(ToQ(path));
    return info.exists() && !info.isDir();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

std::string NativePath(const std::string& storedPath) {
    std::string out = storedPath;
#ifndef _WIN32
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
#endif
    return Cp1252ToUtf8(out);
}

}  // namespace Numerella
