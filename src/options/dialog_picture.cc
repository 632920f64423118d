// Draws the options dialog into a PNG file as a user sees it after typing a
// directory (or an LCD CSV file) and a zone identifier into it (for the
// README).
//
//   kestrin_dialog_picture OUT.png PATH ZONE [SHOWN]
//
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display. The
// typed PATH is checked like any other, so it should exist. SHOWN, when
// given, then replaces it in the box (the check's verdict stays), so that
// the picture shows a path of no one's machine.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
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
  kestrin::ShownPathFileSystem fs(kestrin::SystemFileSystem(), argv[2], argv[3]);
  auto ctx = std::make_unique<kestrin::RunContext>(fs);
  kestrin::QtUserPrompts prompts;
  kestrin::OutputFile console(fs);
  console.attach(fs.StandardOutput(), "standard output", "\n");
  kestrin::DialogServices services{prompts, console};
  kestrin::QtDialogBox box;
  bool saved = false;
  QTimer::singleShot(0, [&] {
    TypeInto(box.control(kestrin::kDirectoryBox), argv[2]);
    TypeInto(box.control(kestrin::kZoneBox), argv[3]);
    if (argc == 5) box.SetText(kestrin::kDirectoryBox, argv[4]);
    saved = box.widget()->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    box.widget()->reject();
  });
  const auto files = std::make_unique<kestrin::LcdFileTable>();
  kestrin::ShowOptionsDialog(box, services, *ctx, *files);
  if (!saved) std::fprintf(stderr, "kestrin_dialog_picture: cannot write %s\n", argv[1]);
  return saved ? 0 : 1;
}
