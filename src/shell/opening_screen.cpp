// shell/opening_screen.cpp: the banner shown until a key, and the goodbye box.
#include "shell/opening_screen.h"

#include <string>

#include "kova_version.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "screen/screen_image.h"
#include "screen/windows.h"
#include "shell/state.h"

namespace shell {
namespace {

constexpr int banner_rows = 14;
constexpr int banner_width = 45;    // characters of a banner line
constexpr int picture_width = 55;   // the line and 10 blank cells
constexpr uint8_t banner_attribute = 0x7F;

const char* const banner_lines[banner_rows] = {
    "",
    " Vornetic presents :",
    "   **   Quarnel  **",
    " * super controll for your Pascal DataFile * ",
    "                               Version " KOVA_VERSION,
    "   kova: typed data files on a Linux screen",
    "   browse, list, select and edit records",
    "   of Pascal data files (.DAT with .str)",
    "   command lines with history, FOR, FIELD",
    "   runs in a terminal or as a filter",
    "   written in C++ by the kova developers",
    " * press any time F1 for Help ! Good Luck !  ",
    "          made in 2026, for Linux",
    "",
};

struct BannerPicture {
  platform::Cell cells[banner_rows][picture_width];
};

BannerPicture compose_banner() {
  BannerPicture picture;
  for (int row = 0; row < banner_rows; ++row) {
    std::string line = banner_lines[row];
    line.resize(picture_width, ' ');
    for (int cell = 0; cell < picture_width; ++cell)
      picture.cells[row][cell] = platform::Cell{static_cast<uint8_t>(line[cell]), banner_attribute};
  }
  return picture;
}

void draw_pass(const BannerPicture& picture) {
  uint8_t attribute = static_cast<uint8_t>(platform::random(127));
  for (auto& row : screen::image)
    for (auto& cell : row) cell = platform::Cell{178, attribute};
  screen::copy_image_to_screen();
  for (int row = 0; row < banner_rows; ++row)
    platform::copy_cells(6 + row, 14, picture.cells[row], picture_width);
  platform::flush();
}

void sound_tones() {
  for (int tone = 1; tone <= 7; ++tone) {
    platform::sound(200 + platform::random(200));
    platform::delay(90);
    platform::no_sound();
    if (tone < 7) platform::delay(50);
  }
}

}  // namespace

void opening_screen() {
  static_assert(banner_width <= picture_width);
  const BannerPicture picture = compose_banner();
  do {
    draw_pass(picture);
    if (!platform::key_pressed()) sound_tones();
  } while (!platform::key_pressed());
  state.last_key = platform::read_key();
}

void exit_screen() {
  platform::window(1, 1, platform::screen_columns, platform::screen_rows);
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
  platform::clear_window();
  screen::window_preparation();
  screen::window_service(10, 27, 3, 25, 1, 0);
  platform::text_colour(platform::highlight_colour());
  platform::text_background(platform::colours().ink);
  platform::goto_xy(28, 11);
  platform::write("Thanks and call again !");
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
  platform::goto_xy(1, 14);
}

}  // namespace shell
