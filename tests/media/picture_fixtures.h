#pragma once
// Small pictures of every format the program shows, made at test time: 16 x 8 pixels, the left
// half blue above and green below, the right half red, so a decode shows its size, its
// orientation and its channel order. ImageMagick writes the formats Qt cannot.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace stashfolio::testing {

struct PictureFormat {
    const char* name;
    const char* writer;  // ImageMagick's name of the format
    const char* extension;
    const char* options = "-type TrueColor";
};

// ImageMagick writes a TGA's rows as they lie in memory and only marks the corner they start
// from (-orient), so a TGA shown the right way up names its top-left start.
inline constexpr PictureFormat kShownFormats[] = {
    {"JPEG", "jpg", "jpg"}, {"PNG", "png", "png"}, {"BMP", "bmp3", "bmp"},
    {"PCX", "pcx", "pcx"},  {"TIFF", "tif", "tif"}, {"TGA", "tga", "tga", "-type TrueColor -orient TopLeft"},
    {"PSD", "psd", "psd"},
};

inline constexpr int kFixtureWidth = 16;
inline constexpr int kFixtureHeight = 8;

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture's path in folder, written as writer with ImageMagick's options (the type, the
// orientation, defines); empty when ImageMagick failed.
inline std::string writeFixture(const TempFolder& folder, const std::string& writer, const std::string& fileName,
                                const std::string& options = "-type TrueColor") {
    const std::string path = folder.file(fileName);
    const std::string command = "/usr/bin/convert -size 16x8 xc:red -fill blue -draw 'rectangle 0,0 7,3' "
                                "-fill lime -draw 'rectangle 0,4 7,7' -depth 8 " + options + " " + writer + ":'" +
                                path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

}  // namespace stashfolio::testing
