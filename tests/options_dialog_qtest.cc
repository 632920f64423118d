// The options dialog, driven as a user drives it: the real template and
// handlers on Qt's offscreen platform, with the file-open dialog and the
// yes/no question answered from a script.
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dialog_module.h"
#include "app/dialog_start.h"
#include "app/exit_status.h"
#include "lcd/lcd_ascii_input.h"
#include "options/options_dialog.h"
#include "options/qt_dialog_platform.h"
#include "platform/file_system.h"
#include "run/lcd_listing.h"

namespace kestrin {
namespace {

// Answers the file-open dialog and the yes/no question in order, and keeps
// what they were asked and the summaries shown. An unscripted file-open
// dialog is closed without a file, and an unscripted question answered Yes,
// so that a test that goes wrong ends instead of asking forever.
class ScriptedPrompts final : public UserPrompts {
 public:
  std::deque<std::optional<std::string>> files;
  std::deque<bool> answers;
  std::vector<OpenFileRequest> file_requests;
  std::vector<YesNoQuestion> questions;
  std::vector<RunSummary> summaries;

  std::optional<std::string> ChooseFile(const OpenFileRequest& request) override {
    file_requests.push_back(request);
    if (files.empty()) return std::nullopt;
    std::optional<std::string> answer = files.front();
    files.pop_front();
    return answer;
  }
  bool AskYesNo(const YesNoQuestion& question) override {
    questions.push_back(question);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Called while a summary is shown, as the user looks at the box.
  std::function<void(const RunSummary&)> on_summary;

  // Whether the user chooses the box's report button, where it has one.
  bool open_report = false;
  std::vector<std::string> opened;  // what OpenInDefaultProgram was given

  bool ShowRunSummary(const RunSummary& summary) override {
    summaries.push_back(summary);
    if (on_summary) on_summary(summary);
    return open_report && !summary.report_path.empty();
  }
  bool OpenInDefaultProgram(const std::string& path) override {
    opened.push_back(path);
    return open_succeeds;
  }
  bool open_succeeds = true;  // whether the system's browser shows a file
  std::vector<Notice> notices;
  void ShowNotice(const Notice& notice) override { notices.push_back(notice); }
};

// The system's file system, except that:
// - the process's directory is `process_directory` (when it is not empty):
//   the full path of "." names it;
// - a directory whose name is `unlistable` can be entered but not listed,
//   as one of mode 333 for a user other than root;
// - every full path is `full_path_answer`, once it is set.
class TestFileSystem final : public FileSystemWrapper {
 public:
  TestFileSystem() : FileSystemWrapper(SystemFileSystem()) {}

  std::string process_directory;
  std::string unlistable;
  std::optional<std::string> full_path_answer;

  SystemError FullPath(std::string_view name, std::string* full) override {
    if (full_path_answer) {
      *full = *full_path_answer;
      return SystemError{};
    }
    if (name == "." && !process_directory.empty()) {
      *full = process_directory;
      return SystemError{};
    }
    return target().FullPath(name, full);
  }
  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    if (!unlistable.empty() &&
        QDir(QString::fromStdString(std::string(directory))).dirName().toStdString() ==
            unlistable) {
      return SystemError{SystemError::Kind::kOther, EACCES};
    }
    return target().ListNames(directory, visit);
  }
};

// The console as a temporary file the test can read back.
class CapturedConsole {
 public:
  CapturedConsole() {
    file_.open();
    out.attach(file_.handle(), "standard output", "\n");
  }
  QByteArray text() {
    (void)out.flush();
    QFile reader(file_.fileName());
    reader.open(QIODevice::ReadOnly);
    return reader.readAll();
  }
  OutputFile out{SystemFileSystem()};

 private:
  QTemporaryFile file_;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The example year of LCD files, copied into `dir`.
void CopyExampleYear(const QString& dir) {
  const QDir examples(QStringLiteral(KESTRIN_SOURCE_DIR "/examples/lcd"));
  QVERIFY(QDir().mkpath(dir));
  const QStringList names = examples.entryList({QStringLiteral("*.txt")}, QDir::Files);
  QCOMPARE(names.size(), 12);
  for (const QString& name : names) QVERIFY(QFile::copy(examples.filePath(name), dir + "/" + name));
}

// One options dialog with its services, in a process whose directory is
// `process_directory` as far as the dialog can tell.
class DialogUnderTest {
 public:
  explicit DialogUnderTest(const QString& process_directory) {
    files.process_directory = process_directory.toStdString();
  }

  TestFileSystem files;
  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>(files);
  std::unique_ptr<LcdFileTable> listed = std::make_unique<LcdFileTable>();  // by the dialog
  std::string start_path;  // the path the program was started with, if any
  ScriptedPrompts prompts;
  CapturedConsole console;
  DialogServices services{prompts, console.out};
  QtDialogBox box;

  // Runs `script` inside the open dialog, then closes the dialog with its
  // close box unless the script ended it (also when a check in the script
  // failed and returned early).
  RunOptions Show(const std::function<void()>& script) {
    RunOptions options;
    Run(script, [&] { options = ShowOptionsDialog(box, services, *ctx, *listed, start_path); });
    return options;
  }
  // The same for the whole dialog mode; returns the exit status.
  int RunMode(const std::function<void()>& script) {
    int status = -1;
    Run(script, [&] { status = RunDialogMode(box, services, *ctx, *listed, start_path); });
    return status;
  }

  QDialog* dialog() const { return box.widget(); }
  QLineEdit* edit(int id) const { return qobject_cast<QLineEdit*>(box.control(id)); }
  QPushButton* button(int id) const { return qobject_cast<QPushButton*>(box.control(id)); }
  // The run's directory as the checks found it.
  QString Directory() const { return QString::fromStdString(ctx->directory); }
  QString label(int id) const {
    auto* l = qobject_cast<QLabel*>(box.control(id));
    return l == nullptr ? QStringLiteral("<no label %1>").arg(id) : l->text();
  }
  bool OkEnabled() const { return button(kOkButton)->isEnabled(); }
  std::int32_t StoredZone(int month, int hour) const { return ctx->table.row(month, hour).zone_id; }
  QStringList ListedNames() const {
    QStringList names;
    for (int i = 1; i <= listed->count; ++i) {
      names << QString::fromStdString(std::string(listed->entry(i).trimmed()));
    }
    return names;
  }

  // The user clicks into a box, selects what it holds and types `text` over
  // it key by key; an empty `text` deletes the selection.
  void TypeOver(int id, const QString& text) {
    QLineEdit* e = edit(id);
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(e, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(e, text);
    }
  }
  // The user pastes `text` over the whole text of a box.
  void PasteOver(int id, const QString& text) {
    QLineEdit* e = edit(id);
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  }
  void Click(int id) { QTest::mouseClick(button(id), Qt::LeftButton); }
  // Browses, with the file-open dialog answering `file`.
  void Browse(const QString& file) {
    prompts.files.push_back(file.toStdString());
    Click(kBrowseButton);
  }

 private:
  void Run(const std::function<void()>& script, const std::function<void()>& show) {
    QTimer::singleShot(0, dialog(), [this, script] {
      // Keyboard focus moves only in the active window.
      if (QTest::qWaitForWindowActive(dialog())) script();
      if (dialog()->isVisible()) dialog()->close();
    });
    show();
  }
};

// What the directory `dir` was like while the summary box was shown.
struct SeenAtSummary {
  bool lock_free = false;  // another run could take its lock
  QByteArray output;       // KESTRIN.Output.CSV as it was
};

// Records, at each summary shown through `prompts`, what another run in
// `dir` would have found.
void WatchAtSummary(ScriptedPrompts& prompts, const QString& dir,
                    std::vector<SeenAtSummary>& seen) {
  prompts.on_summary = [dir, &seen](const RunSummary&) {
    SeenAtSummary now;
    FileHandle lock;
    now.lock_free = SystemFileSystem().LockDirectory(dir.toStdString(), &lock).ok();
    now.output = ReadFile(dir + "/KESTRIN.Output.CSV");
    seen.push_back(now);
  };
}

// The standard error of the batch mode over `dir`, zone 191530.
QByteArray BatchStandardError(const QString& dir) {
  QProcess program;
  program.start(
      QStringLiteral(KESTRIN_BINARY),
      {QStringLiteral("--lcd-dir"), dir, QStringLiteral("--zone"), QStringLiteral("191530")});
  if (!program.waitForFinished(30000)) return "<batch run did not end>";
  return program.readAllStandardError();
}

// The lines of `err` without their "kestrin: " tag, one a line, with no line
// end after the last: the words of the summary box.
QString Untagged(const QByteArray& err) {
  QStringList lines = QString::fromUtf8(err).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (line.startsWith(QLatin1String("kestrin: "))) line.remove(0, 9);
  }
  return lines.join(QLatin1Char('\n'));
}

// The NCEI sample of an LCD CSV file with months missing, copied into `dir`
// as `name`. Returns the copy's path.
QString CopyCsvSample(const QString& dir, const QString& name) {
  const QString copy = dir + "/" + name;
  if (!QDir().mkpath(dir) ||
      !QFile::copy(
          QStringLiteral(KESTRIN_SOURCE_DIR "/examples/lcd-csv/lincoln-2023-v2-partial.csv"),
          copy)) {
    return QStringLiteral("<cannot copy the CSV sample to %1>").arg(copy);
  }
  return copy;
}

// How a program ended and what it wrote.
struct ProgramEnd {
  int exit_code = -1;  // -1: it did not end normally
  QByteArray out;
  QByteArray err;
};

// Runs `program` without arguments, with `extra` added to its environment,
// from `work_dir`, where no display can be reached.
ProgramEnd RunWithoutDisplay(const QString& program, const QString& work_dir,
                             const QStringList& args = {}, const QProcessEnvironment& extra = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.remove("DISPLAY");
  env.insert(extra);
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(work_dir);
  process.start(program, args);
  ProgramEnd end;
  if (!process.waitForFinished(30000)) return end;
  if (process.exitStatus() == QProcess::NormalExit) end.exit_code = process.exitCode();
  end.out = process.readAllStandardOutput();
  end.err = process.readAllStandardError();
  return end;
}

// The lines the program writes when it cannot open a display.
constexpr char kNoDisplayLines[] =
    "kestrin: no display is available, so the options dialog cannot be shown.\nTo convert "
    "without the dialog, run: kestrin --lcd-dir DIR --zone ZONE (or, for an LCD CSV file: "
    "kestrin --lcd-csv FILE --zone ZONE)\n";

// A copy of the built program at `to` (its directories made), executable.
bool CopyProgram(const QString& from, const QString& to) {
  return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to) &&
         QFile::setPermissions(to, QFile::permissions(from));
}

// What `kestrin ARGS` wrote on standard error.
QByteArray ProgramStandardError(const QStringList& args) {
  QProcess program;
  program.start(QStringLiteral(KESTRIN_BINARY), args);
  if (!program.waitForFinished(30000)) return "<run did not end>";
  return program.readAllStandardError();
}

// Dialog units of the template and the pixels they must become.
int PxX(int du) { return (du * 6 + 2) / 4; }
int PxY(int du) { return (du * 13 + 4) / 8; }

}  // namespace

class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startState();
  void controlGeometry_data();
  void controlGeometry();
  void labelsShowTheirWholeText_data();
  void labelsShowTheirWholeText();
  void tabOrderAndFocus();
  void weatherPicture();

  void zoneTypedDigitByDigit();
  void zoneTypedAfterStartBlanks();
  void zoneRefusesTypedNonDigits();
  void blanksSelectedOnFocus_data();
  void blanksSelectedOnFocus();
  void blanksHint_data();
  void blanksHint();
  void zoneEntries_data();
  void zoneEntries();
  void deletingDigitKeepsZoneAndDisablesOk();

  void okNeedsDirectoryAndZone_data();
  void okNeedsDirectoryAndZone();

  void typedDirectories_data();
  void typedDirectories();
  void relativeDirectoryFollowsEarlierChecks();
  void typedCheckReplacesBrowsedTable();

  void browseToFile();
  void browseIntoDirectoryWithoutLcdFiles();
  void secondBrowseReplacesFirst();
  void browsedDirectoryRejected_data();
  void browsedDirectoryRejected();
  void browseWithoutFileAskedAgain();
  void browseWithoutFileEndsProgram();
  void browsedFileThatCannotBeOpened();
  void directoryThatCannotBeListed();

  void browseToCsvFile_data();
  void browseToCsvFile();
  void typedCsvPaths_data();
  void typedCsvPaths();
  void startPath_data();
  void startPath();
  void csvFileRun_data();
  void csvFileRun();

  void endings_data();
  void endings();
  void okRunsConversion_data();
  void okRunsConversion();
  void okRunWarnsOfTxtNamesNotRead();
  void okRefusedWhileAnotherRunHoldsTheDirectory();
  void summaryAtTheEndOfTheRun_data();
  void summaryAtTheEndOfTheRun();
  void reportButtonOpensTheReport_data();
  void reportButtonOpensTheReport();
  void noSummaryWithoutRun_data();
  void noSummaryWithoutRun();

  void chooseDisplay_data();
  void chooseDisplay();
  void programWithoutDisplay_data();
  void programWithoutDisplay();
  void programFindsItsDialog_data();
  void programFindsItsDialog();
  void programWithoutItsDialog_data();
  void programWithoutItsDialog();
  void runsWithoutDialogLoadNoQt_data();
  void runsWithoutDialogLoadNoQt();

  void runSummary_data();
  void runSummary();
  void runSummaryOffersTheReport_data();
  void runSummaryOffersTheReport();
  void openerDecidesWhetherOpened_data();
  void openerDecidesWhetherOpened();
  void noticeShowsItsTextPlain();

 private:
  QString start_dir_;
  std::unique_ptr<QTemporaryDir> tmp_;
  QString Tmp(const QString& rest = QString()) const {
    return rest.isEmpty() ? tmp_->path() : tmp_->path() + "/" + rest;
  }
};

void OptionsDialogTest::init() {
  // Each test runs as if started in a fresh temporary directory that holds
  //   lcd/    two LCD names, a name in upper case TXT and a sub-directory
  //   one/    one LCD name
  //   empty/  no ".txt" file
  start_dir_ = QDir::currentPath();
  tmp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(tmp_->isValid());
  QVERIFY(QDir().mkpath(Tmp("lcd/sub")));
  QVERIFY(QDir().mkpath(Tmp("one")));
  QVERIFY(QDir().mkpath(Tmp("empty")));
  WriteFile(Tmp("lcd/B_201202.txt"), "b\n");
  WriteFile(Tmp("lcd/A_201201.txt"), "a\n");
  WriteFile(Tmp("lcd/UPPER.TXT"), "u\n");
  WriteFile(Tmp("one/C_201203.txt"), "c\n");
  WriteFile(Tmp("empty/notes.dat"), "n\n");
}

void OptionsDialogTest::cleanup() {
  tmp_.reset();
  // Whatever the test did, the process's directory is where it was.
  QCOMPARE(QDir::currentPath(), start_dir_);
}

void OptionsDialogTest::startState() {
  DialogUnderTest t(Tmp());
  const RunOptions options = t.Show([&] {
    QDialog* d = t.dialog();
    QCOMPARE(d->windowTitle(), QStringLiteral("Kestrin Options"));
    QCOMPARE(d->pos(), QPoint(0, 0));
    QCOMPARE(d->size(), QSize(PxX(590), PxY(155)));
    QCOMPARE(t.edit(kDirectoryBox)->text(), QStringLiteral(" "));
    QCOMPARE(t.edit(kZoneBox)->text(), QStringLiteral("     "));
    // Nothing written before the dialog opened raised an event: the zone box
    // was not judged and the directory was not checked.
    QCOMPARE(t.label(kZoneMessageLabel), QString::fromUtf8(kZonePromptText.data()));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Not Found !!"));
    QCOMPARE(t.label(kTitleLabel), QStringLiteral("Kestrin"));
    QCOMPARE(t.label(kDirectoryLabel), QStringLiteral("LCD Directory"));
    QCOMPARE(t.label(kDescriptionLabel),
             QStringLiteral("Program reads the NCDC Unedited Hourly Local Climatological Data "
                            "(LCD) ASCII data and converts it to MOVES Temperature/RH CSV Input "
                            "Format."));
    QCOMPARE(t.label(kHintLabel), QString());
    QCOMPARE(t.label(kZoneLabel), QStringLiteral("ZoneID"));
    QCOMPARE(t.label(kHelpLabel),
             QStringLiteral("Enter full path to LCD directory. Or, use \"Click To Browse\" to find "
                            "one LCD file, so program can retrieve the directory."));
    QCOMPARE(t.button(kBrowseButton)->text(), QStringLiteral("Click to Browse "));
    QCOMPARE(t.button(kCancelButton)->text(), QStringLiteral("Cancel"));
    QCOMPARE(t.button(kOkButton)->text(), QStringLiteral("OK"));
    QVERIFY(!t.OkEnabled());
    QCOMPARE(QApplication::focusWidget(), t.box.control(kCancelButton));
    // A push button with the focus is the one Enter presses; elsewhere it
    // is OK.
    QVERIFY(!t.button(kOkButton)->isDefault());
    QTest::mouseClick(t.edit(kZoneBox), Qt::LeftButton);
    QVERIFY(t.button(kOkButton)->isDefault());
    auto* group = d->findChild<QGroupBox*>();
    QVERIFY(group != nullptr);
    QCOMPARE(group->title(), QStringLiteral("User Input"));
    // The group box lies beneath the controls it frames: a click at any of
    // them reaches the control.
    for (int id : {kDirectoryBox, kBrowseButton, kZoneBox, kOkButton, kCancelButton}) {
      QWidget* c = t.box.control(id);
      QCOMPARE(d->childAt(c->geometry().center()), c);
    }
    QCOMPARE(t.listed->count, 0);
    QCOMPARE(t.StoredZone(1, 1), 0);
  });
  QCOMPARE(options.ending, DialogEnding::kCancelled);
  QVERIFY(t.ctx->directory.empty());
}

void OptionsDialogTest::controlGeometry_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QRect>("du");  // position and size in dialog units
  QTest::newRow("Cancel") << 2 << QRect(279, 131, 50, 14);
  QTest::newRow("directory box") << 1001 << QRect(81, 58, 372, 12);
  QTest::newRow("directory label") << 1004 << QRect(26, 60, 51, 8);
  QTest::newRow("OK") << 1 << QRect(203, 131, 50, 14);
  QTest::newRow("browse") << 1007 << QRect(469, 53, 92, 14);
  QTest::newRow("title") << 1010 << QRect(255, 7, 53, 8);
  QTest::newRow("status") << 1012 << QRect(481, 69, 75, 8);
  QTest::newRow("zone label") << 1015 << QRect(27, 90, 24, 8);
  QTest::newRow("zone box") << 1016 << QRect(81, 88, 35, 14);
  QTest::newRow("zone message") << 1017 << QRect(120, 90, 359, 8);
  QTest::newRow("help") << 1018 << QRect(81, 71, 381, 8);
  QTest::newRow("description") << 1019 << QRect(161, 16, 244, 28);
  QTest::newRow("hint") << 1020 << QRect(81, 104, 398, 8);
}

void OptionsDialogTest::controlGeometry() {
  QFETCH(int, id);
  QFETCH(QRect, du);
  DialogUnderTest t(Tmp());
  QWidget* c = t.box.control(id);
  QVERIFY(c != nullptr);
  QCOMPARE(c->geometry(), QRect(PxX(du.x()), PxY(du.y()), PxX(du.width()), PxY(du.height())));
}

void OptionsDialogTest::labelsShowTheirWholeText_data() {
  // What the boxes hold when the labels are looked at, and what the
  // directory label and the hint then say.
  QTest::addColumn<QString>("directory");  // "{tmp}" stands for the test's directory
  QTest::addColumn<QString>("zone");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("hint");
  QTest::newRow("at start") << ""
                            << ""
                            << "LCD Directory"
                            << "";
  QTest::newRow("LCD directory and a valid zone") << "{tmp}/lcd"
                                                  << "191530"
                                                  << "LCD Directory"
                                                  << "";
  QTest::newRow("LCD CSV file") << "{tmp}/csv/lincoln.csv"
                                << "311090"
                                << "LCD CSV File"
                                << "";
  QTest::newRow("blanks around both") << " {tmp}/lcd"
                                      << " 191530"
                                      << "LCD Directory"
                                      << "Remove the blanks around the directory and the ZoneID.";
  QTest::newRow("invalid zone") << "{tmp}/missing"
                                << "99"
                                << "LCD Directory"
                                << "";
}

void OptionsDialogTest::labelsShowTheirWholeText() {
  // A label too small for its text cuts off its lines at the top and the
  // bottom, or its end, without any sign that something is missing.
  QFETCH(QString, directory);
  QFETCH(QString, zone);
  QFETCH(QString, label);
  QFETCH(QString, hint);
  directory.replace("{tmp}", Tmp());
  CopyCsvSample(Tmp("csv"), QStringLiteral("lincoln.csv"));
  DialogUnderTest t(Tmp());
  t.Show([&] {
    if (!directory.isEmpty()) t.PasteOver(kDirectoryBox, directory);
    if (!zone.isEmpty()) t.PasteOver(kZoneBox, zone);
    for (int id : {kDirectoryLabel, kTitleLabel, kStatusLabel, kZoneLabel, kZoneMessageLabel,
                   kHelpLabel, kDescriptionLabel, kHintLabel}) {
      auto* l = qobject_cast<QLabel*>(t.box.control(id));
      QVERIFY(l != nullptr);
      const QRect room = l->contentsRect();
      const QFontMetrics metrics = l->fontMetrics();
      const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
      const QRect wrapped =
          metrics.boundingRect(QRect(0, 0, room.width(), 10000), flags, l->text());
      // The lines the text takes, each a line spacing tall.
      const int one_line =
          metrics.boundingRect(QRect(0, 0, room.width(), 10000), flags, "X").height();
      const int lines =
          1 + (wrapped.height() - one_line + metrics.lineSpacing() / 2) / metrics.lineSpacing();
      const int height = lines * metrics.lineSpacing();
      // A line that is not wrapped is as wide as its characters' advance.
      const int width = l->wordWrap() ? wrapped.width() : metrics.horizontalAdvance(l->text());
      QVERIFY2(width <= room.width() && height <= room.height(),
               qPrintable(QStringLiteral("label %1 \"%2\" needs %3 x %4 px (%5 lines), has %6 x %7")
                              .arg(id)
                              .arg(l->text())
                              .arg(width)
                              .arg(height)
                              .arg(lines)
                              .arg(room.width())
                              .arg(room.height())));
    }
    QCOMPARE(t.label(kDirectoryLabel), label);
    QCOMPARE(t.label(kHintLabel), hint);
  });
}

void OptionsDialogTest::tabOrderAndFocus() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    QCOMPARE(QApplication::focusWidget(), t.box.control(kCancelButton));
    // OK is disabled, so Tab passes it; the directory box has no tab stop.
    const std::vector<int> disabled_ok = {kBrowseButton, kZoneBox, kCancelButton};
    for (int id : disabled_ok) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), t.box.control(id));
    }
    t.TypeOver(kDirectoryBox, Tmp("lcd"));
    t.TypeOver(kZoneBox, "261620");
    QVERIFY(t.OkEnabled());
    t.button(kCancelButton)->setFocus();
    for (int id : {kOkButton, kBrowseButton, kZoneBox, kCancelButton}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), t.box.control(id));
    }
  });
}

void OptionsDialogTest::weatherPicture() {
  DialogUnderTest t(Tmp());
  auto* picture = qobject_cast<QLabel*>(t.box.control(kPicture));
  QVERIFY(picture != nullptr);
  const QImage image = picture->pixmap().toImage();
  QCOMPARE(image.size(), QSize(50, 40));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  QVERIFY(colours.size() <= 16);
  QVERIFY(colours.contains(qRgb(0xFF, 0xFF, 0x00)));  // the sun
  QVERIFY(colours.contains(qRgb(0x00, 0x00, 0xFF)));  // the ground
  QCOMPARE(picture->geometry().topLeft(), QPoint(PxX(91), PxY(7)));
}

void OptionsDialogTest::zoneTypedDigitByDigit() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.TypeOver(kZoneBox, QString());
    QCOMPARE(t.edit(kZoneBox)->text(), QString());
    QCOMPARE(t.label(kZoneMessageLabel), QString::fromUtf8(kZoneInvalidText.data()));
    const QString digits = QStringLiteral("261620");
    for (int i = 0; i < digits.size(); ++i) {
      QTest::keyClick(t.edit(kZoneBox), digits.at(i).toLatin1());
      const bool last = i + 1 == digits.size();
      // 26162 is no county of Michigan (their codes are odd): a custom zone.
      QCOMPARE(t.label(kZoneMessageLabel),
               last ? QStringLiteral("Valid ZoneID Entry: no county (custom zone)")
                    : QString::fromUtf8(kZoneInvalidText.data()));
      QCOMPARE(t.StoredZone(1, 1), last ? 261620 : 0);
    }
    // Set at once into every row.
    for (int month = 1; month <= 12; ++month) {
      for (int hour = 1; hour <= 24; ++hour) QCOMPARE(t.StoredZone(month, hour), 261620);
    }
  });
}

void OptionsDialogTest::zoneTypedAfterStartBlanks() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    QLineEdit* zone = t.edit(kZoneBox);
    QTest::mouseClick(zone, Qt::LeftButton);
    zone->end(false);
    QTest::keyClicks(zone, "261620");
    QCOMPARE(zone->text(), QStringLiteral("     261620"));
    QCOMPARE(t.label(kZoneMessageLabel), QString::fromUtf8(kZoneInvalidText.data()));
    QCOMPARE(t.StoredZone(6, 12), 0);
  });
}

void OptionsDialogTest::zoneRefusesTypedNonDigits() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.TypeOver(kZoneBox, QStringLiteral("26a1 6-2.0x"));
    QCOMPARE(t.edit(kZoneBox)->text(), QStringLiteral("261620"));
    QCOMPARE(t.label(kZoneMessageLabel),
             QStringLiteral("Valid ZoneID Entry: no county (custom zone)"));
    // The directory box takes any character.
    t.TypeOver(kDirectoryBox, QStringLiteral("a b-c"));
    QCOMPARE(t.edit(kDirectoryBox)->text(), QStringLiteral("a b-c"));
  });
}

void OptionsDialogTest::blanksSelectedOnFocus_data() {
  // The user gives a box the focus and types, without selecting anything.
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("how");      // "click left", "click right" or "tab"
  QTest::addColumn<QString>("held");     // what the box held; empty: its start blanks
  QTest::addColumn<QString>("typed");    // "{tmp}" stands for the test's directory
  QTest::addColumn<QString>("shown");    // the box's text afterwards
  QTest::addColumn<QString>("message");  // the zone message or the directory status then
  // The zone message names the county the zone stands for.
  const QString valid = QString::fromUtf8(kZoneValidText.data()) + ": Polk County, IA";
  const QString custom = QString::fromUtf8(kZoneValidText.data()) + ": no county (custom zone)";
  QTest::newRow("zone box, clicked at its right end") << int{kZoneBox} << "click right"
                                                      << ""
                                                      << "191530"
                                                      << "191530" << valid;
  QTest::newRow("zone box, clicked at its left end") << int{kZoneBox} << "click left"
                                                     << ""
                                                     << "191530"
                                                     << "191530" << valid;
  QTest::newRow("zone box, reached with Tab") << int{kZoneBox} << "tab"
                                              << ""
                                              << "191530"
                                              << "191530" << valid;
  QTest::newRow("directory box, clicked at its right end") << int{kDirectoryBox} << "click right"
                                                           << ""
                                                           << "{tmp}/lcd"
                                                           << "{tmp}/lcd"
                                                           << "Directory Exists";
  QTest::newRow("directory box, clicked at its left end") << int{kDirectoryBox} << "click left"
                                                          << ""
                                                          << "{tmp}/lcd"
                                                          << "{tmp}/lcd"
                                                          << "Directory Exists";
  // A box that holds a value keeps it: the click places the cursor.
  QTest::newRow("zone box holding digits") << int{kZoneBox} << "click right"
                                           << "2616"
                                           << "20"
                                           << "261620" << custom;
  QTest::newRow("directory box holding a path") << int{kDirectoryBox} << "click right"
                                                << "{tmp}/l"
                                                << "cd"
                                                << "{tmp}/lcd"
                                                << "Directory Exists";
}

void OptionsDialogTest::blanksSelectedOnFocus() {
  QFETCH(int, id);
  QFETCH(QString, how);
  QFETCH(QString, held);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(QString, message);
  held.replace("{tmp}", Tmp());
  typed.replace("{tmp}", Tmp());
  shown.replace("{tmp}", Tmp());
  DialogUnderTest t(Tmp());
  t.Show([&] {
    QLineEdit* box = t.edit(id);
    if (!held.isEmpty()) {
      t.TypeOver(id, held);
      t.button(kCancelButton)->setFocus();
    }
    const QString before = box->text();
    QVERIFY(!box->hasFocus());
    if (how == "tab") {
      t.button(kBrowseButton)->setFocus();
      QTest::keyClick(t.button(kBrowseButton), Qt::Key_Tab);
    } else {
      const int x = how == "click left" ? 3 : box->width() - 3;
      QTest::mouseClick(box, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(x, box->height() / 2));
    }
    QVERIFY(box->hasFocus());
    QCOMPARE(box->selectedText(), held.isEmpty() ? before : QString());
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), shown);
    QCOMPARE(t.label(id == kZoneBox ? kZoneMessageLabel : kStatusLabel), message);
    QCOMPARE(t.label(kHintLabel), QString());
  });
}

void OptionsDialogTest::blanksHint_data() {
  // Steps: "zone:TEXT" pastes TEXT over the zone box, "dir:TEXT" over the
  // directory box ("{tmp}" stands for the test's directory), "browse:FILE"
  // browses to FILE in the test's directory. `hints` holds the hint after
  // each step: '-' none, 'Z' the zone's, 'D' the directory's, 'B' both.
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("hints");
  QTest::newRow("zone typed after the start blanks") << QStringList{"zone:     191530"} << "Z";
  // Valid, but read as 19153.
  QTest::newRow("zone after one blank") << QStringList{"zone: 191530"} << "Z";
  QTest::newRow("zone before blanks") << QStringList{"zone:191530     "} << "-";
  QTest::newRow("short zone before blanks") << QStringList{"zone:1915  "} << "Z";
  QTest::newRow("blanks alone") << QStringList{"zone:      "} << "-";
  QTest::newRow("short zone") << QStringList{"zone:2616"} << "-";
  QTest::newRow("zone mended") << QStringList{"zone:     191530", "zone:191530"} << "Z-";
  QTest::newRow("directory after a blank") << QStringList{"dir: {tmp}/lcd"} << "D";
  QTest::newRow("directory before blanks") << QStringList{"dir:{tmp}/lcd   "} << "-";
  QTest::newRow("missing directory after blanks") << QStringList{"dir:  {tmp}/missing"} << "D";
  QTest::newRow("missing directory") << QStringList{"dir:{tmp}/missing"} << "-";
  QTest::newRow("both, mended one by one")
      << QStringList{"dir: {tmp}/lcd", "zone: 191530", "dir:{tmp}/lcd", "zone:191530"} << "DBZ-";
  QTest::newRow("a browse mends the directory")
      << QStringList{"dir: {tmp}/lcd", "browse:one/C_201203.txt"} << "D-";
}

void OptionsDialogTest::blanksHint() {
  QFETCH(QStringList, steps);
  QFETCH(QString, hints);
  const QHash<QChar, QString> hint_texts{
      {'-', QString()},
      {'Z', QStringLiteral("Remove the blanks around the ZoneID.")},
      {'D', QStringLiteral("Remove the blanks around the directory.")},
      {'B', QStringLiteral("Remove the blanks around the directory and the ZoneID.")},
  };
  const QStringList zone_messages{
      QString::fromUtf8(kZonePromptText.data()),
      QString::fromUtf8(kZoneValidText.data()) + ": Polk County, IA",
      QString::fromUtf8(kZoneValidText.data()) + ": no county (custom zone)",
      QString::fromUtf8(kZoneInvalidText.data())};
  DialogUnderTest t(Tmp());
  t.Show([&] {
    for (int i = 0; i < steps.size(); ++i) {
      const QString kind = steps[i].section(':', 0, 0);
      QString value = steps[i].section(':', 1);
      value.replace("{tmp}", Tmp());
      if (kind == "zone") {
        t.PasteOver(kZoneBox, value);
        QCOMPARE(t.edit(kZoneBox)->text(), value);
      } else if (kind == "dir") {
        t.PasteOver(kDirectoryBox, value);
        QCOMPARE(t.edit(kDirectoryBox)->text(), value);
      } else {
        t.Browse(Tmp(value));
      }
      QVERIFY2(t.label(kHintLabel) == hint_texts.value(hints.at(i)),
               qPrintable("after " + steps[i] + ": " + t.label(kHintLabel)));
      // The hint comes beside the zone's message, which keeps its words.
      QVERIFY2(zone_messages.contains(t.label(kZoneMessageLabel)),
               qPrintable(t.label(kZoneMessageLabel)));
    }
  });
}

void OptionsDialogTest::zoneEntries_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<int>("stored");  // the zone in the table afterwards
  // What follows "Valid ZoneID Entry: " for a valid zone.
  QTest::addColumn<QString>("county");
  const QString none = QStringLiteral("no county (custom zone)");
  // Before each entry the box held 100000, a valid zone.
  QTest::newRow("lowest") << "010010" << true << 10010 << "Autauga County, AL";
  QTest::newRow("below lowest") << "010009" << false << 100000 << "";
  QTest::newRow("highest") << "565000" << true << 565000 << none;
  QTest::newRow("above highest") << "565001" << false << 100000 << "";
  QTest::newRow("last digit not 0") << "261621" << true << 261621 << none;
  QTest::newRow("seven digits") << "2616209" << true << 261620 << none;
  QTest::newRow("eight digits") << "01001099" << true << 10010 << "Autauga County, AL";
  QTest::newRow("five digits") << "26162" << false << 100000 << "";
  QTest::newRow("zeros") << "000000" << false << 100000 << "";
  QTest::newRow("emptied") << "" << false << 100000 << "";
  QTest::newRow("Polk, Iowa") << "191530" << true << 191530 << "Polk County, IA";
  QTest::newRow("Washtenaw, the prompt's sample")
      << "261610" << true << 261610 << "Washtenaw County, MI";
  QTest::newRow("an independent city") << "245100" << true << 245100 << "Baltimore city, MD";
  QTest::newRow("a parish") << "220170" << true << 220170 << "Caddo Parish, LA";
}

void OptionsDialogTest::zoneEntries() {
  QFETCH(QString, typed);
  QFETCH(bool, valid);
  QFETCH(int, stored);
  QFETCH(QString, county);
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.TypeOver(kZoneBox, QStringLiteral("100000"));
    QCOMPARE(t.StoredZone(1, 1), 100000);
    t.TypeOver(kZoneBox, typed);
    QCOMPARE(t.label(kZoneMessageLabel), valid ? QStringLiteral("Valid ZoneID Entry: ") + county
                                               : QString::fromUtf8(kZoneInvalidText.data()));
    QCOMPARE(t.StoredZone(1, 1), stored);
    QCOMPARE(t.StoredZone(12, 24), stored);
  });
}

void OptionsDialogTest::deletingDigitKeepsZoneAndDisablesOk() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.TypeOver(kDirectoryBox, Tmp("lcd"));
    t.TypeOver(kZoneBox, QStringLiteral("261620"));
    QVERIFY(t.OkEnabled());
    QTest::keyClick(t.edit(kZoneBox), Qt::Key_Backspace);
    QCOMPARE(t.edit(kZoneBox)->text(), QStringLiteral("26162"));
    QCOMPARE(t.label(kZoneMessageLabel), QString::fromUtf8(kZoneInvalidText.data()));
    QVERIFY(!t.OkEnabled());
    QCOMPARE(t.StoredZone(3, 3), 261620);
  });
}

void OptionsDialogTest::okNeedsDirectoryAndZone_data() {
  // Steps: "zone:TEXT" types over the zone box, "dir:PATH" over the
  // directory box (PATH relative to the test's directory), "browse:FILE"
  // browses to FILE. `ok` holds OK's state after each step (1 enabled).
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("ok");
  QTest::newRow("zone, then directory") << QStringList{"zone:261620", "dir:lcd"} << "01";
  QTest::newRow("directory, then zone") << QStringList{"dir:lcd", "zone:261620"} << "01";
  QTest::newRow("invalid zone, then directory") << QStringList{"zone:999999", "dir:lcd"} << "00";
  QTest::newRow("zone turns invalid, then valid")
      << QStringList{"dir:lcd", "zone:261620", "zone:2616", "zone:261620"} << "0101";
  QTest::newRow("directory lost, then typed again")
      << QStringList{"zone:261620", "dir:lcd", "dir:missing", "dir:one"} << "0101";
  QTest::newRow("browse after the zone")
      << QStringList{"zone:261620", "browse:one/C_201203.txt"} << "01";
  QTest::newRow("browse before the zone")
      << QStringList{"browse:one/C_201203.txt", "zone:261620"} << "01";
  QTest::newRow("browse with an invalid zone")
      << QStringList{"zone:12", "browse:one/C_201203.txt"} << "00";
  QTest::newRow("missing directory after a browse")
      << QStringList{"zone:261620", "browse:one/C_201203.txt", "dir:missing"} << "010";
}

void OptionsDialogTest::okNeedsDirectoryAndZone() {
  QFETCH(QStringList, steps);
  QFETCH(QString, ok);
  DialogUnderTest t(Tmp());
  t.Show([&] {
    QVERIFY(!t.OkEnabled());
    for (int i = 0; i < steps.size(); ++i) {
      const QString kind = steps[i].section(':', 0, 0);
      const QString value = steps[i].section(':', 1);
      if (kind == "zone") {
        t.TypeOver(kZoneBox, value);
      } else if (kind == "dir") {
        t.TypeOver(kDirectoryBox, Tmp(value));
      } else {
        t.Browse(Tmp(value));
      }
      QVERIFY2(t.OkEnabled() == (ok.at(i) == '1'), qPrintable("after " + steps[i]));
    }
  });
}

void OptionsDialogTest::typedDirectories_data() {
  QTest::addColumn<QString>("typed");  // "{tmp}" stands for the test's directory
  QTest::addColumn<bool>("found");
  QTest::addColumn<QString>("found_directory");  // relative to the test's directory
  QTest::addColumn<QStringList>("listed");
  const QStringList lcd{"A_201201.txt", "B_201202.txt"};
  QTest::newRow("emptied") << "" << false << "" << QStringList();
  QTest::newRow("one blank") << " " << false << "" << QStringList();
  QTest::newRow("missing") << "{tmp}/missing" << false << "" << QStringList();
  // An LCD file typed is taken as its directory, as a browsed one is.
  QTest::newRow("an LCD file") << "{tmp}/lcd/A_201201.txt" << true << "lcd" << lcd;
  QTest::newRow("an LCD file in upper case") << "{tmp}/lcd/UPPER.TXT" << true << "lcd" << lcd;
  QTest::newRow("a relative LCD file")
      << "one/C_201203.txt" << true << "one" << QStringList{"C_201203.txt"};
  QTest::newRow("a missing LCD file") << "{tmp}/lcd/Z_201212.txt" << false << "" << QStringList();
  QTest::newRow("another kind of file") << "{tmp}/empty/notes.dat" << false << "" << QStringList();
  QTest::newRow("existing") << "{tmp}/lcd" << true << "lcd" << lcd;
  QTest::newRow("with final separator") << "{tmp}/lcd/" << true << "lcd" << lcd;
  QTest::newRow("relative") << "lcd" << true << "lcd" << lcd;
  QTest::newRow("relative with dot dot")
      << "lcd/sub/../../one" << true << "one" << QStringList{"C_201203.txt"};
  QTest::newRow("no LCD files") << "{tmp}/empty" << true << "empty" << QStringList();
}

void OptionsDialogTest::typedDirectories() {
  QFETCH(QString, typed);
  QFETCH(bool, found);
  QFETCH(QString, found_directory);
  QFETCH(QStringList, listed);
  typed.replace("{tmp}", Tmp());
  DialogUnderTest t(Tmp());
  t.Show([&] {
    // Pasted over the box's text: only the whole text is checked.
    QLineEdit* box = t.edit(kDirectoryBox);
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QGuiApplication::clipboard()->setText(typed);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), typed);  // the check never changes the box
    QCOMPARE(t.label(kStatusLabel),
             found ? QStringLiteral("Directory Exists") : QStringLiteral("Directory Not Found!!"));
    QCOMPARE(t.Directory(), found ? Tmp(found_directory) + "/" : QString());
    QCOMPARE(t.ListedNames(), listed);
    QCOMPARE(t.label(kDirectoryLabel), QStringLiteral("LCD Directory"));
  });
  QCOMPARE(t.console.text(), QByteArray());
}

void OptionsDialogTest::relativeDirectoryFollowsEarlierChecks() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    // Typed key by key, every prefix that names a directory is found in
    // turn: "{tmp}/lcd/s" is not one, so "sub" below is looked up in lcd.
    t.TypeOver(kDirectoryBox, Tmp("lcd/s"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Not Found!!"));
    QCOMPARE(t.Directory(), Tmp("lcd/"));
    t.TypeOver(kDirectoryBox, QStringLiteral("sub"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Exists"));
    QCOMPARE(t.Directory(), Tmp("lcd/sub/"));
    // Back up the way it came.
    t.TypeOver(kDirectoryBox, QStringLiteral(".."));
    QCOMPARE(t.Directory(), Tmp("lcd/"));
    QCOMPARE(t.ListedNames(), (QStringList{"A_201201.txt", "B_201202.txt"}));
  });
}

void OptionsDialogTest::typedCheckReplacesBrowsedTable() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.Browse(Tmp("lcd/A_201201.txt"));
    QCOMPARE(t.listed->count, 2);
    t.TypeOver(kDirectoryBox, Tmp("one"));
    QCOMPARE(t.ListedNames(), QStringList{"C_201203.txt"});
    t.TypeOver(kDirectoryBox, Tmp("missing"));
    QCOMPARE(t.listed->count, 0);
  });
}

void OptionsDialogTest::browseToFile() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.Browse(Tmp("lcd/B_201202.txt"));
    QCOMPARE(t.edit(kDirectoryBox)->text(), Tmp("lcd/"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Exists"));
    QCOMPARE(t.Directory(), Tmp("lcd/"));
    QCOMPARE(t.ListedNames(), (QStringList{"A_201201.txt", "B_201202.txt"}));
  });
  QCOMPARE(t.prompts.file_requests.size(), std::size_t{1});
  const OpenFileRequest& request = t.prompts.file_requests[0];
  QCOMPARE(request.title, std::string("Open: Select File for Unit 49"));
  QCOMPARE(request.filter_description, std::string("LCD ASCII Files(*.txt)"));
  QCOMPARE(request.filter_pattern, std::string("*.txt"));
  QCOMPARE(request.max_name_length, std::size_t{255});
  QVERIFY(t.prompts.questions.empty());
  QCOMPARE(t.console.text(), QByteArray());
}

void OptionsDialogTest::browseIntoDirectoryWithoutLcdFiles() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.Browse(Tmp("empty/notes.dat"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Exists"));
    QCOMPARE(t.edit(kDirectoryBox)->text(), Tmp("empty/"));
    QCOMPARE(t.listed->count, 0);
  });
  QCOMPARE(t.console.text(), QByteArray());
}

void OptionsDialogTest::secondBrowseReplacesFirst() {
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.Browse(Tmp("lcd/A_201201.txt"));
    QCOMPARE(t.listed->count, 2);
    t.Browse(Tmp("one/C_201203.txt"));
    QCOMPARE(t.ListedNames(), QStringList{"C_201203.txt"});
    QCOMPARE(t.Directory(), Tmp("one/"));
    QCOMPARE(t.edit(kDirectoryBox)->text(), Tmp("one/"));
  });
}

void OptionsDialogTest::browsedDirectoryRejected_data() {
  // The full path the system gives for the browsed file. No path of this
  // system gives either: a full path always has a directory part, and a
  // name the file-open dialog returns is too short for one of 257.
  QTest::addColumn<QString>("full_path");
  QTest::addColumn<QString>("status");
  QTest::newRow("no directory part") << "C_201203.txt"
                                     << "Directory Not Found!!";
  QTest::newRow("directory part too long") << "/" + QString(255, 'd') + "/C_201203.txt"
                                           << "Directory Too Long!!";
}

void OptionsDialogTest::browsedDirectoryRejected() {
  QFETCH(QString, full_path);
  QFETCH(QString, status);
  DialogUnderTest t(Tmp());
  t.Show([&] {
    t.TypeOver(kZoneBox, QStringLiteral("261620"));
    t.TypeOver(kDirectoryBox, Tmp("lcd"));
    QVERIFY(t.OkEnabled());
    t.files.full_path_answer = full_path.toStdString();
    t.Browse(Tmp("one/C_201203.txt"));
    QCOMPARE(t.label(kStatusLabel), status);
    // The box shows the full name as far as it holds.
    QCOMPARE(t.edit(kDirectoryBox)->text(), full_path.left(255));
    QCOMPARE(t.listed->count, 0);
    QCOMPARE(t.Directory(), Tmp("lcd/"));
    QVERIFY(!t.OkEnabled());
  });
}

void OptionsDialogTest::browseWithoutFileAskedAgain() {
  DialogUnderTest t(Tmp());
  t.prompts.files = {std::nullopt, std::nullopt, Tmp("one/C_201203.txt").toStdString()};
  t.prompts.answers = {false, false};
  const RunOptions options = t.Show([&] {
    t.Click(kBrowseButton);
    QVERIFY(t.dialog()->isVisible());
    QCOMPARE(t.ListedNames(), QStringList{"C_201203.txt"});
  });
  QCOMPARE(options.ending, DialogEnding::kCancelled);
  QCOMPARE(t.prompts.file_requests.size(), std::size_t{3});
  QCOMPARE(t.prompts.questions.size(), std::size_t{2});
  QCOMPARE(t.prompts.questions[0].caption, std::string("File Open Error"));
  QCOMPARE(t.prompts.questions[0].text,
           std::string("A File Must be Selected\r\rTerminate Program?"));
}

void OptionsDialogTest::browseWithoutFileEndsProgram() {
  CopyExampleYear(Tmp("year"));
  DialogUnderTest t(Tmp());
  t.prompts.answers = {true};
  const int status = t.RunMode([&] {
    t.TypeOver(kDirectoryBox, Tmp("year"));
    t.TypeOver(kZoneBox, QStringLiteral("261620"));
    t.Click(kBrowseButton);
    QVERIFY(!t.dialog()->isVisible());
  });
  QCOMPARE(status, static_cast<int>(kExitUserEnded));
  QCOMPARE(t.prompts.questions.size(), std::size_t{1});
  QVERIFY(!QFile::exists(Tmp("year/KESTRIN.Output.CSV")));
  QVERIFY(!QFile::exists(Tmp("year/KESTRIN.Logging.CSV")));
}

void OptionsDialogTest::browsedFileThatCannotBeOpened() {
  DialogUnderTest t(Tmp());
  const int status = t.RunMode([&] {
    t.Browse(Tmp("one/vanished.txt"));
    QVERIFY(!t.dialog()->isVisible());
  });
  QCOMPARE(status, static_cast<int>(kExitFatal));
  const QByteArray console = t.console.text();
  QVERIFY2(console.startsWith("kestrin: fatal I/O error: ") && console.contains("vanished.txt"),
           console.constData());
  QVERIFY(!QFile::exists(Tmp("one/KESTRIN.Output.CSV")));
}

void OptionsDialogTest::directoryThatCannotBeListed() {
  // Typed or browsed, a directory that can be entered but not listed keeps
  // OK disabled: the run would read none of its files. The console says why.
  QVERIFY(QDir().mkpath(Tmp("locked")));
  WriteFile(Tmp("locked/D_201204.txt"), "d\n");
  DialogUnderTest t(Tmp());
  t.files.unlistable = "locked";
  const int status = t.RunMode([&] {
    t.TypeOver(kZoneBox, QStringLiteral("261620"));
    t.TypeOver(kDirectoryBox, Tmp("lcd"));
    QVERIFY(t.OkEnabled());
    t.TypeOver(kDirectoryBox, Tmp("locked"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Unreadable!!"));
    QVERIFY(!t.OkEnabled());
    QCOMPARE(t.listed->count, 0);
    QCOMPARE(t.Directory(), Tmp("locked/"));
    // The text fits its label.
    auto* status_label = qobject_cast<QLabel*>(t.box.control(kStatusLabel));
    QVERIFY(status_label->fontMetrics().horizontalAdvance(status_label->text()) <=
            status_label->width());
    QTest::keyClick(t.edit(kZoneBox), Qt::Key_Return);
    QVERIFY(t.dialog()->isVisible());
    t.Browse(Tmp("one/C_201203.txt"));
    QVERIFY(t.OkEnabled());
    t.Browse(Tmp("locked/D_201204.txt"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Unreadable!!"));
    QCOMPARE(t.edit(kDirectoryBox)->text(), Tmp("locked/"));
    QVERIFY(!t.OkEnabled());
    QCOMPARE(t.listed->count, 0);
    // A directory that can be listed is as before.
    t.TypeOver(kDirectoryBox, Tmp("lcd"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Exists"));
    QVERIFY(t.OkEnabled());
  });
  QCOMPARE(status, static_cast<int>(kExitCompleted));  // closed without OK
  const QByteArray typed =
      "kestrin: " + Tmp("locked").toUtf8() + ": cannot list the directory: Permission denied\n";
  const QByteArray browsed =
      "kestrin: " + Tmp("locked/").toUtf8() + ": cannot list the directory: Permission denied\n";
  QCOMPARE(t.console.text(), typed + browsed);
  QVERIFY(!QFile::exists(Tmp("locked/KESTRIN.Output.CSV")));
  QVERIFY(!QFile::exists(Tmp("lcd/KESTRIN.Output.CSV")));
}

void OptionsDialogTest::browseToCsvFile_data() {
  QTest::addColumn<QString>("name");     // of the browsed file in csv/
  QTest::addColumn<bool>("zone_first");  // the zone typed before the browse
  QTest::newRow("lower-case .csv, zone after") << "lincoln.csv" << false;
  QTest::newRow("upper-case .CSV, zone first") << "LINCOLN.CSV" << true;
  QTest::newRow("mixed case .Csv, zone after") << "lincoln.Csv" << false;
}

void OptionsDialogTest::browseToCsvFile() {
  QFETCH(QString, name);
  QFETCH(bool, zone_first);
  const QString csv = CopyCsvSample(Tmp("csv"), name);
  DialogUnderTest t(Tmp());
  t.Show([&] {
    // A directory found before: the CSV file replaces its table.
    t.TypeOver(kDirectoryBox, Tmp("lcd"));
    QCOMPARE(t.listed->count, 2);
    if (zone_first) t.TypeOver(kZoneBox, QStringLiteral("311090"));
    t.Browse(csv);
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("LCD CSV File"));
    QCOMPARE(t.label(kDirectoryLabel), QStringLiteral("LCD CSV File"));
    QCOMPARE(t.label(kDescriptionLabel), QString::fromUtf8(kCsvDescriptionText.data()));
    QCOMPARE(t.edit(kDirectoryBox)->text(), Canonical(csv));
    QCOMPARE(t.listed->count, 0);
    QCOMPARE(t.OkEnabled(), zone_first);
    if (!zone_first) t.TypeOver(kZoneBox, QStringLiteral("311090"));
    QVERIFY(t.OkEnabled());
    // A .txt browse afterwards is a directory again.
    t.Browse(Tmp("one/C_201203.txt"));
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("Directory Exists"));
    QCOMPARE(t.label(kDirectoryLabel), QStringLiteral("LCD Directory"));
    QCOMPARE(t.label(kDescriptionLabel), QString::fromUtf8(kDescriptionText.data()));
    QCOMPARE(t.edit(kDirectoryBox)->text(), Tmp("one/"));
    QCOMPARE(t.ListedNames(), QStringList{"C_201203.txt"});
  });
  // The CSV filter is offered after the ASCII one, which stays selected.
  QCOMPARE(t.prompts.file_requests.size(), std::size_t{2});
  for (const OpenFileRequest& request : t.prompts.file_requests) {
    QCOMPARE(request.filter_description, std::string("LCD ASCII Files(*.txt)"));
    QCOMPARE(request.filter_pattern, std::string("*.txt"));
    QCOMPARE(request.further_filters.size(), std::size_t{1});
    QCOMPARE(request.further_filters[0].description, std::string("LCD CSV Files(*.csv)"));
    QCOMPARE(request.further_filters[0].pattern, std::string("*.csv"));
    QCOMPARE(QtNameFilters(request),
             (QStringList{"LCD ASCII Files(*.txt)", "LCD CSV Files(*.csv)"}));
  }
  QVERIFY(!QFile::exists(Tmp("csv/KESTRIN.Output.CSV")));
  QCOMPARE(t.console.text(), QByteArray());
}

void OptionsDialogTest::typedCsvPaths_data() {
  // The test's directory also holds csv/lincoln.csv, csv/UPPER.CSV,
  // csv/notes.dat and a directory named folder.csv.
  QTest::addColumn<QString>("typed");  // "{tmp}" stands for the test's directory
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("csv_file");  // relative to the test's directory; empty: none
  QTest::newRow("full path") << "{tmp}/csv/lincoln.csv"
                             << "LCD CSV File"
                             << "csv/lincoln.csv";
  QTest::newRow("upper-case name") << "{tmp}/csv/UPPER.CSV"
                                   << "LCD CSV File"
                                   << "csv/UPPER.CSV";
  // Relative to the directory found before, lcd.
  QTest::newRow("relative") << "../csv/lincoln.csv"
                            << "LCD CSV File"
                            << "csv/lincoln.csv";
  QTest::newRow("with dot dot") << "{tmp}/lcd/../csv/lincoln.csv"
                                << "LCD CSV File"
                                << "csv/lincoln.csv";
  QTest::newRow("trailing blanks") << "{tmp}/csv/lincoln.csv   "
                                   << "LCD CSV File"
                                   << "csv/lincoln.csv";
  QTest::newRow("missing") << "{tmp}/csv/missing.csv"
                           << "Directory Not Found!!"
                           << "";
  QTest::newRow("prefix of the name") << "{tmp}/csv/lincoln.cs"
                                      << "Directory Not Found!!"
                                      << "";
  QTest::newRow("final separator") << "{tmp}/csv/lincoln.csv/"
                                   << "Directory Not Found!!"
                                   << "";
  QTest::newRow("another kind of file") << "{tmp}/csv/notes.dat"
                                        << "Directory Not Found!!"
                                        << "";
  QTest::newRow("directory named .csv") << "{tmp}/folder.csv"
                                        << "Directory Exists"
                                        << "";
}

void OptionsDialogTest::typedCsvPaths() {
  QFETCH(QString, typed);
  QFETCH(QString, status);
  QFETCH(QString, csv_file);
  typed.replace("{tmp}", Tmp());
  CopyCsvSample(Tmp("csv"), QStringLiteral("lincoln.csv"));
  CopyCsvSample(Tmp("csv"), QStringLiteral("UPPER.CSV"));
  WriteFile(Tmp("csv/notes.dat"), "n\n");
  QVERIFY(QDir().mkpath(Tmp("folder.csv")));
  DialogUnderTest t(Tmp());
  const RunOptions options = t.Show([&] {
    t.TypeOver(kZoneBox, QStringLiteral("311090"));
    t.TypeOver(kDirectoryBox, Tmp("lcd"));
    QCOMPARE(t.listed->count, 2);
    // Pasted over the box's text: only the whole text is checked.
    QLineEdit* box = t.edit(kDirectoryBox);
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QGuiApplication::clipboard()->setText(typed);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), typed);  // the check never changes the box
    QCOMPARE(t.label(kStatusLabel), status);
    QCOMPARE(t.OkEnabled(), status != QStringLiteral("Directory Not Found!!"));
    // The box's label and the description name what the box holds.
    QCOMPARE(t.label(kDirectoryLabel),
             csv_file.isEmpty() ? QStringLiteral("LCD Directory") : QStringLiteral("LCD CSV File"));
    QCOMPARE(t.label(kDescriptionLabel),
             QStringLiteral("Program reads the NCDC Unedited Hourly Local Climatological Data "
                            "(LCD) %1 and converts it to MOVES Temperature/RH CSV Input Format.")
                 .arg(csv_file.isEmpty() ? "ASCII data" : "CSV file"));
    if (!csv_file.isEmpty()) {
      // The directory found before stays the base of a relative path.
      QCOMPARE(t.Directory(), Tmp("lcd/"));
      QCOMPARE(t.listed->count, 0);
    }
    t.Click(kOkButton);
  });
  QCOMPARE(QString::fromStdString(options.lcd_csv_file),
           csv_file.isEmpty() ? QString() : Canonical(Tmp(csv_file)));
  QCOMPARE(t.console.text(), QByteArray());
}

void OptionsDialogTest::startPath_data() {
  // The path the program was started with: a file dropped on it, or the
  // desktop entry's %f.
  QTest::addColumn<QString>("start");  // relative to the test's directory
  QTest::addColumn<QString>("status");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<bool>("ok_after_zone");
  QTest::newRow("CSV file") << "csv/lincoln.csv"
                            << "LCD CSV File" << QStringList() << true;
  QTest::newRow("directory") << "lcd"
                             << "Directory Exists" << QStringList{"A_201201.txt", "B_201202.txt"}
                             << true;
  QTest::newRow("missing") << "csv/gone.csv"
                           << "Directory Not Found!!" << QStringList() << false;
  QTest::newRow("LCD file") << "lcd/A_201201.txt"
                            << "Directory Exists" << QStringList{"A_201201.txt", "B_201202.txt"}
                            << true;
}

void OptionsDialogTest::startPath() {
  QFETCH(QString, start);
  QFETCH(QString, status);
  QFETCH(QStringList, listed);
  QFETCH(bool, ok_after_zone);
  CopyCsvSample(Tmp("csv"), QStringLiteral("lincoln.csv"));
  DialogUnderTest t(Tmp());
  t.start_path = Tmp(start).toStdString();
  const RunOptions options = t.Show([&] {
    // Checked before the dialog showed; the zone box starts as usual.
    QCOMPARE(t.edit(kDirectoryBox)->text(), Tmp(start));
    QCOMPARE(t.label(kStatusLabel), status);
    QCOMPARE(t.label(kDirectoryLabel), status == QStringLiteral("LCD CSV File")
                                           ? QStringLiteral("LCD CSV File")
                                           : QStringLiteral("LCD Directory"));
    QCOMPARE(t.ListedNames(), listed);
    QCOMPARE(t.edit(kZoneBox)->text(), QStringLiteral("     "));
    QCOMPARE(t.label(kZoneMessageLabel),
             QStringLiteral("MOVES ZoneID (i.e., FIPS State/Cty Code plus '0') (Sample: 261610)"));
    QVERIFY(!t.OkEnabled());
    QCOMPARE(QApplication::focusWidget(), t.box.control(kCancelButton));
    t.TypeOver(kZoneBox, QStringLiteral("311090"));
    QCOMPARE(t.OkEnabled(), ok_after_zone);
  });
  QCOMPARE(options.ending, DialogEnding::kCancelled);  // closed without OK
  QCOMPARE(t.console.text(), QByteArray());
  QVERIFY(!QFile::exists(Tmp("csv/KESTRIN.Output.CSV")));
  QVERIFY(!QFile::exists(Tmp("lcd/KESTRIN.Output.CSV")));
}

void OptionsDialogTest::csvFileRun_data() {
  // The CSV sample (two months missing from it) in csv/lincoln.csv, named
  // by `how`; `file` replaces it for rows that need another content.
  QTest::addColumn<QString>("how");
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("failed");
  QTest::newRow("browsed") << "browse" << QByteArray() << static_cast<int>(kExitCompleted) << false;
  QTest::newRow("typed") << "type" << QByteArray() << static_cast<int>(kExitCompleted) << false;
  QTest::newRow("started with it")
      << "start" << QByteArray() << static_cast<int>(kExitCompleted) << false;
  QTest::newRow("no routine report: abandoned")
      << "type"
      << QByteArray(
             "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidity\n"
             "72551014939,2023-01-01T00:54:00,FM-16,20,80\n")
      << static_cast<int>(kExitCompleted) << true;
  QTest::newRow("another run holds the directory")
      << "browse" << QByteArray() << static_cast<int>(kExitLocked) << true;
}

void OptionsDialogTest::csvFileRun() {
  QFETCH(QString, how);
  QFETCH(QByteArray, file);
  QFETCH(int, status);
  QFETCH(bool, failed);
  const QString csv = CopyCsvSample(Tmp("csv"), QStringLiteral("lincoln.csv"));
  if (!file.isEmpty()) {
    QVERIFY(QFile::remove(csv));
    WriteFile(csv, file);
  }
  const bool locked = status == kExitLocked;
  FileHandle other_run;
  if (locked) QVERIFY(SystemFileSystem().LockDirectory(Tmp("csv").toStdString(), &other_run).ok());

  DialogUnderTest t(Tmp());
  if (how == "start") t.start_path = csv.toStdString();
  std::vector<SeenAtSummary> seen;
  WatchAtSummary(t.prompts, Tmp("csv"), seen);
  const int ended = t.RunMode([&] {
    if (how == "browse") t.Browse(csv);
    if (how == "type") t.TypeOver(kDirectoryBox, csv);
    QCOMPARE(t.label(kStatusLabel), QStringLiteral("LCD CSV File"));
    t.TypeOver(kZoneBox, QStringLiteral("311090"));
    t.Click(kOkButton);
  });
  QCOMPARE(ended, status);
  QCOMPARE(t.prompts.summaries.size(), std::size_t{1});
  const RunSummary& summary = t.prompts.summaries[0];
  QCOMPARE(summary.failed, failed);
  const QString full = Canonical(csv);
  const QString dir = QFileInfo(full).path();
  if (locked) {
    const QString refusal =
        "another run holds " + dir + "; nothing was touched, run again once it has ended";
    QCOMPARE(QString::fromStdString(summary.text), refusal);
    QCOMPARE(t.console.text(), "kestrin: " + refusal.toUtf8() + "\n");
    // Only the other run's lock file sits beside the CSV file.
    QCOMPARE(QDir(Tmp("csv")).entryList(QDir::Files), (QStringList{"KESTRIN.Lock", "lincoln.csv"}));
    return;
  }
  // The files are beside the CSV file, and the lock was free when the box
  // was shown.
  QCOMPARE(seen.size(), std::size_t{1});
  QVERIFY(seen[0].lock_free);
  const QByteArray output = ReadFile(Tmp("csv/KESTRIN.Output.CSV"));
  const QByteArray log = ReadFile(Tmp("csv/KESTRIN.Logging.CSV"));
  QVERIFY(log.startsWith("Reading File: lincoln.csv "));
  QCOMPARE(t.console.text(), QByteArray());
  const QString text = QString::fromStdString(summary.text);
  if (!failed) {
    QCOMPARE(output.count('\n'), 289);
    QVERIFY2(output.contains("\r\n01, 311090,01,"), output.left(200).constData());
    // The box names the file, the months filled and the months missing.
    QVERIFY2(text.startsWith("wrote " + dir + "/KESTRIN.Output.CSV from " + full +
                             " (degrees C converted to F); months filled: 0"),
             qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("; months missing: \\d\\d")), qPrintable(text));
    QVERIFY2(text.contains("\nwarning: no data for month(s) "), qPrintable(text));
    // The QA report is beside the table, offered by the box, and describes
    // the station of the CSV file.
    QCOMPARE(QString::fromStdString(summary.report_path), dir + "/KESTRIN.Report.html");
    const QByteArray report = ReadFile(Tmp("csv/KESTRIN.Report.html"));
    QVERIFY2(report.contains("<tr><th>Station</th><td>USW00014939</td></tr>"),
             report.left(3000).constData());
    QVERIFY2(report.contains("<tr><th>Name</th><td>LINCOLN AIRPORT, NE US</td></tr>"),
             report.left(3000).constData());
  } else {
    QCOMPARE(output, QByteArray());
    QVERIFY(summary.report_path.empty());
    QVERIFY(!QFile::exists(Tmp("csv/KESTRIN.Report.html")));
    QCOMPARE(text,
             "run abandoned: lincoln.csv: Error: No FM-15 Report in File. Report Types Found: "
             "FM-16: 1. KESTRIN Averages Only the Routine Hourly Reports (FM-15) That US "
             "Stations Send");
  }

  // `kestrin --lcd-csv FILE --zone 311090` says the same on standard error,
  // and writes the same two files.
  const QByteArray err = ProgramStandardError(
      {QStringLiteral("--lcd-csv"), full, QStringLiteral("--zone"), QStringLiteral("311090")});
  QCOMPARE(text, Untagged(err));
  QCOMPARE(ReadFile(Tmp("csv/KESTRIN.Output.CSV")), output);
  QCOMPARE(ReadFile(Tmp("csv/KESTRIN.Logging.CSV")), log);
}

void OptionsDialogTest::endings_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("cancelled");
  QTest::newRow("Cancel") << "cancel" << true;
  QTest::newRow("Escape") << "escape" << true;
  QTest::newRow("close box") << "close" << true;
  QTest::newRow("OK") << "ok" << false;
  QTest::newRow("Enter") << "enter" << false;
}

void OptionsDialogTest::endings() {
  QFETCH(QString, how);
  QFETCH(bool, cancelled);
  DialogUnderTest t(Tmp());
  const RunOptions options = t.Show([&] {
    t.TypeOver(kZoneBox, QStringLiteral("261620"));
    t.TypeOver(kDirectoryBox, Tmp("empty"));
    QVERIFY(t.OkEnabled());
    if (how == "cancel") t.Click(kCancelButton);
    if (how == "escape") QTest::keyClick(t.edit(kZoneBox), Qt::Key_Escape);
    if (how == "close") t.dialog()->close();
    if (how == "ok") t.Click(kOkButton);
    if (how == "enter") QTest::keyClick(t.edit(kZoneBox), Qt::Key_Return);
    QVERIFY(!t.dialog()->isVisible());
  });
  QCOMPARE(options.ending, cancelled ? DialogEnding::kCancelled : DialogEnding::kAccepted);
}

void OptionsDialogTest::okRunsConversion_data() {
  QTest::addColumn<bool>("browse");
  QTest::newRow("browsed directory") << true;
  QTest::newRow("typed directory") << false;
}

void OptionsDialogTest::okRunsConversion() {
  QFETCH(bool, browse);
  CopyExampleYear(Tmp("year"));
  CopyExampleYear(Tmp("direct"));
  DialogUnderTest t(Tmp());
  const int status = t.RunMode([&] {
    if (browse) {
      t.Browse(Tmp("year/LCD_14933_201207.txt"));
    } else {
      t.TypeOver(kDirectoryBox, Tmp("year"));
    }
    t.TypeOver(kZoneBox, QStringLiteral("191530"));
    t.Click(kOkButton);
  });
  QCOMPARE(status, static_cast<int>(kExitCompleted));
  QCOMPARE(t.Directory(), Tmp("year/"));

  // The same files converted without the dialog.
  {
    auto ctx = std::make_unique<RunContext>(SystemFileSystem());
    ctx->directory = Tmp("direct/").toStdString();
    CapturedConsole console;
    SetZone(ctx->table, 191530);
    const auto files = std::make_unique<LcdFileTable>();
    QVERIFY(ListLcdFiles(ctx->file_system, ctx->directory, *files, console.out, "direct").ok());
    QCOMPARE(files->count, 12);
    const auto input = std::make_unique<LcdAsciiInput>(ctx->file_system, ctx->directory, *files);
    QVERIFY(RunConversion(*ctx, *input, console.out).ok());
  }
  const QByteArray output = ReadFile(Tmp("year/KESTRIN.Output.CSV"));
  QCOMPARE(output.count('\n'), 289);
  QVERIFY2(output.contains("\r\n01, 191530,01,") && output.contains("\r\n12, 191530,24,"),
           output.left(200).constData());
  QCOMPARE(output, ReadFile(Tmp("direct/KESTRIN.Output.CSV")));
  const QByteArray log = ReadFile(Tmp("year/KESTRIN.Logging.CSV"));
  QVERIFY(!log.isEmpty());
  QCOMPARE(log, ReadFile(Tmp("direct/KESTRIN.Logging.CSV")));
  QCOMPARE(t.console.text(), QByteArray());
}

// A month's file named in capitals is passed over by the listing: the run
// from the dialog warns of it in its log, as a batch run does.
void OptionsDialogTest::okRunWarnsOfTxtNamesNotRead() {
  CopyExampleYear(Tmp("year"));
  QVERIFY(QFile::rename(Tmp("year/LCD_14933_201207.txt"), Tmp("year/LCD_14933_201207.TXT")));
  DialogUnderTest t(Tmp());
  const int status = t.RunMode([&] {
    t.TypeOver(kDirectoryBox, Tmp("year"));
    t.TypeOver(kZoneBox, QStringLiteral("191530"));
    t.Click(kOkButton);
  });
  QCOMPARE(status, static_cast<int>(kExitCompleted));
  const QByteArray log = ReadFile(Tmp("year/KESTRIN.Logging.CSV"));
  QVERIFY2(log.startsWith("Warning: LCD_14933_201207.TXT is not read: rename it to end in "
                          "lower-case \".txt\"\r\n"),
           log.left(200).constData());
}

void OptionsDialogTest::okRefusedWhileAnotherRunHoldsTheDirectory() {
  CopyExampleYear(Tmp("year"));
  const QString leftover = Tmp("year/KESTRIN.Output.CSV.~kestrin-Zq81Tm.tmp");
  WriteFile(leftover, "part of a table\r\n");
  auto run_dialog = [this](DialogUnderTest& t) {
    return t.RunMode([&] {
      t.TypeOver(kDirectoryBox, Tmp("year"));
      t.TypeOver(kZoneBox, QStringLiteral("191530"));
      t.Click(kOkButton);
    });
  };
  {
    // This test is the run that holds the directory.
    FileHandle other_run;
    QVERIFY(SystemFileSystem().LockDirectory(Tmp("year").toStdString(), &other_run).ok());
    DialogUnderTest t(Tmp());
    QCOMPARE(run_dialog(t), static_cast<int>(kExitLocked));
    QCOMPARE(t.console.text(), "kestrin: another run holds " + Canonical(Tmp("year")).toUtf8() +
                                   "; nothing was touched, run again once it has ended\n");
    // The refusal is shown in the box too, as a failure.
    QCOMPARE(t.prompts.summaries.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(t.prompts.summaries[0].text),
             "another run holds " + Canonical(Tmp("year")) +
                 "; nothing was touched, run again once it has ended");
    QVERIFY(t.prompts.summaries[0].failed);
    QVERIFY(!QFile::exists(Tmp("year/KESTRIN.Output.CSV")));
    QVERIFY(!QFile::exists(Tmp("year/KESTRIN.Logging.CSV")));
    QCOMPARE(ReadFile(leftover), QByteArray("part of a table\r\n"));
  }
  // The other run has ended: the dialog's run goes ahead and removes what a
  // killed run left.
  DialogUnderTest t(Tmp());
  QCOMPARE(run_dialog(t), static_cast<int>(kExitCompleted));
  QCOMPARE(t.console.text(), QByteArray());
  QCOMPARE(ReadFile(Tmp("year/KESTRIN.Output.CSV")).count('\n'), 289);
  QVERIFY(!QFile::exists(leftover));
  QCOMPARE(t.prompts.summaries.size(), std::size_t{1});
  QVERIFY(!t.prompts.summaries[0].failed);
}

void OptionsDialogTest::summaryAtTheEndOfTheRun_data() {
  // The LCD directory "year" holds the example year, changed by `change`;
  // `text` is the whole box, "{dir}" standing for the directory's full path.
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("failed");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole year")
      << "" << static_cast<int>(kExitCompleted) << false
      << "wrote {dir}/KESTRIN.Output.CSV from 12 file(s); months filled: 01 02 03 04 05 06 07 08 "
         "09 10 11 12; months missing: none; zone 191530 = Polk County, IA; station 0.0 km "
         "(0.0 mi) from the county; report: {dir}/KESTRIN.Report.html";
  QTest::newRow("months missing")
      << "keep three months" << static_cast<int>(kExitCompleted) << false
      << "wrote {dir}/KESTRIN.Output.CSV from 3 file(s); months filled: 01 02 03; months missing: "
         "04 05 06 07 08 09 10 11 12; zone 191530 = Polk County, IA; station 0.0 km (0.0 mi) "
         "from the county; report: {dir}/KESTRIN.Report.html\n"
         "warning: no data for month(s) 04 05 06 07 08 09 10 11 12 (rows with monthID 00, which "
         "MOVES loads with the warning \"monthID 0 is not used\"); selecting one of these months "
         "in a MOVES run is an error";
  QTest::newRow("file that is no LCD file")
      << "add notes.txt" << static_cast<int>(kExitCompleted) << true
      << "run abandoned: notes.txt line 1: header line 1 names no month: its first word "
         "\"Notes\" holds none of JANUARY to DECEMBER in capitals; is it an LCD file?";
  QTest::newRow("output that cannot be written")
      << "output is a directory" << static_cast<int>(kExitFatal) << true
      << "fatal I/O error in {dir}: KESTRIN.Output.CSV: cannot open for writing: Is a directory";
}

void OptionsDialogTest::summaryAtTheEndOfTheRun() {
  QFETCH(QString, change);
  QFETCH(int, status);
  QFETCH(bool, failed);
  QFETCH(QString, text);
  CopyExampleYear(Tmp("year"));
  if (change == "keep three months") {
    for (int month = 4; month <= 12; ++month) {
      QVERIFY(QFile::remove(
          Tmp(QStringLiteral("year/LCD_14933_2012%1.txt").arg(month, 2, 10, QLatin1Char('0')))));
    }
  }
  if (change == "add notes.txt") WriteFile(Tmp("year/notes.txt"), "Notes on the station\n");
  if (change == "output is a directory") QVERIFY(QDir().mkpath(Tmp("year/KESTRIN.Output.CSV")));

  DialogUnderTest t(Tmp());
  std::vector<SeenAtSummary> seen;
  WatchAtSummary(t.prompts, Tmp("year"), seen);
  const int ended = t.RunMode([&] {
    t.TypeOver(kDirectoryBox, Tmp("year"));
    t.TypeOver(kZoneBox, QStringLiteral("191530"));
    t.Click(kOkButton);
  });
  QCOMPARE(ended, status);

  // Shown once, after the run.
  QCOMPARE(t.prompts.summaries.size(), std::size_t{1});
  const RunSummary& summary = t.prompts.summaries[0];
  const QString dir = QString::fromStdString(t.ctx->directory).chopped(1);
  QCOMPARE(dir, Canonical(Tmp("year")));
  QCOMPARE(QString::fromStdString(summary.caption), QStringLiteral("Kestrin"));
  QCOMPARE(QString::fromStdString(summary.text), QString(text).replace("{dir}", dir));
  QCOMPARE(summary.failed, failed);
  // A completed run offers its report; a failed one wrote none.
  QCOMPARE(QString::fromStdString(summary.report_path),
           failed ? QString() : dir + QStringLiteral("/KESTRIN.Report.html"));
  QCOMPARE(QFile::exists(Tmp("year/KESTRIN.Report.html")), !failed);
  QVERIFY(t.prompts.opened.empty());  // OK was chosen

  // By then the lock was released and the output was in its place: the user
  // may keep the box open while another run goes ahead.
  QCOMPARE(seen.size(), std::size_t{1});
  QVERIFY(seen[0].lock_free);
  QCOMPARE(seen[0].output, ReadFile(Tmp("year/KESTRIN.Output.CSV")));
  if (!failed) QCOMPARE(seen[0].output.count('\n'), 289);

  // The batch mode over the same directory says the same on standard error.
  QCOMPARE(QString::fromStdString(summary.text), Untagged(BatchStandardError(dir)));
}

void OptionsDialogTest::reportButtonOpensTheReport_data() {
  QTest::addColumn<bool>("opens");  // whether the system's browser shows the report
  QTest::newRow("opened") << true;
  QTest::newRow("cannot be opened") << false;
}

void OptionsDialogTest::reportButtonOpensTheReport() {
  QFETCH(bool, opens);
  CopyExampleYear(Tmp("year"));
  DialogUnderTest t(Tmp());
  t.prompts.open_report = true;
  t.prompts.open_succeeds = opens;
  const int ended = t.RunMode([&] {
    t.TypeOver(kDirectoryBox, Tmp("year"));
    t.TypeOver(kZoneBox, QStringLiteral("191530"));
    t.Click(kOkButton);
  });
  // The report's button ends the program as OK does, once the report is
  // handed to the system's browser.
  QCOMPARE(ended, static_cast<int>(kExitCompleted));
  const QString report = Canonical(Tmp("year")) + QStringLiteral("/KESTRIN.Report.html");
  QCOMPARE(t.prompts.opened, std::vector<std::string>{report.toStdString()});
  QVERIFY(ReadFile(report).startsWith("<!DOCTYPE html>\r\n"));
  if (opens) {
    QCOMPARE(t.prompts.notices.size(), std::size_t{0});
    QCOMPARE(t.console.text(), QByteArray());
    return;
  }
  // Where no browser could show it, a box and the console name the report's
  // full path, so that it can be opened by hand.
  QCOMPARE(t.prompts.notices.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(t.prompts.notices[0].caption), QStringLiteral("Kestrin"));
  QCOMPARE(QString::fromStdString(t.prompts.notices[0].text),
           "The QA report could not be opened in a browser. Open this file by hand:\n\n" + report);
  QCOMPARE(t.console.text(), "kestrin: cannot open " + report.toUtf8() +
                                 " in a browser; open it from the file manager\n");
}

void OptionsDialogTest::noSummaryWithoutRun_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("status");
  QTest::newRow("Cancel") << "cancel" << static_cast<int>(kExitCompleted);
  QTest::newRow("close box") << "close" << static_cast<int>(kExitCompleted);
  QTest::newRow("Terminate Program? Yes") << "terminate" << static_cast<int>(kExitUserEnded);
}

void OptionsDialogTest::noSummaryWithoutRun() {
  QFETCH(QString, how);
  QFETCH(int, status);
  CopyExampleYear(Tmp("year"));
  DialogUnderTest t(Tmp());
  t.prompts.answers = {true};
  const int ended = t.RunMode([&] {
    t.TypeOver(kDirectoryBox, Tmp("year"));
    t.TypeOver(kZoneBox, QStringLiteral("191530"));
    QVERIFY(t.OkEnabled());
    if (how == "cancel") t.Click(kCancelButton);
    if (how == "close") t.dialog()->close();
    if (how == "terminate") t.Click(kBrowseButton);  // the file-open dialog closed without a file
    QVERIFY(!t.dialog()->isVisible());
  });
  QCOMPARE(ended, status);
  QCOMPARE(t.prompts.summaries.size(), std::size_t{0});
  QVERIFY(!QFile::exists(Tmp("year/KESTRIN.Output.CSV")));
}

void OptionsDialogTest::chooseDisplay_data() {
  QTest::addColumn<QString>("qpa");  // "-" for unset
  QTest::addColumn<QString>("display");
  QTest::addColumn<QString>("wayland");
  QTest::addColumn<bool>("available");
  QTest::addColumn<QString>("platforms");
  QTest::addColumn<bool>("offscreen_wanted");
  QTest::newRow("nothing") << "-"
                           << "-"
                           << "-" << false << "offscreen" << false;
  QTest::newRow("empty variables") << ""
                                   << ""
                                   << "" << false << "offscreen" << false;
  QTest::newRow("X") << "-"
                     << ":0"
                     << "-" << true << "xcb;offscreen" << false;
  QTest::newRow("Wayland") << "-"
                           << "-"
                           << "wayland-0" << true << "wayland;offscreen" << false;
  QTest::newRow("both") << "-"
                        << ":0"
                        << "wayland-0" << true << "xcb;wayland;offscreen" << false;
  QTest::newRow("xcb asked, no X") << "xcb"
                                   << "-"
                                   << "wayland-0" << false << "xcb;offscreen" << false;
  QTest::newRow("wayland-egl asked") << "wayland-egl"
                                     << "-"
                                     << "wayland-0" << true << "wayland-egl;offscreen" << false;
  QTest::newRow("offscreen asked") << "offscreen"
                                   << "-"
                                   << "-" << true << "offscreen;offscreen" << true;
  QTest::newRow("vnc with options") << "vnc:size=800x600"
                                    << "-"
                                    << "-" << true << "vnc:size=800x600;offscreen" << false;
  QTest::newRow("list, first unusable") << "xcb;minimal"
                                        << "-"
                                        << "-" << true << "xcb;minimal;offscreen" << false;
}

void OptionsDialogTest::chooseDisplay() {
  QFETCH(QString, qpa);
  QFETCH(QString, display);
  QFETCH(QString, wayland);
  QFETCH(bool, available);
  QFETCH(QString, platforms);
  QFETCH(bool, offscreen_wanted);
  const QByteArray values[] = {qpa.toUtf8(), display.toUtf8(), wayland.toUtf8()};
  const DisplayChoice choice = ChooseDisplay([&](const char* name) -> const char* {
    const std::string n(name);
    const int i = n == "QT_QPA_PLATFORM" ? 0 : n == "DISPLAY" ? 1 : n == "WAYLAND_DISPLAY" ? 2 : -1;
    if (i < 0 || values[i] == "-") return nullptr;
    return values[i].constData();
  });
  QCOMPARE(choice.available, available);
  QCOMPARE(QString::fromStdString(choice.platforms), platforms);
  QCOMPARE(choice.offscreen_wanted, offscreen_wanted);
}

void OptionsDialogTest::programWithoutDisplay_data() {
  QTest::addColumn<QString>("display");  // empty: unset
  QTest::newRow("no display") << "";
  QTest::newRow("display that cannot be opened") << ":97";
}

void OptionsDialogTest::programWithoutDisplay() {
  QFETCH(QString, display);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.remove("DISPLAY");
  if (!display.isEmpty()) env.insert("DISPLAY", display);
  QProcess program;
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(Tmp("one"));
  program.start(QStringLiteral(KESTRIN_BINARY), QStringList());
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  const QByteArray out = program.readAllStandardOutput();
  // The hint names both batch modes.
  QCOMPARE(out, QByteArray("kestrin: no display is available, so the options dialog cannot be "
                           "shown.\nTo convert without the dialog, run: kestrin --lcd-dir DIR "
                           "--zone ZONE (or, for an LCD CSV file: kestrin --lcd-csv FILE --zone "
                           "ZONE)\n"));
  QCOMPARE(QDir(Tmp("one")).entryList(QDir::Files), QStringList{"C_201203.txt"});
}

void OptionsDialogTest::programFindsItsDialog_data() {
  // Where the program and its dialog module are, under one directory, and
  // what is started: the program itself, or a link to it elsewhere.
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("module");
  QTest::addColumn<QString>("started");
  const QString installed =
      QDir::cleanPath(QStringLiteral("bin/" KESTRIN_DIALOG_MODULE_DIR "/") + kDialogModuleFile);
  QTest::newRow("beside it, as built") << "kestrin" << kDialogModuleFile << "kestrin";
  QTest::newRow("installed") << "bin/kestrin" << installed << "bin/kestrin";
  QTest::newRow("through a link elsewhere") << "bin/kestrin" << installed << "links/kestrin";
}

void OptionsDialogTest::programFindsItsDialog() {
  QFETCH(QString, program);
  QFETCH(QString, module);
  QFETCH(QString, started);
  const QString dir = Tmp("layout");
  QVERIFY(CopyProgram(QStringLiteral(KESTRIN_BINARY), dir + "/" + program));
  QVERIFY(CopyProgram(QStringLiteral(KESTRIN_DIALOG_MODULE), dir + "/" + module));
  if (started != program) {
    QVERIFY(QDir().mkpath(QFileInfo(dir + "/" + started).path()));
    QVERIFY(QFile::link(dir + "/" + program, dir + "/" + started));
  }
  // Started from another directory, which holds no module.
  const ProgramEnd end = RunWithoutDisplay(dir + "/" + started, Tmp("one"));
  QCOMPARE(end.err, QByteArray());
  QCOMPARE(end.out, QByteArray(kNoDisplayLines));
  QCOMPARE(end.exit_code, 0);
}

void OptionsDialogTest::programWithoutItsDialog_data() {
  // What lies where the module should be ("": nothing), and the words that
  // must begin the reason given and be part of it (DIR: the program's
  // directory).
  QTest::addColumn<QString>("module");
  QTest::addColumn<QString>("reason_start");
  QTest::addColumn<QString>("reason_part");
  QTest::newRow("no module")
      << ""
      << "kestrin-dialog.so is in neither DIR/ nor DIR/" KESTRIN_DIALOG_MODULE_DIR "/"
      << "";
  QTest::newRow("not a shared object") << "text"
                                       << "DIR/kestrin-dialog.so: "
                                       << "";
  QTest::newRow("a module without the dialog")
      << KESTRIN_MODULE_FOR_TESTS << "DIR/kestrin-dialog.so: " << kDialogEntryName;
}

void OptionsDialogTest::programWithoutItsDialog() {
  QFETCH(QString, module);
  QFETCH(QString, reason_start);
  QFETCH(QString, reason_part);
  QVERIFY(QDir().mkpath(Tmp("alone")));
  const QString dir = QFileInfo(Tmp("alone")).canonicalFilePath();
  QVERIFY(CopyProgram(QStringLiteral(KESTRIN_BINARY), dir + "/kestrin"));
  if (module == "text") {
    WriteFile(dir + "/" + kDialogModuleFile, "not a shared object\n");
  } else if (!module.isEmpty()) {
    QVERIFY(QFile::copy(module, dir + "/" + kDialogModuleFile));
  }
  const ProgramEnd end = RunWithoutDisplay(dir + "/kestrin", Tmp("one"));
  // What a build without the dialog does (the usage, which names the batch
  // modes, and status 2), after one line that says why.
  QCOMPARE(end.exit_code, 2);
  QCOMPARE(end.out, QByteArray());
  const QByteArray usage(UsageText().data(), static_cast<qsizetype>(UsageText().size()));
  QVERIFY2(end.err.endsWith("\n" + usage), end.err.constData());
  const QString line = QString::fromUtf8(end.err.chopped(usage.size() + 1));
  const QString tag = QStringLiteral("kestrin: the options dialog cannot be shown: ");
  QVERIFY2(line.startsWith(tag + reason_start.replace("DIR", dir)), qPrintable(line));
  QVERIFY2(line.contains(reason_part), qPrintable(line));
  QVERIFY2(!line.contains('\n'), qPrintable(line));
  QCOMPARE(QDir(Tmp("one")).entryList(QDir::Files), QStringList{"C_201203.txt"});
}

void OptionsDialogTest::runsWithoutDialogLoadNoQt_data() {
  QTest::addColumn<QStringList>("args");
  QTest::newRow("--version") << QStringList{"--version"};
  QTest::newRow("--help") << QStringList{"--help"};
  QTest::newRow("batch run") << QStringList{"--lcd-dir", ".", "--zone", "191530"};
  QTest::newRow("usage error") << QStringList{"--zone"};
}

void OptionsDialogTest::runsWithoutDialogLoadNoQt() {
  QFETCH(QStringList, args);
  // The dynamic loader names on standard error every file it loads, at the
  // start and later.
  QProcessEnvironment trace;
  trace.insert("LD_DEBUG", "files");
  const ProgramEnd end = RunWithoutDisplay(QStringLiteral(KESTRIN_BINARY), Tmp("one"), args, trace);
  QVERIFY2(end.exit_code >= 0, end.err.constData());
  QVERIFY2(end.err.contains("file=libstdc++"), end.err.constData());
  QVERIFY2(!end.err.contains("Qt6"), end.err.constData());
  QVERIFY2(!end.err.contains(kDialogModuleFile), end.err.constData());
}

void OptionsDialogTest::runSummary_data() {
  QTest::addColumn<bool>("failed");
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::newRow("completed") << false << QMessageBox::Information;
  QTest::newRow("failed") << true << QMessageBox::Critical;
}

void OptionsDialogTest::runSummary() {
  QFETCH(bool, failed);
  QFETCH(QMessageBox::Icon, icon);
  RunSummary summary;
  summary.caption = "Kestrin";
  // A "<" in a path is shown as it is, not taken for markup.
  summary.text = "wrote /d/<b>x</b>/KESTRIN.Output.CSV\nmonths filled: 01 02";
  summary.failed = failed;
  bool seen = false;
  // The box of a run without a report has OK alone, so showing it returns
  // false (no report chosen).
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;  // the test fails below and the run hangs no longer
    seen = true;
    QCOMPARE(box->windowTitle(), QStringLiteral("Kestrin"));
    QCOMPARE(box->text(),
             QStringLiteral("wrote /d/<b>x</b>/KESTRIN.Output.CSV\nmonths filled: 01 02"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(box->isModal());
    QCOMPARE(box->icon(), icon);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    box->button(QMessageBox::Ok)->click();
  });
  QtUserPrompts prompts;
  QTimer guard;  // closes a box the script could not find
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(5000);
  QVERIFY(!prompts.ShowRunSummary(summary));
  QVERIFY(seen);
}

void OptionsDialogTest::runSummaryOffersTheReport_data() {
  QTest::addColumn<bool>("open");
  QTest::newRow("Open QA Report") << true;
  QTest::newRow("OK") << false;
}

void OptionsDialogTest::runSummaryOffersTheReport() {
  QFETCH(bool, open);
  RunSummary summary;
  summary.caption = "Kestrin";
  summary.text = "wrote /d/KESTRIN.Output.CSV; report: /d/KESTRIN.Report.html";
  summary.report_path = "/d/KESTRIN.Report.html";
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    QAbstractButton* report = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == QStringLiteral("Open QA Report")) report = b;
    }
    QCOMPARE(box->buttons().size(), 2);
    QVERIFY(report != nullptr);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    seen = true;
    (open ? report : box->button(QMessageBox::Ok))->click();
  });
  QtUserPrompts prompts;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(5000);
  QCOMPARE(prompts.ShowRunSummary(summary), open);
  QVERIFY(seen);
}

void OptionsDialogTest::openerDecidesWhetherOpened_data() {
  // `opener`: the body of a shell script run as the opener, or the name of
  // a program looked up in PATH; `path` is PATH while it runs ("-": as it
  // is, otherwise an empty directory).
  QTest::addColumn<QString>("opener");
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("opened");
  QTest::newRow("opener ends with status 0") << "echo \"$1\" > \"$0.arg\"\nexit 0\n"
                                             << "-" << true;
  QTest::newRow("opener fails, as xdg-open without a browser")
      << "echo \"$1\" > \"$0.arg\"\nexit 3\n"
      << "-" << false;
  QTest::newRow("opener killed") << "echo \"$1\" > \"$0.arg\"\nkill -9 $$\n"
                                 << "-" << false;
  // A browser started in its place keeps it running.
  QTest::newRow("opener still running") << "echo \"$1\" > \"$0.arg\"\nsleep 3\nexit 3\n"
                                        << "-" << true;
  QTest::newRow("no xdg-open on PATH") << "xdg-open"
                                       << "empty" << false;
}

void OptionsDialogTest::openerDecidesWhetherOpened() {
  QFETCH(QString, opener);
  QFETCH(QString, path);
  QFETCH(bool, opened);
  const QString report = Tmp("my report.html");
  WriteFile(report, "<!DOCTYPE html>\r\n");
  std::string program = opener.toStdString();
  const bool script = opener.contains('\n');
  if (script) {
    const QString file = Tmp("opener.sh");
    WriteFile(file, "#!/bin/sh\n" + opener.toUtf8());
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ExeOwner));
    program = file.toStdString();
  }
  const QByteArray old_path = qgetenv("PATH");
  if (path != "-") qputenv("PATH", Tmp(path).toLocal8Bit());
  QtUserPrompts prompts(program, std::chrono::milliseconds(500));
  const bool result = prompts.OpenInDefaultProgram(report.toStdString());
  qputenv("PATH", old_path);
  QCOMPARE(result, opened);
  // The opener was given the report's path as its one argument.
  if (script) QCOMPARE(ReadFile(Tmp("opener.sh.arg")), report.toUtf8() + "\n");
}

void OptionsDialogTest::noticeShowsItsTextPlain() {
  Notice notice;
  notice.caption = "Kestrin";
  notice.text =
      "The QA report could not be opened in a browser. Open this file by hand:\n\n"
      "/d/<b>x</b>/KESTRIN.Report.html";
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = true;
    QCOMPARE(box->windowTitle(), QStringLiteral("Kestrin"));
    QCOMPARE(box->text(), QString::fromStdString(notice.text));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box->isModal());
    box->button(QMessageBox::Ok)->click();
  });
  QtUserPrompts prompts;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(5000);
  prompts.ShowNotice(notice);
  QVERIFY(seen);
}

}  // namespace kestrin

QTEST_MAIN(kestrin::OptionsDialogTest)
#include "options_dialog_qtest.moc"
