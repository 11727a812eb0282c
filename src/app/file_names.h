// File names between Qt's strings and the file system's bytes: the names the readers and the
// settings take are bytes as the file system spells them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <string>

namespace pv {

inline QString FromFileSystem(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

inline std::string ToFileSystem(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

/// The absolute form of a file name, so that a list of files finds it again from anywhere.
inline std::string Absolute(const std::string& name) {
    return ToFileSystem(QFileInfo(FromFileSystem(name)).absoluteFilePath());
}

} // namespace pv
