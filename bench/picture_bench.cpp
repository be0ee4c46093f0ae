// Card pictures: what showing another card with a 4000 x 3000 photo costs (the decode in the
// decoder process and the composed surface), beside the same decode in this process, and what
// a repaint costs once the surface is built.

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "media/card_picture.h"
#include "offscreen.h"
#include "media/rgb_image.h"

namespace {

using stashfolio::media::CardPicture;

// A photo-like picture: gradients and noise, so the JPEG is of a photo's size.
std::vector<std::uint8_t> photoJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const unsigned noise = static_cast<unsigned>(x * 7919 + y * 104729) % 37;
            row[3 * x] = static_cast<uchar>((x * 255 / width + noise) & 0xFF);
            row[3 * x + 1] = static_cast<uchar>((y * 255 / height + noise) & 0xFF);
            row[3 * x + 2] = static_cast<uchar>(((x + y) & 0xFF) ^ noise);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return {bytes.begin(), bytes.end()};
}

const std::vector<std::uint8_t>& photo() {
    static const std::vector<std::uint8_t> bytes = photoJpeg(4000, 3000);
    return bytes;
}

const std::vector<std::uint8_t>& otherPhoto() {
    static const std::vector<std::uint8_t> bytes = photoJpeg(3000, 4000);
    return bytes;
}

void show(CardPicture& picture, const std::vector<std::uint8_t>& bytes) {
    picture.loadFromMemory(9, 3, "photo.jpg", bytes);
    benchmark::DoNotOptimize(picture.surface(9, {800, 600}, true, Qt::white));
}

// Showing a card for the first time: its picture decoded from the wallet's bytes in the
// decoder process and composed for the pane.
void BM_ShowCardWithNewPhoto(benchmark::State& state) {
    for (auto _ : state) {
        CardPicture picture;
        show(picture, photo());
        if (!picture.hasPicture()) state.SkipWithError("the photo was not decoded");
    }
    state.counters["jpeg_MB"] = static_cast<double>(photo().size()) / 1e6;
}

// Going back and forth between two cards with photos, both shown once before.
void BM_SwitchBetweenTwoCardsWithPhotos(benchmark::State& state) {
    CardPicture picture;
    show(picture, photo());
    show(picture, otherPhoto());
    bool first = true;
    for (auto _ : state) {
        show(picture, first ? photo() : otherPhoto());
        first = !first;
    }
}

// The yardstick: the decode alone, in this process.
void BM_DecodePhotoInProcess(benchmark::State& state) {
    stashfolio::media::RgbImage image;
    for (auto _ : state) benchmark::DoNotOptimize(image.loadFromMemory(photo()));
}

// A repaint of the pane: the surface asked for again with the same key.
void BM_RepaintSurface(benchmark::State& state) {
    CardPicture picture;
    picture.loadFromMemory(9, 3, "photo.jpg", photo());
    picture.surface(9, {800, 600}, true, Qt::white);
    QImage target(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, picture.surface(9, {800, 600}, true, Qt::white));
    }
}

BENCHMARK(BM_ShowCardWithNewPhoto)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SwitchBetweenTwoCardsWithPhotos)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DecodePhotoInProcess)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RepaintSurface)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    stashfolio::bench::useOffscreenPlatformUnlessNamed();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
