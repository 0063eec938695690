// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-demo-art: draws the demo catalogue's logos, named by the stations
// file. Its pictures are kept in the repository; it runs only when they are to
// change. (The launcher's icon is drawn by hand, in desktop/icons/quelmor.svg.)
#include "demo/generator/LogoArt.h"
#include "tools/publish/StationsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// One colour per station, in file order, far enough apart to tell at a glance.
const QColor kPalette[] = {QColor(0xd8, 0x1b, 0x60), QColor(0x54, 0x6e, 0x7a),
                           QColor(0x1e, 0x63, 0xc8), QColor(0xd6, 0x89, 0x10),
                           QColor(0xe6, 0x46, 0x1e), QColor(0x00, 0x89, 0x7b),
                           QColor(0x7b, 0x1f, 0xa2), QColor(0x43, 0xa0, 0x47)};

bool save(const QImage& image, const std::string& path, const char* format, int quality)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    if (image.save(QString::fromStdString(path), format, quality))
        return true;
    std::fprintf(stderr, "quelmor-demo-art: cannot write %s\n", path.c_str());
    return false;
}

// The demo's stations file is a few lines; anything near this size is some
// other file.
constexpr quelmor::SizeLimit kStationsFileLimit = {1024 * 1024, "far more than the demo needs"};

// The stations of the file, or none when it cannot be read, names none, or
// has a line that is no station.
std::optional<std::vector<quelmor::StationLine>> readStations(const std::string& path)
{
    std::vector<quelmor::StationLine> stations;
    try {
        quelmor::StationsReader reader(path, kStationsFileLimit);
        while (const auto line = reader.next()) {
            if (!line->problems.empty())
                return std::nullopt;
            if (line->station)
                stations.push_back(*line->station);
        }
    } catch (const quelmor::Error&) {
        return std::nullopt;
    }
    return stations.empty() ? std::nullopt : std::optional(std::move(stations));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: quelmor-demo-art STATIONS\n", stderr);
        return 2;
    }
    const std::string stationsPath = argv[1];
    const auto stations = readStations(stationsPath);
    if (!stations) {
        std::fprintf(stderr, "quelmor-demo-art: %s is no usable stations file\n", argv[1]);
        return 1;
    }

    const auto folder = std::filesystem::path(stationsPath).parent_path();
    bool ok = true;
    std::size_t index = 0;
    for (const auto& station : *stations) {
        const QColor colour = kPalette[index++ % std::size(kPalette)];
        ok &= save(quelmor::drawLogo(QString::fromStdString(station.name), colour),
                   (folder / station.logoFile).string(), "JPG", 90);
    }
    return ok ? 0 : 1;
}
