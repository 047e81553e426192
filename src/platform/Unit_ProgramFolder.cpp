#include "Unit_ProgramFolder.h"

#include <QFileInfo>

QString ProgramFolder() {
    // The kernel's link names the file that was started, whatever the working folder or argv[0] say.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}
