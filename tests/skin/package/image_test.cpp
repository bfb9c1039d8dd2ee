// Every image of the package exists with the size the layouts and the code are
// laid out for, and the scroll bar bitmap keeps its 24-bit, magenta-masked grid.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageHeader.h"
#include "SkinFolder.h"
#include "platform/Text.h"

namespace skintest {
namespace {

// Compares the source skin folder with a fixed table of image paths and sizes, and examines the
// scroll bar bitmap pixel by pixel. designedImages builds the table, and both the size test and
// the total weight test walk it, so a new picture is covered only once it is added there and the
// expected count is raised. The bitmap tests share a fixture that loads the header and the raw
// bytes of one file before each test; its pixel method turns a position into an offset in those
// bytes.
struct DesignedImage {
  std::string path;  // as the archive holds it
  int width;
  int height;
};

std::vector<DesignedImage> designedImages() {
  std::vector<DesignedImage> images = {
      {"skin/backgroud.png", 650, 360},    {"skin/backgroud_complete.png", 650, 360},
      {"skin/bg_setting.png", 650, 200},   {"skin/bg_message.png", 650, 200},
      {"skin/logo.png", 72, 72},           {"skin/logo_running.png", 64, 64},
      {"skin/waiting.png", 320, 320},      {"skin/button_min.png", 80, 20},
      {"skin/button_close.png", 80, 20},   {"skin/btn_install.png", 800, 40},
      {"skin/btn_start_now.png", 800, 40}, {"skin/btn_browse.png", 440, 28},
      {"skin/btn_min.png", 440, 28},       {"skin/btn_yes.png", 440, 28},
      {"skin/btn_no.png", 440, 28},        {"skin/checkbox_h.png", 20, 20},
      {"skin/checkbox_p.png", 20, 20},     {"skin/Combo_nor.png", 300, 28},
      {"skin/combo_over.png", 300, 28},    {"skin/OptionNormal.png", 6, 6},
      {"skin/OptionSelected.png", 6, 6},   {"skin/bkprogress.png", 590, 6},
      {"skin/progress.png", 590, 6},       {"skin/warning.png", 24, 24},
      {"skin/message_help.png", 40, 40},   {"skin/message_exclamation.png", 40, 40},
  };
  for (int n = 1; n <= 3; ++n) images.push_back({"skin/anima/" + std::to_string(n) + ".png", 650, 300});
  for (int n = 0; n <= 20; ++n) images.push_back({platform::formatText("skin/gif/bg%.2d.png", n), 320, 320});
  return images;
}

TEST(SkinImages, EveryDesignedImageIsAPngOfItsDesignedSize) {
  const SkinFolder skin = SkinFolder::sources();
  const auto images = designedImages();
  // The count is 26 listed pictures, 3 slides and 21 animation frames. It catches a change to the
  // table that was not meant.
  ASSERT_EQ(images.size(), 50u);
  for (const DesignedImage& img : images) {
    SCOPED_TRACE(img.path);
    // The archive spells these names exactly so; layouts may spell them differently.
    ASSERT_TRUE(skin.existsExactly(img.path));
    const ImageHeader h = readImageHeader(skin.root() + "/" + img.path);
    EXPECT_EQ(h.format, ImageHeader::Format::Png);
    EXPECT_EQ(h.width, img.width);
    EXPECT_EQ(h.height, img.height);
  }
}

TEST(SkinImages, SlideCountStopsAtThree) {
  // The main window counts slides until the first missing number.
  const SkinFolder skin = SkinFolder::sources();
  EXPECT_TRUE(skin.find("skin\\anima\\3.png"));
  EXPECT_FALSE(skin.find("skin\\anima\\4.png"));
  // Frames run from 00 to 20, so 21 is the first number past the end.
  EXPECT_FALSE(skin.find("skin/gif/bg21.png"));
}

TEST(SkinImages, PackageStaysSmall) {
  const SkinFolder skin = SkinFolder::sources();
  std::uintmax_t total = 0;
  for (const DesignedImage& img : designedImages()) {
    // Opening at the end makes tellg return the file size without reading the data.
    std::ifstream in(skin.root() + "/" + img.path, std::ios::binary | std::ios::ate);
    total += static_cast<std::uintmax_t>(in.tellg());
  }
  // The limit is 3 MiB for the pictures in the table; the bitmap and the layouts are not counted.
  EXPECT_LT(total, 3u * 1024 * 1024);
}

class ScrollbarBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = SkinFolder::sources().root() + "/scrollbar.bmp";
    header_ = readImageHeader(path_);
    // Binary mode keeps the bytes as stored, so offsets taken from the header stay valid.
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Pixel (x, y) counted from the top, as 0xRRGGBB.
  unsigned pixel(int x, int y) const {
    // BMP rows are padded to a multiple of four bytes: 42 pixels take 126 bytes, which rounds up
    // to 128.
    const int rowBytes = (header_.width * 3 + 3) & ~3;
    // A bottom-up bitmap stores its last row first, so y = 0 of 108 rows is stored row 107.
    const int row = header_.bottomUp ? header_.height - 1 - y : y;
    const std::size_t at = static_cast<std::size_t>(header_.pixelOffset) + static_cast<std::size_t>(row) * rowBytes +
                           static_cast<std::size_t>(x) * 3;
    // BMP stores blue, green, red. The bounds-checked access throws on a short file, and the cast
    // to unsigned char keeps values above 127 from turning negative before the shifts.
    const auto b = static_cast<unsigned char>(bytes_.at(at));
    const auto g = static_cast<unsigned char>(bytes_.at(at + 1));
    const auto r = static_cast<unsigned char>(bytes_.at(at + 2));
    return (r << 16) | (g << 8) | b;
  }

  std::string path_;
  ImageHeader header_;
  std::string bytes_;
};

// Written in the same 0xRRGGBB order that pixel returns, so the two can be compared directly.
constexpr unsigned kMask = 0xFF00FF;

TEST_F(ScrollbarBitmapTest, IsAnUncompressed24BitBitmapOfTheDesignedSize) {
  EXPECT_EQ(header_.format, ImageHeader::Format::Bmp);
  EXPECT_EQ(header_.width, 42);
  EXPECT_EQ(header_.height, 108);
  EXPECT_EQ(header_.bitsPerPixel, 24);
  EXPECT_EQ(header_.compression, 0);
  const int rowBytes = (42 * 3 + 3) & ~3;
  // 108 rows of 128 bytes are 13824 bytes after the pixel offset. Extra bytes at the end are
  // accepted.
  EXPECT_GE(bytes_.size(), static_cast<std::size_t>(header_.pixelOffset + rowBytes * 108));
}

TEST_F(ScrollbarBitmapTest, PartsSitOnTheNineByNineGridWithMaskBetween) {
  // pixel steps three bytes per pixel, so its results mean nothing at another depth.
  ASSERT_EQ(header_.bitsPerPixel, 24);
  int maskPixels = 0;
  for (int y = 0; y < 108; ++y) {
    for (int x = 0; x < 42; ++x) {
      // Cells are 9 pixels wide and start every 11, leaving gaps of 2. For x = 20 the remainder is
      // 9, a gap; for x = 22 it is 0, the start of the third column. The last gap is dropped: 4 *
      // 11 - 2 = 42 and 10 * 11 - 2 = 108.
      const bool inCell = (x % 11) < 9 && (y % 11) < 9;
      const unsigned p = pixel(x, y);
      if (p == kMask) ++maskPixels;
      if (!inCell) {
        ASSERT_EQ(p, kMask) << "gap pixel " << x << "," << y;
      }
    }
  }
  EXPECT_GT(maskPixels, 0);
  // Every cell (4 states x 10 parts) paints something of its own.
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 4; ++col) {
      int painted = 0;
      for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) painted += pixel(col * 11 + x, row * 11 + y) != kMask;
      }
      EXPECT_GT(painted, 0) << "cell column " << col << " row " << row;
    }
  }
}

TEST_F(ScrollbarBitmapTest, StatesOfTheThumbDiffer) {
  // Centre pixel of the vertical thumb (row y = 77) in the four state columns.
  const unsigned normal = pixel(4, 81);
  // Columns start every 11 pixels and the centre is 4 further in, which gives 4, 15, 26 and 37; y
  // is 77 + 4.
  const unsigned hot = pixel(15, 81);
  const unsigned pushed = pixel(26, 81);
  const unsigned disabled = pixel(37, 81);
  EXPECT_NE(normal, hot);
  EXPECT_NE(hot, pushed);
  EXPECT_NE(normal, disabled);
}

}  // namespace
}  // namespace skintest
