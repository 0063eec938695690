// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/HeldLogos.h"
#include "catalogue/LogoCache.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSize>
#include <exception>
#include <memory>
#include <set>
#include <string>

namespace quelmor {

// The decoded logos the grid paints, keyed by digest text: only the part a
// cell shows, decoded when a cell first shows it, and only as many as a few
// screens of cells hold. A logo's file is read and checked again whenever it
// is decoded, so the grid holds no logo's bytes but those HeldLogos holds.
class LogoImages : public QObject
{
    Q_OBJECT
public:
    // What a cell shows of a logo: its top-left corner.
    static constexpr QSize kShown{192, 64};

    // `held` may be null.
    explicit LogoImages(LogoCache cache, std::shared_ptr<const HeldLogos> held = {},
                        QObject* parent = nullptr);

    // The shown part of the logo; a null image when its file is gone, cannot
    // be read or no longer matches its digest text, or its picture data is
    // damaged from its first row.
    QImage image(const std::string& digest);

signals:
    // The picture data of the logo of this digest text is damaged: told once
    // per logo, and never from inside a paint, so that a message box may
    // answer it.
    void pictureDamaged(const std::string& digest, std::exception_ptr error);

private:
    QImage decode(const std::string& digest);

    LogoCache cache_;
    std::shared_ptr<const HeldLogos> held_;
    QCache<QByteArray, QImage> images_;
    std::set<std::string> damaged_;
};

} // namespace quelmor
