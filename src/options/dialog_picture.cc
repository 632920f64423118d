// Draws the options dialog into a PNG file as a user sees it after typing a
// directory (or an LCD CSV file) and a zone identifier into it (for the
// README).
//
//   kestrin_dialog_picture OUT.png PATH ZONE [SHOWN]
//
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display.
// SHOWN, when given, is typed in place of PATH: the dialog reaches PATH under
// that name, so that the picture shows a path of no one's machine and the
// verdicts the dialog gives for PATH. PATH is a full path, without a final
// separator, and should exist. Fails, without a picture, when the dialog
// does not accept what was typed (its OK stays disabled): the picture is
// meant to show a dialog ready to run.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "options/options_dialog.h"
#include "options/qt_dialog_platform.h"
#include "platform/shown_path_file_system.h"

namespace {

// Types `text` into an edit box as a user does: select what is there, then
// key by key.
void TypeInto(QWidget* box, const char* text) {
  auto* edit = qobject_cast<QLineEdit*>(box);
  if (edit == nullptr) return;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLocal8Bit(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: kestrin_dialog_picture OUT.png PATH ZONE [SHOWN]\n");
    return 2;
  }
  QApplication app(argc, argv);
  const char* const path = argv[2];
  const char* const zone = argv[3];
  const char* const shown = argc == 5 ? argv[4] : path;
  kestrin::ShownPathFileSystem fs(kestrin::SystemFileSystem(), shown, path);
  auto ctx = std::make_unique<kestrin::RunContext>(fs);
  kestrin::QtUserPrompts prompts;
  kestrin::OutputFile console(fs);
  console.attach(fs.StandardOutput(), "standard output", "\n");
  kestrin::DialogServices services{prompts, console};
  kestrin::QtDialogBox box;
  bool accepted = false;
  bool saved = false;
  QTimer::singleShot(0, [&] {
    TypeInto(box.control(kestrin::kDirectoryBox), shown);
    TypeInto(box.control(kestrin::kZoneBox), zone);
    accepted = box.control(kestrin::kOkButton)->isEnabled();
    if (accepted) saved = box.widget()->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    box.widget()->reject();
  });
  const auto files = std::make_unique<kestrin::LcdFileTable>();
  kestrin::ShowOptionsDialog(box, services, *ctx, *files);
  if (!accepted) {
    std::fprintf(stderr, "kestrin_dialog_picture: the dialog does not accept %s and %s: %s; %s\n",
                 shown, zone, box.ReadText(kestrin::kStatusLabel).c_str(),
                 box.ReadText(kestrin::kZoneMessageLabel).c_str());
    return 1;
  }
  if (!saved) std::fprintf(stderr, "kestrin_dialog_picture: cannot write %s\n", argv[1]);
  return saved ? 0 : 1;
}
