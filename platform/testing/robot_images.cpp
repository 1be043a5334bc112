// Grabbing windows as images, and screenshots kept as artefacts of the test run.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "platform/testing/robot_internal.h"

namespace win::testing {

using namespace internal;

// False comes back from QImage when the file cannot be written, and also for an image without
// width or height, since a null QImage does not save.
bool Image::SavePng(const std::string& path) const {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, At(x, y));
        }
    }
    return image.save(QString::fromStdString(path), "PNG");
}

// The grab and the copy both run inside the look, because widgets may be touched only on the
// interface thread; the caller gets plain pixel values.
Image Robot::Grab(HWND window) const {
    return LookFor<Image>("Grab", [&] {
        const QImage grabbed = Window(window, "Grab")
                                   .TopWidget()
                                   ->grab()
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
        Image image;
        image.width = grabbed.width();
        image.height = grabbed.height();
        // Widened before the multiplication, so the product is not computed in int. Rows follow
        // one another: with a width of 4, pixel (1, 2) lands at index 9.
        image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                image.pixels.push_back(grabbed.pixel(x, y));
            }
        }
        return image;
    });
}

std::string Robot::Screenshot(HWND window, const std::string& name) const {
    const char* configured = std::getenv("SETUP_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset.
    const std::filesystem::path folder = configured != nullptr && *configured != '\0'
                                             ? std::filesystem::path(configured)
                                             : std::filesystem::path(SETUP_SCREENSHOT_FOLDER);
    std::error_code error;
    // The error is not looked at: a folder that could not be made shows up as a failed save below.
    std::filesystem::create_directories(folder, error);
    const std::string path = (folder / (name + ".png")).string();
    if (!Grab(window).SavePng(path)) {
        Fail("Screenshot: cannot write " + path);
    }
    return path;
}

}  // namespace win::testing
