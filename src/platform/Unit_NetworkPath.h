#pragma once

#include <QString>

#include <functional>

// Whether aPath names a file or folder on the network: a UNC form ("//server/share" or "\\server\share"), or a path
// whose innermost mount, after its symbolic links are resolved, is a network file system. aMountInfo is a mount
// table in the form of /proc/self/mountinfo; the overload without it reads this process's own.
bool IsNetworkPath(const QString& aPath, const QString& aMountInfo);
bool IsNetworkPath(const QString& aPath);

// Where the overload without a table takes it from: /proc/self/mountinfo, unless a source is set (an empty one goes
// back to that), as tests do to stand for network mounts.
void SetMountTableSource(std::function<QString()> aSource);
