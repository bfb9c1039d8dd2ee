// qm-skinsheet OUTDIR: paints every page of the linked skin package in each
// of the sixteen interface languages and writes one contact sheet per
// language (OUTDIR/sheet_<language>.png), so a person can look for cut-off or
// overlapping texts. A developer tool: the texts are put in the way the
// installer does it, but none of the installer's window code is here.
#include <cairo.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SheetWindow.h"
#include "brand/Brand.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "platform/CommandLine.h"
#include "uikit/controls/Combo.h"
#include "uikit/controls/Progress.h"
#include "uikit/core/Container.h"
#include "uikit/frame/UiApplication.h"
#include "uikit/host/HeadlessHost.h"

namespace {

constexpr int kGap = 20;
constexpr int kPageW = 650, kPageH = 360, kPanelH = 560;

using Items = std::vector<language::Item>;

// "sheet_chinesetrad.png": the event name in lower case.
std::string sheetName(const language::Language& lang) {
  std::string name(lang.eventName);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The items of one page of a language file, in file order.
Items loadPage(const language::Language& lang, const char* page) {
  Items items = language::LoadLanguagePage(page, lang.index);
  // A note only: the sheet shows the missing page too.
  if (items.empty()) (void)std::fprintf(stderr, "%s: no page %s\n", std::string(lang.fileName).c_str(), page);
  return items;
}

std::string item(const Items& items, const std::string& name) {
  for (const language::Item& i : items)
    if (i.name == name) return i.text;
  return {};
}

// Only the conversions the language files are allowed to hold, replaced as
// text: the templates are package data, never a format string.
std::string fill(std::string text, const std::string& conversion, const std::string& value) {
  if (auto at = text.find(conversion); at != std::string::npos) text.replace(at, conversion.size(), value);
  for (auto at = text.find("%%"); at != std::string::npos; at = text.find("%%", at + 1)) text.erase(at, 1);
  return text;
}

// The main window with the language applied as the installer applies it.
skinsheet::SheetWindow* mainWindow(const language::Language& lang, const Items& items) {
  auto* w = new skinsheet::SheetWindow("InstallMainWnd.xml");
  if (!w->Create(nullptr, "sheet")) {
    delete w;  // a window that was never created does not delete itself
    return nullptr;
  }
  w->core().setLanguage(std::string(lang.fontLanguage));
  if (auto* list = w->Find<uikit::Combo>("language_combox")) list->selectItem(lang.index, false);
  if (auto* licence = w->Find(std::string(lang.licenceControl))) {
    w->setText("license_text", licence->text());
    if (auto* layout = w->Find("license_text_layout")) layout->setFixedHeight(lang.licenceHeight);
  }
  for (auto it = items.rbegin(); it != items.rend(); ++it) w->setText(it->name, it->text);
  w->setText("install_label", fill(item(items, "install_label"), "%0.f", "42"));
  w->setText("space_free", fill(item(items, "space_free"), "%.1f", "118.4"));
  w->setText("install_file_path_edit", std::string("C:\\Program Files\\") + brand::kProductName);
  for (const char* name : {"text_fail_retry", "text_fail_advice", "img_warning"}) w->setVisible(name, false);
  return w;
}

void close(skinsheet::SheetWindow* w) {
  if (w) w->Close();
}

bool renderLanguage(const language::Language& lang, const std::filesystem::path& out) {
  const auto install = loadPage(lang, "install_page");
  const auto message = loadPage(lang, "message_page");
  if (install.empty() || message.empty()) return false;

  // Row 1: welcome, install, finish, retry (650 x 360); row 2: settings and
  // licence panels (650 x 560) and the message box.
  const int width = 4 * kPageW + 5 * kGap, height = kPageH + kPanelH + 3 * kGap;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
  cairo_paint(cr);
  const int row2 = kPageH + 2 * kGap;
  auto col = [](int i) { return kGap + i * (kPageW + kGap); };

  bool ok = true;
  auto page = [&](int x, int y, int h, auto&& setup) {
    auto* w = mainWindow(lang, install);
    if (!w) {
      ok = false;
      return;
    }
    w->ResizeClient(kPageW, h);
    setup(*w);
    w->paintAt(cr, x, y);
    close(w);
  };
  page(col(0), kGap, kPageH, [](auto&) {});
  page(col(1), kGap, kPageH, [](skinsheet::SheetWindow& w) {
    w.selectItem("main_tablayout", 1);
    if (auto* p = w.Find<uikit::Progress>("install_progress")) p->setValue(42);
  });
  page(col(2), kGap, kPageH, [](skinsheet::SheetWindow& w) {
    w.selectItem("page_layout", 1);
    if (auto* bg = w.Find("backgroudlayout")) bg->setBkImage("skin/backgroud_complete.png");
  });
  page(col(3), kGap, kPageH, [&](skinsheet::SheetWindow& w) {
    w.selectItem("page_layout", 1);
    for (const char* name : {"text_fail_retry", "text_fail_advice", "img_warning"}) w.setVisible(name, true);
    w.setText("start_app", item(install, "retry_btn"));
  });
  page(col(0), row2, kPanelH, [](skinsheet::SheetWindow& w) { w.selectItem("set_layout", 1); });
  page(col(1), row2, kPanelH, [](skinsheet::SheetWindow& w) { w.selectItem("set_layout", 0); });

  auto* box = new skinsheet::SheetWindow("MessageBox.xml");
  if (box->Create(nullptr, "sheet")) {
    box->core().setLanguage(std::string(lang.fontLanguage));
    box->setText("msg_describe", item(message, "CancelDesText"));
    box->setText("btn_yes", item(message, "YesText"));
    box->setText("btn_no", item(message, "NoText"));
    box->paintAt(cr, col(2), row2);
    close(box);
  } else {
    delete box;
    ok = false;
  }

  dynamic_cast<uikit::HeadlessHost&>(uikit::UiApplication::host()).pump();
  cairo_destroy(cr);
  const auto file = out / ("sheet_" + sheetName(lang) + ".png");
  ok = cairo_surface_write_to_png(sheet, file.c_str()) == CAIRO_STATUS_SUCCESS && ok;
  cairo_surface_destroy(sheet);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
  return ok;
}

int paintSheets(int argc, char** argv) {
  std::string outdir;
  {
    CLI::App app(
        "Paints every page of the linked skin package in each of the sixteen interface languages and\n"
        "writes one contact sheet per language, OUTDIR/sheet_<language>.png.",
        "qm-skinsheet");
    platform::cli::prepare(app,
                           "Exit status:\n"
                           "  0    every sheet written\n"
                           "  1    a sheet could not be painted or written\n"
                           "  2    usage error");
    app.add_option("OUTDIR", outdir, "folder for the sheets (made if missing)")->required();
    // Nothing is written before the arguments are all understood.
    if (const auto ended = platform::cli::parse(app, argc, argv)) return *ended;
  }
  const std::filesystem::path out = outdir;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::string error;
  if (!uikit::UiApplication::init(uikit::UiApplication::HostKind::Headless, error)) {
    (void)std::fprintf(stderr, "qm-skinsheet: %s\n", error.c_str());  // the exit code tells it too
    return 1;
  }
  int failures = 0;
  for (const language::Language& lang : language::all()) failures += renderLanguage(lang, out) ? 0 : 1;
  uikit::UiApplication::shutdown();
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::cli::runGuarded("qm-skinsheet", paintSheets, argc, argv);
}
