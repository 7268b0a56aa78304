#pragma once
// soffice keeps its pipes in /tmp whatever TMP says, and leaves its single-instance pipe there
// even when it ends by itself: whoever starts one removes them once it is gone.

#include <QByteArray>
#include <QString>

namespace tobrane::automation::libreoffice {

// Removes `path` if it is a socket file of this user (never anything else).
void RemoveSocketFile(const QByteArray& path);

// Removes the single-instance pipe of a soffice that ran on the profile at `profileUrl` (the
// UserInstallation URL exactly as passed to it). Only call once that soffice has ended.
void RemoveSingleInstancePipe(const QString& profileUrl);

// The file name suffix soffice gives that pipe: MD5 of the profile URL's UTF-16 text, each
// byte in hex without its leading zero.
QString SingleInstancePipeSuffix(const QString& profileUrl);

}  // namespace tobrane::automation::libreoffice
