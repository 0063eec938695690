// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// While one exists, link() fails as on a file system without hard links
// (EPERM, as vfat and exFAT answer). The test binary's own link() stands in
// for the system's, so the launcher's code meets the failure unchanged.
class NoHardLinks
{
public:
    NoHardLinks();
    ~NoHardLinks();
    NoHardLinks(const NoHardLinks&) = delete;
    NoHardLinks& operator=(const NoHardLinks&) = delete;
};
