// The logo grid and the player launch.
#include "Controller.h"
#include "DisplayText.h"
#include "DistributionSettings.h"
#include "Form.h"
#include "JpegImage.h"
#include "LogoCache.h"
#include "LogoImage.h"
#include "Md5.h"
#include "ShellExecute.h"
#include "Station.h"

#include <algorithm>

namespace quelmor {
namespace {

constexpr int kCellWidth = 195;
constexpr int kCellHeight = 67;
constexpr int kLogoWidth = 192;
constexpr int kLogoHeight = 64;
constexpr int kMargin = 2;

// Client sizes beyond what a window can take are cut to Qt's largest widget size.
int clientExtent(std::int64_t cells, int pitch)
{
    return static_cast<int>(std::min<std::int64_t>(cells * pitch + 4, QWIDGETSIZE_MAX));
}

} // namespace

void Controller::BuildGrid(TForm& window, const std::function<void(QObject* sender)>& onClick)
{
    window.setWindowTitle(displayText(WindowCaption));

    // Column and row counts below 1 count as 1: the column count divides the
    // station index, and a negative one would lay out from a negative width.
    const std::int64_t columns = std::max<std::int32_t>(GridColumns, 1);
    const std::int64_t rows = std::max<std::int32_t>(GridRows, 1);

    for (std::size_t i = 0; i < Stations_.size(); ++i) {
        Station& station = *Stations_[i].station;
        const auto logoPath = LogoPath(station.LogoDigest);
        if (!logoPath || !CheckFileDigest(*logoPath, station.LogoDigest, nullptr))
            continue;

        auto* image = new TImage(window.ClientArea());
        image->Tag = &station;
        window.SetClientWidth(clientExtent(columns, kCellWidth));
        window.SetClientHeight(clientExtent(rows, kCellHeight));
        const auto index = static_cast<std::int64_t>(i);
        image->setGeometry(static_cast<int>(index % columns * kCellWidth + kMargin),
                           static_cast<int>(std::min<std::int64_t>(
                               index / columns * kCellHeight + kMargin, QWIDGETSIZE_MAX)),
                           kLogoWidth, kLogoHeight);
        image->show();

        TJPEGImage jpeg;
        jpeg.LoadFromFile(*logoPath);
        image->setPicture(jpeg);
        image->OnClick = onClick;
    }
}

void Controller::LaunchPlayer(QObject* sender)
{
    const auto* image = qobject_cast<TImage*>(sender);
    if (!image || !image->Tag)
        return;
    const auto* station = static_cast<const Station*>(image->Tag);
    ShellExecute(nullptr, "open", "wmplayer.exe", station->StreamUrl, "", SW_SHOWNORMAL);
}

} // namespace quelmor
