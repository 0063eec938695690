// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogoImages.h"

#include "launcher/Grid.h"

#include <algorithm>

namespace quelmor {

LogoImages::LogoImages(QObject* parent) : QObject(parent), images_(qsizetype(kHeldPictures)) {}

const QImage* LogoImages::find(const std::string& digest)
{
    return images_.object(QByteArray::fromStdString(digest));
}

void LogoImages::await(const std::string& digest, std::size_t cell)
{
    if (lacks(digest))
        return;
    auto [waiting, isNew] = waiting_.try_emplace(digest);
    if (std::find(waiting->second.begin(), waiting->second.end(), cell) == waiting->second.end())
        waiting->second.push_back(cell);
    if (!isNew)
        return;
    // Asked for after the paint that wanted it: a screen of new cells is one
    // request, and a paint never waits for it.
    if (toAsk_.empty())
        QMetaObject::invokeMethod(this, &LogoImages::askForWanted, Qt::QueuedConnection);
    toAsk_.push_back(digest);
}

void LogoImages::askForWanted()
{
    emit wanted(std::exchange(toAsk_, {}));
}

std::vector<std::size_t> LogoImages::take(const std::vector<LogoImage>& images)
{
    std::vector<std::size_t> cells;
    for (const LogoImage& made : images) {
        if (made.image.isNull()) {
            lacking_.insert(made.digest);
            images_.remove(QByteArray::fromStdString(made.digest));
        } else {
            // QCache owns what it holds; each image counts as one cell's.
            images_.insert(QByteArray::fromStdString(made.digest), new QImage(made.image));
        }
        if (const auto waiting = waiting_.find(made.digest); waiting != waiting_.end()) {
            cells.insert(cells.end(), waiting->second.begin(), waiting->second.end());
            waiting_.erase(waiting);
        }
    }
    return cells;
}

} // namespace quelmor
