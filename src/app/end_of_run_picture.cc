// Draws the message box that ends a dialog run into a PNG file (for the
// README): copies the LCD files of a directory into a temporary directory,
// types that directory, under the example path SHOWN_DIRECTORY, and a zone
// into the real options dialog, clicks OK, and grabs the summary box the run
// ends with.
//
//   kestrin_end_of_run_picture OUT.png SHOWN_DIRECTORY LCD_DIRECTORY ZONE
//
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display. The
// copy is removed at the end, so the LCD directory is left as it was.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/dialog_start.h"
#include "options/qt_dialog_platform.h"
#include "platform/shown_path_file_system.h"

namespace {

// Types `text` into an edit box as a user does: select what is there, then
// key by key.
void TypeInto(QWidget* box, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(box);
  if (edit == nullptr) return;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Copies the ".txt" files of `from` into `to`; false when one fails.
bool CopyLcdFiles(const QString& from, const QString& to) {
  const QDir source(from);
  const QStringList names = source.entryList({QStringLiteral("*.txt")}, QDir::Files);
  if (names.isEmpty() || !QDir().mkpath(to)) return false;
  for (const QString& name : names) {
    if (!QFile::copy(source.filePath(name), to + QLatin1Char('/') + name)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: kestrin_end_of_run_picture OUT.png SHOWN_DIRECTORY LCD_DIRECTORY ZONE\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kestrin-XXXXXX"));
  const QString lcd = work.path() + QStringLiteral("/lcd");
  if (!work.isValid() || !CopyLcdFiles(QString::fromLocal8Bit(argv[3]), lcd)) {
    std::fprintf(stderr, "kestrin_end_of_run_picture: cannot copy the LCD files of %s\n", argv[3]);
    return 1;
  }

  // The run reaches the copy under the example path, and names it so.
  const QString shown = QString::fromLocal8Bit(argv[2]);
  kestrin::ShownPathFileSystem fs(kestrin::SystemFileSystem(), shown.toStdString(),
                                  lcd.toStdString());
  auto ctx = std::make_unique<kestrin::RunContext>(fs);
  kestrin::QtUserPrompts prompts;
  kestrin::OutputFile console(fs);
  console.attach(fs.StandardOutput(), "standard output", "\n");
  kestrin::DialogServices services{prompts, console};
  kestrin::QtDialogBox box;

  // The dialog first: type and click OK. Then, once the run has ended, the
  // summary box: grab it and close it. Anything else that stays open too
  // long is closed, so that the program ends.
  bool typed = false;
  bool saved = false;
  int ticks = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!typed && modal == box.widget()) {
      typed = true;
      TypeInto(box.control(kestrin::kDirectoryBox), shown);
      TypeInto(box.control(kestrin::kZoneBox), QString::fromLocal8Bit(argv[4]));
      QTest::mouseClick(box.control(kestrin::kOkButton), Qt::LeftButton);
    } else if (auto* summary = qobject_cast<QMessageBox*>(modal)) {
      saved = summary->grab().save(out, "PNG");
      summary->button(QMessageBox::Ok)->click();
      watch.stop();
    } else if (++ticks > 600 && modal != nullptr) {
      modal->close();
    }
  });
  watch.start(50);
  const auto files = std::make_unique<kestrin::LcdFileTable>();
  const int status = kestrin::RunDialogMode(box, services, *ctx, *files);
  if (!saved) {
    std::fprintf(stderr, "kestrin_end_of_run_picture: no summary box to draw into %s (status %d)\n",
                 argv[1], status);
  }
  return saved ? 0 : 1;
}
