// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

class QMessageBox;
class QWidget;

namespace quelmor {

// The logos of a start that are broken (no JPEG, damaged picture data, a file
// another program holds), whose stations show as tiles while every other
// station shows its own logo. One error box tells of them: it opens for the
// first, with that logo's error, and its details name the station of every
// broken logo, those found later added while it is open. Each is also
// written to the log.
class BrokenLogos
{
public:
    // The box goes over the window.
    explicit BrokenLogos(QWidget* window) : window_(window) {}

    // Tells of the station's broken logo. Returns the box when this opened
    // it, else null; its details show what was told once showDetails() is
    // called, in the same turn of the event loop.
    QMessageBox* add(std::string_view stationName, const std::exception_ptr& error);
    // Lays out the details told so far, in the box while it is open: once for
    // all the logos found at one time.
    void showDetails();

private:
    QWidget* window_;
    QPointer<QMessageBox> box_;
    bool opened_ = false;
    std::string details_;
    std::size_t listed_ = 0;
    std::size_t unlisted_ = 0;
};

} // namespace quelmor
