// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quelmor {

// What a cell shows of a logo, made by a worker from the bytes it has just
// read and checked: the top-left part of its picture, at most
// GridMetrics::logo(). A null image when there is none to show: the file is
// gone, cannot be read or no longer matches its digest text, or its picture
// data is damaged from the first row.
struct LogoImage
{
    std::string digest;
    QImage image;
};

// The images the grid paints, by logo digest text, as workers hand them
// over: those of the first cells with their checks, and those made again for
// cells that came into view since. It holds kHeldPictures, the least
// recently painted let go first. A cell whose image it does not hold waits
// for it: the image is asked for, once, and the cell is told when it comes.
// Nothing is read or decoded here.
class LogoImages : public QObject
{
    Q_OBJECT
public:
    explicit LogoImages(QObject* parent = nullptr);

    // The logo's image when it is held, now the most recently painted; null
    // when it is not.
    const QImage* find(const std::string& digest);
    // The logo is known to have no image to show.
    bool lacks(const std::string& digest) const { return lacking_.contains(digest); }
    // The cell waits for the logo's image, which is asked for with the others
    // wanted in this turn of the event loop, unless it is asked for already
    // or known to be lacking.
    void await(const std::string& digest, std::size_t cell);
    // Takes the images made; returns the cells that waited for them.
    std::vector<std::size_t> take(const std::vector<LogoImage>& images);

signals:
    // Images to make; each is asked for once until it comes.
    void wanted(const std::vector<std::string>& digests);

private:
    void askForWanted();

    QCache<QByteArray, QImage> images_;
    std::unordered_set<std::string> lacking_;
    // The cells that wait, by the digest text of their logo.
    std::unordered_map<std::string, std::vector<std::size_t>> waiting_;
    std::vector<std::string> toAsk_;
};

} // namespace quelmor
