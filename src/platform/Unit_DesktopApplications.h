#pragma once

#include <QString>

// Stand-in for the programs the platform brings: where a Windows script names Notepad, a script here starts the
// desktop's own default application for a kind of file.

// The program of the desktop's default application for aMimeType, as a path: the first desktop entry that the
// mimeapps.list files name for the type (searched in the XDG order: configuration before data, the user's folders
// before the system's, the current desktop's own list before the common one) and that is installed, hidden by
// nobody, not meant for a terminal, and whose Exec starts with a program that is found, on PATH when it is no path;
// empty when no entry qualifies.
QString DefaultApplicationProgram(const QString& aMimeType);
