#pragma once

#include <QString>

// The folder of the running program's file, without a trailing separator; empty when it cannot be found.
QString ProgramFolder();
