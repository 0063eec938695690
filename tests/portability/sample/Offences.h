// SPDX-License-Identifier: GPL-3.0-or-later
// What the check of the portable folders must refuse, one of each kind.
#pragma once

#include "core/Error.h"
#include "platform/linux/FileDescriptor.h"
#include "ui/MainWindow.h"

#include <QString>
#include <string>
#include <unistd.h>
#include <windows.h>
