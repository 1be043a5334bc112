// The icons as images a reader of XPM accepts: a header of width, height, colours and one
// character per pixel, that many colour lines, then rows of the right length in those colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "res/setup_resources.h"

namespace {

// One XPM image taken apart by Parse, on which the tests below do their counting and comparing.
// The rows are kept just as the array gives them; Parse does not compare their lengths with the
// width.
struct Image {
    int width = 0, height = 0;
    // Comparing two of these maps compares the characters as well as the values, so both sizes of
    // an icon must use the same character for the same colour.
    std::map<char, std::string> colours;  // pixel character -> colour value
    std::vector<std::string> rows;
};

// Fails the test at the first malformed line.
Image Parse(const char* const* xpm) {
    Image image;
    int count = 0, perPixel = 0;
    char extra = 0;
    // The blank before %c skips white space, so a fifth field of any kind is caught: "32 32 16 1"
    // yields 4, "32 32 16 1 0 0" yields 5 and fails.
    const int fields = std::sscanf(xpm[0], "%d %d %d %d %c", &image.width, &image.height, &count,
                                   &perPixel, &extra);
    EXPECT_EQ(fields, 4) << "header: " << xpm[0];
    EXPECT_EQ(perPixel, 1) << "header: " << xpm[0];
    for (int i = 1; i <= count; ++i) {
        const std::string line = xpm[i];
        // The least a colour line can hold is the pixel character, " c " and one character of
        // value.
        EXPECT_GE(line.size(), 5u) << "colour line " << i;
        // Fixed positions rather than a split at blanks, because the pixel character may itself be
        // a blank.
        EXPECT_EQ(line.substr(1, 3), " c ") << "colour line " << i << ": " << line;
        EXPECT_TRUE(image.colours.emplace(line[0], line.substr(4)).second)
            << "character used twice: " << line;
    }
    for (int y = 0; y < image.height; ++y) {
        image.rows.emplace_back(xpm[1 + count + y]);
    }
    return image;
}

// Widths per icon id, in the order the images are stored; twice selects the larger set. Heights
// are left to the test that demands square images.
std::map<win::UINT, std::vector<int>> Sizes(bool twice) {
    std::map<win::UINT, std::vector<int>> sizes;
    for (const auto& icon : SetupResources().icons) {
        for (const char* const* xpm : twice ? icon.images2x : icon.images) {
            sizes[icon.id].push_back(Parse(xpm).width);
        }
    }
    return sizes;
}

TEST(Icons, HaveTheirImagesLargestFirstAndEachAtTwiceTheSize) {
    // Whole maps are compared, so an icon too many, one missing, or {16, 32} in place of {32, 16}
    // fails.
    EXPECT_EQ(Sizes(false),
              (std::map<win::UINT, std::vector<int>>{{31234, {32, 16}}, {110, {32}}, {112, {32}}}));
    EXPECT_EQ(Sizes(true),
              (std::map<win::UINT, std::vector<int>>{{31234, {64, 32}}, {110, {64}}, {112, {64}}}));
}

// The larger drawing is the same picture: the same colours, and each pixel's colour where the
// smaller one has it in at least one corner of the pixel's two-by-two block.
TEST(Icons, TwiceTheSizeIsTheSamePicture) {
    for (const auto& icon : SetupResources().icons) {
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(icon.images.size(), icon.images2x.size());
        EXPECT_STRNE(icon.name, "") << "icon " << icon.id << " has a name for screen readers";
        for (std::size_t i = 0; i < icon.images.size(); ++i) {
            const Image small = Parse(icon.images[i]);
            const Image large = Parse(icon.images2x[i]);
            EXPECT_EQ(small.colours, large.colours);
            // Counted and compared once at the end, so a wrong drawing gives one failure and not
            // one for each pixel.
            int kept = 0;
            for (int y = 0; y < small.height; ++y) {
                for (int x = 0; x < small.width; ++x) {
                    const char pixel = small.rows[y][x];
                    // Pixel (3, 5) of the small image owns columns 6 and 7 of rows 10 and 11 in
                    // the large one.
                    kept += large.rows[2 * y][2 * x] == pixel ||
                                    large.rows[2 * y][2 * x + 1] == pixel ||
                                    large.rows[2 * y + 1][2 * x] == pixel ||
                                    large.rows[2 * y + 1][2 * x + 1] == pixel
                                ? 1
                                : 0;
                }
            }
            EXPECT_EQ(kept, small.width * small.height) << "icon " << icon.id;
        }
    }
}

TEST(Icons, ParseAsSquareSixteenColourImages) {
    for (const auto& icon : SetupResources().icons) {
        std::vector<const char* const*> all = icon.images;
        all.insert(all.end(), icon.images2x.begin(), icon.images2x.end());
        for (const char* const* xpm : all) {
            SCOPED_TRACE("icon " + std::to_string(icon.id) + " " + xpm[0]);
            const Image image = Parse(xpm);
            EXPECT_EQ(image.width, image.height);
            EXPECT_LE(image.colours.size(), 16u);
            // Each pixel is checked against the colour map first, so equal sizes of this set and
            // that map mean that no listed colour goes unused.
            std::set<char> used;
            for (int y = 0; y < image.height; ++y) {
                const std::string& row = image.rows[y];
                ASSERT_EQ(row.size(), static_cast<std::size_t>(image.width)) << "row " << y;
                for (char pixel : row) {
                    EXPECT_TRUE(image.colours.count(pixel)) << "row " << y << ": " << row;
                    used.insert(pixel);
                }
            }
            // Every colour listed is drawn with, and the picture is more than a blot.
            EXPECT_EQ(used.size(), image.colours.size());
            EXPECT_GE(used.size(), 5u);
        }
    }
}

TEST(Icons, OverwriteIconCrossesOutASheetInRed) {
    const auto& icons = SetupResources().icons;
    const auto it = std::find_if(icons.begin(), icons.end(),
                                 [](const win::IconResource& icon) { return icon.id == 112; });
    ASSERT_NE(it, icons.end());
    // The first image is the 32-pixel one, as the test of sizes requires.
    const Image image = Parse(it->images.at(0));
    int red = 0;
    for (const auto& [pixel, colour] : image.colours) {
        // An exact match of the text: red written as a name or in small letters would not be
        // counted.
        if (colour == "#FF0000") {
            for (const std::string& row : image.rows) {
                red += static_cast<int>(std::count(row.begin(), row.end(), pixel));
            }
        }
    }
    EXPECT_GE(red, 20);
}

}  // namespace
