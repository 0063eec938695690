// SPDX-License-Identifier: GPL-3.0-or-later
// Draws distinct station logos for the catalogue benchmarks and the stations
// file that names them, ready for quelmor-publish:
//   bench_logos COUNT FOLDER
// writes FOLDER/logos/logo-NNNNN.jpg and FOLDER/stations.txt. Each logo is
// 192 by 64 pixels, a gradient with a few shapes, a few kilobytes like a real
// logo; the drawing follows from the station's number, so runs repeat.
//   bench_logos --large COUNT MIB FOLDER
// writes COUNT logos of about MIB MiB each, FOLDER/logos/large-NNN.jpg, and
// FOLDER/stations.txt, and prints the size of one.
//   bench_logos --pixel FILE X Y
// prints the colour of the JPEG file's pixel (X, Y) as RRGGBB, decoded by Qt,
// so that a benchmark knows what a painted logo shows there.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace quelmor {
namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 64;

QColor randomColour(std::mt19937& random)
{
    return QColor::fromRgb(int(random() % 256), int(random() % 256), int(random() % 256));
}

QImage drawLogo(int number)
{
    std::mt19937 random(static_cast<std::uint32_t>(number) * 2654435761u);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, kWidth, kHeight);
    background.setColorAt(0, randomColour(random));
    background.setColorAt(1, randomColour(random));
    painter.fillRect(image.rect(), background);

    const int shapes = 6 + int(random() % 6);
    for (int s = 0; s < shapes; ++s) {
        painter.setPen(QPen(randomColour(random), 1 + int(random() % 3)));
        painter.setBrush(randomColour(random));
        const QRect box(int(random() % kWidth) - 16, int(random() % kHeight) - 8,
                        12 + int(random() % 60), 8 + int(random() % 40));
        if (random() % 2)
            painter.drawEllipse(box);
        else
            painter.drawRoundedRect(box, 4, 4);
    }
    // The number in bars, so that no two logos are alike.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int bit = 0; bit < 16; ++bit)
        if (number & (1 << bit))
            painter.drawRect(8 + bit * 11, kHeight - 10, 8, 6);
    return image;
}

// A picture of noise, which JPEG cannot compress: at quality 100 some three
// bytes a pixel.
std::string noiseJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(20240601);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | (random() & 0xffffffu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return bytes.toStdString();
}

// COUNT logos of about MIB MiB each, one picture of noise under COUNT names,
// each with a comment segment after its start marker that holds its number,
// so that each has a digest of its own; and their stations file.
int writeLargeLogos(int count, double mebibytes, const QString& folder)
{
    constexpr int kNoiseWidth = 2048;
    // The rows that make the size asked for, measured on a sample of noise.
    const double perRow = double(noiseJpeg(kNoiseWidth, 256).size()) / 256;
    const std::string picture = noiseJpeg(kNoiseWidth, int(mebibytes * 1024 * 1024 / perRow));
    if (!QDir().mkpath(folder + QStringLiteral("/logos")))
        return 1;
    QFile stations(folder + QStringLiteral("/stations.txt"));
    if (!stations.open(QIODevice::WriteOnly))
        return 1;
    for (int number = 1; number <= count; ++number) {
        const std::string text = "logo " + std::to_string(number);
        const auto length = text.size() + 2;
        std::string logo = picture;
        logo.insert(2, "\xff\xfe" + std::string(1, char(length >> 8)) +
                           std::string(1, char(length & 0xff)) + text);
        const QString name = QStringLiteral("large-%1.jpg").arg(number, 3, 10, QLatin1Char('0'));
        QFile file(folder + QStringLiteral("/logos/") + name);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(logo.data(), qint64(logo.size())) != qint64(logo.size()))
            return 1;
        stations.write(
            (QStringLiteral("Large %1\thttp://streams.example.org/%1.mp3\tlogos/").arg(number) +
             name + QLatin1Char('\n'))
                .toUtf8());
    }
    std::printf("%zu\n", picture.size());
    return 0;
}

// A whole number from 0 to `most`, or nothing.
std::optional<int> number(const char* text, int most)
{
    bool ok = false;
    const int value = QByteArray(text).toInt(&ok);
    return ok && value >= 0 && value <= most ? std::optional(value) : std::nullopt;
}

int printPixel(const char* file, const char* xText, const char* yText)
{
    const QImage image(QString::fromLocal8Bit(file), "JPG");
    const auto x = number(xText, image.width() - 1);
    const auto y = number(yText, image.height() - 1);
    if (image.isNull() || !x || !y) {
        std::fprintf(stderr, "bench_logos: no pixel (%s, %s) in a JPEG file %s\n", xText, yText,
                     file);
        return 1;
    }
    std::printf("%06X\n", image.pixel(*x, *y) & 0xffffffu);
    return 0;
}

} // namespace
} // namespace quelmor

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QGuiApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--pixel")
        return quelmor::printPixel(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::string(argv[1]) == "--large")
        return quelmor::writeLargeLogos(std::stoi(argv[2]), std::stod(argv[3]),
                                        QString::fromLocal8Bit(argv[4]));
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_logos COUNT FOLDER\n"
                             "       bench_logos --large COUNT MIB FOLDER\n"
                             "       bench_logos --pixel FILE X Y\n");
        return 2;
    }
    const int count = std::stoi(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(folder + QStringLiteral("/logos")))
        return 1;

    QFile stations(folder + QStringLiteral("/stations.txt"));
    if (!stations.open(QIODevice::WriteOnly))
        return 1;
    for (int number = 1; number <= count; ++number) {
        const QString name = QStringLiteral("logo-%1.jpg").arg(number, 5, 10, QLatin1Char('0'));
        if (!quelmor::drawLogo(number).save(folder + QStringLiteral("/logos/") + name, "JPG", 92))
            return 1;
        const QString line =
            QStringLiteral("Station %1\thttp://streams.example.org/%1.mp3\tlogos/").arg(number) +
            name + QLatin1Char('\n');
        stations.write(line.toUtf8());
    }
    return 0;
}
