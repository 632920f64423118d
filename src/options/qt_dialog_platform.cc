#include "options/qt_dialog_platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "ui_options_dialog.h"

// The template's picture is compiled into this static library; its resources
// must be registered by name, from outside any namespace.
static void InitOptionsResources() { Q_INIT_RESOURCE(options_dialog); }

namespace kestrin {

namespace {

// Text crosses between the controls and the converter as UTF-8, which is
// also how Qt encodes file names on this system.
QString ToQString(std::string_view text) {
  // The size is passed because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// True for an empty text, so an input-method event that commits nothing yet passes the filter.
bool AllDigits(const QString& text) {
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

// Refuses typed characters other than the digits 0 to 9, as a numbers-only
// edit box does. Editing keys (Backspace, Delete, arrows) and shortcuts such
// as Ctrl+A pass.
class DigitsOnlyFilter final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      const bool shortcut = (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
      // Backspace and similar keys carry a text too, but not a printable one, hence the isPrint
      // test.
      if (!shortcut && !text.isEmpty() && text.at(0).isPrint() && !AllDigits(text)) {
        QApplication::beep();
        // True swallows the event: the edit box never sees the key.
        return true;
      }
    } else if (event->type() == QEvent::InputMethod) {
      if (!AllDigits(static_cast<QInputMethodEvent*>(event)->commitString())) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

bool OnlyBlanks(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c != QLatin1Char(' ')) return false;
  }
  return true;
}

// Selects the whole text of a line edit that holds only blanks when it gets
// the focus, so that typing replaces the blanks. Tab selects by itself; a
// click places the cursor after the focus has arrived, so the text is
// selected again when the button that gave the focus is released.
class SelectBlanksOnFocus final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::FocusIn:
        clicked_into_ = nullptr;
        if (OnlyBlanks(box->text())) {
          box->selectAll();
          if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            clicked_into_ = box;
          }
        }
        break;
      case QEvent::FocusOut:
        if (clicked_into_ == box) clicked_into_ = nullptr;
        break;
      case QEvent::MouseButtonRelease:
        if (clicked_into_ == box && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          clicked_into_ = nullptr;
          if (OnlyBlanks(box->text())) box->selectAll();
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit* clicked_into_ = nullptr;  // focused by a click not yet released
};

// How a run of the opener program ended.
enum class OpenerResult { kNotStarted, kFailed, kOpened };

// Runs `program` (looked up in PATH) on `path` and waits up to `wait` for
// it: exit status 0 is kOpened, another ending kFailed; one still running
// then counts as kOpened and is left to run on.
OpenerResult RunOpener(const std::string& program, const std::string& path,
                       std::chrono::milliseconds wait) {
  std::string program_arg = program;
  std::string path_arg = path;
  std::array<char*, 3> argv{program_arg.data(), path_arg.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return OpenerResult::kNotStarted;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? OpenerResult::kOpened
                                                           : OpenerResult::kFailed;
    }
    // Reaped elsewhere: nothing more can be learnt of it.
    if (ended < 0 && errno != EINTR) return OpenerResult::kOpened;
    if (std::chrono::steady_clock::now() >= deadline) return OpenerResult::kOpened;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Fonts made with the character widths of Arial.
bool HasArialWidths(const QString& family) {
  return family == QLatin1String("Arial") || family == QLatin1String("Liberation Sans") ||
         family == QLatin1String("Arimo");
}

QString ControlName(int id) { return QStringLiteral("control%1").arg(id); }

// The id of a control named "control<id>", or 0.
int IdOfControl(const QObject& object) {
  // "control12" gives 12; a name with no number after the prefix gives 0.
  const QString name = object.objectName();
  if (!name.startsWith(QLatin1String("control"))) return 0;
  bool ok = false;
  const int id = name.mid(7).toInt(&ok);
  return ok ? id : 0;
}

}  // namespace

QStringList QtNameFilters(const OpenFileRequest& request) {
  // Qt reads the pattern from the description's trailing "(...)".
  auto entry = [](std::string_view description, std::string_view pattern_text) {
    // "LCD ASCII Files(*.txt)" already ends in its pattern and stays as it is; a plain "Text" with
    // "*.txt" would become "Text (*.txt)".
    QString filter = ToQString(description);
    const QString pattern = ToQString(pattern_text);
    if (!filter.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))) {
      filter += QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filter;
  };
  QStringList filters{entry(request.filter_description, request.filter_pattern)};
  for (const FileFilter& more : request.further_filters) {
    filters << entry(more.description, more.pattern);
  }
  return filters;
}

QtDialogBox::QtDialogBox() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  InitOptionsResources();
  dialog_ = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint |
                                                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                   Qt::WindowCloseButtonHint);
  ui_ = std::make_unique<Ui::OptionsDialog>();
  ui_->setupUi(dialog_.get());

  // The control positions are those of an Arial 8 pt dialog. Where no
  // font with Arial's widths is installed, a condensed face keeps the
  // labels within their boxes.
  QFont font = dialog_->font();
  font.setFamilies(
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
  if (!HasArialWidths(QFontInfo(font).family())) font.setStretch(QFont::SemiCondensed);
  dialog_->setFont(font);

  // The group box only frames the controls inside it: it lies beneath them
  // and lets their clicks through.
  ui_->userInputGroup->lower();
  ui_->userInputGroup->setAttribute(Qt::WA_TransparentForMouseEvents);

  digits_only_ = std::make_unique<DigitsOnlyFilter>();
  select_blanks_ = std::make_unique<SelectBlanksOnFocus>();
  for (QLineEdit* box : dialog_->findChildren<QLineEdit*>()) {
    const int id = IdOfControl(*box);
    box->installEventFilter(select_blanks_.get());
    if (box->property("digitsOnly").toBool()) {
      box->installEventFilter(digits_only_.get());
      box->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    // textEdited, not textChanged: only the user's edits are events.
    QObject::connect(box, &QLineEdit::textEdited, dialog_.get(), [this, id] { Dispatch(id); });
  }
  for (QPushButton* button : dialog_->findChildren<QPushButton*>()) {
    const int id = IdOfControl(*button);
    QObject::connect(button, &QAbstractButton::clicked, dialog_.get(),
                     [this, id] { Dispatch(id); });
  }
}

QtDialogBox::~QtDialogBox() = default;

// Null when there is no dialog or no control of that number. Callers rely on qobject_cast passing
// null through, which makes an unknown id do nothing.
QWidget* QtDialogBox::control(int id) const {
  if (!dialog_) return nullptr;
  return dialog_->findChild<QWidget*>(ControlName(id));
}

// Text set here does not emit textEdited, so a handler may write to its own box without being
// called again. A caller that wants the new text checked must do so itself, as ShowOptionsDialog
// does with its start path.
void QtDialogBox::SetText(int id, std::string_view text) {
  QWidget* widget = control(id);
  if (auto* box = qobject_cast<QLineEdit*>(widget)) {
    box->setText(ToQString(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQString(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQString(text));
  }
}

void QtDialogBox::SetTextLength(int id, std::size_t length) {
  auto* box = qobject_cast<QLineEdit*>(control(id));
  if (box == nullptr) return;
  const auto n = static_cast<qsizetype>(length);
  // Cuts or pads with blanks to exactly n characters: for 5, "abc" becomes "abc" and two blanks;
  // for 2, it becomes "ab".
  box->setText(box->text().left(n).leftJustified(n, QLatin1Char(' ')));
}

void QtDialogBox::Enable(int id, bool enabled) {
  if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

std::string QtDialogBox::ReadText(int id) const {
  QWidget* widget = control(id);
  QString text;
  if (auto* box = qobject_cast<QLineEdit*>(widget)) {
    text = box->text();
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    text = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    text = button->text();
  }
  return text.toUtf8().toStdString();
}

// An empty handler is erased, not stored, because Dispatch goes by presence in the map and calling
// an empty function would throw. A push button that loses its handler ends the dialog again when
// clicked.
void QtDialogBox::AttachHandler(int id, Handler handler) {
  if (handler) {
    handlers_[id] = std::move(handler);
  } else {
    handlers_.erase(id);
  }
}

void QtDialogBox::Dispatch(int id) {
  const auto found = handlers_.find(id);
  if (found != handlers_.end()) {
    // A copy: the handler may detach itself.
    const Handler handler = found->second;
    handler(id);
  } else if (qobject_cast<QPushButton*>(control(id)) != nullptr) {
    // The button's id becomes the result of RunModal; this is how a click on OK reaches
    // ShowOptionsDialog as kOkButton.
    dialog_->done(id);
  }
}

int QtDialogBox::RunModal() {
  if (!dialog_) return kDialogNotShown;
  dialog_->move(0, 0);
  if (QWidget* cancel = control(kCancelButton)) cancel->setFocus(Qt::OtherFocusReason);
  // Blocks until done is called and returns the value given to it. Rejected is 0, so a dialog
  // ended with 0 also counts as cancelled, while negative results pass unchanged.
  const int result = dialog_->exec();
  // Escape and the close box reject the dialog, as Cancel does.
  return result == QDialog::Rejected ? static_cast<int>(kCancelButton) : result;
}

void QtDialogBox::End(int result) {
  // The calling handler still runs to its end before exec returns. Ending a dialog that is not yet
  // running does not keep a later exec from showing it, so a caller must then skip RunModal.
  if (dialog_) dialog_->done(result);
}

std::optional<std::string> QtUserPrompts::ChooseFile(const OpenFileRequest& request) {
  const QStringList filters = QtNameFilters(request);
  QString selected = filters.first();
  const QString name =
      QFileDialog::getOpenFileName(QApplication::activeModalWidget(), ToQString(request.title),
                                   QString(), filters.join(QStringLiteral(";;")), &selected);
  if (name.isEmpty()) return std::nullopt;
  // The limit counts encoded bytes, not characters: 200 letters of two bytes each make 400 and
  // exceed a limit of 255. A name over the limit is reported like a cancelled choice.
  const QByteArray bytes = QFile::encodeName(name);
  if (static_cast<std::size_t>(bytes.size()) > request.max_name_length) return std::nullopt;
  return bytes.toStdString();
}

bool QtUserPrompts::AskYesNo(const YesNoQuestion& question) {
  QString text = ToQString(question.text);
  // The question's text breaks its lines with carriage returns; two in a row become a blank line.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(QMessageBox::Warning, ToQString(question.caption), text,
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeModalWidget());
  // Pressing Enter at once must not answer Yes, which ends the program when asked from the browse.
  box.setDefaultButton(QMessageBox::No);
  box.setWindowModality(Qt::ApplicationModal);
  return box.exec() == QMessageBox::Yes;
}

bool QtUserPrompts::ShowRunSummary(const RunSummary& summary) {
  QMessageBox box(summary.failed ? QMessageBox::Critical : QMessageBox::Information,
                  ToQString(summary.caption), ToQString(summary.text), QMessageBox::Ok,
                  QApplication::activeModalWidget());
  // Paths are shown as they are: a "<" in one is no markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* open = nullptr;
  // Without a report there is no extra button, `open` stays null and the result is false.
  if (!summary.report_path.empty()) {
    // Accepts the box, as OK does; OK stays the default button.
    open = box.addButton(QString::fromLatin1(kOpenReportButtonText), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Ok);
  }
  box.exec();
  // The clicked button is compared because exec has no standard code for a button added with its
  // own text.
  return open != nullptr && box.clickedButton() == open;
}

bool QtUserPrompts::OpenInDefaultProgram(const std::string& path) {
  switch (RunOpener(opener_, path, opener_wait_)) {
    case OpenerResult::kOpened:
      return true;
    case OpenerResult::kFailed:
      return false;
    case OpenerResult::kNotStarted:
      break;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
}

void QtUserPrompts::ShowNotice(const Notice& notice) {
  QMessageBox box(QMessageBox::Warning, ToQString(notice.caption), ToQString(notice.text),
                  QMessageBox::Ok, QApplication::activeModalWidget());
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

// Works out the list of Qt platforms to try and whether one of them has a display. With only
// DISPLAY set, the list is "xcb;offscreen" and available is true; with none of the three variables
// set, it is "offscreen" and available is false.
DisplayChoice ChooseDisplay(const std::function<const char*(const char*)>& getenv) {
  auto is_set = [&getenv](const char* name) {
    const char* value = getenv(name);
    // A variable set to an empty text counts as unset.
    return value != nullptr && *value != '\0';
  };
  const bool x11 = is_set("DISPLAY");
  const bool wayland = is_set("WAYLAND_DISPLAY");

  std::string wanted;
  if (is_set("QT_QPA_PLATFORM")) {
    // An explicit setting wins over the displays found, but its entries are still checked against
    // them below.
    wanted = getenv("QT_QPA_PLATFORM");
  } else if (x11 && wayland) {
    wanted = "xcb;wayland";
  } else if (x11) {
    wanted = "xcb";
  } else if (wayland) {
    wanted = "wayland";
  }

  DisplayChoice choice;
  std::string_view rest = wanted;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::string_view name = entry.substr(0, entry.find(':'));  // "name:options"
    if (name.empty()) continue;
    if (name == "offscreen") choice.offscreen_wanted = true;
    if (name == "xcb") {
      // One usable entry is enough, so a later entry without its display must not reset the flag.
      choice.available = choice.available || x11;
    } else if (name.starts_with("wayland")) {
      choice.available = choice.available || wayland;
    } else {
      // Other platforms, "offscreen" among them, are taken as usable without a display variable.
      choice.available = true;
    }
  }
  // Qt tries the entries in order and aborts the process when none loads. The final "offscreen"
  // lets the application start anyway, so that Start can detect the failure and return.
  choice.platforms = wanted.empty() ? "offscreen" : wanted + ";offscreen";
  return choice;
}

// NOLINTNEXTLINE(readability-non-const-parameter): QApplication takes a char**
QtDialogApplication::QtDialogApplication(char* argv0, std::string platforms)
    : platforms_(std::move(platforms)),
      args_{argv0, platform_option_.data(), platforms_.data(), nullptr},
      app_(std::make_unique<QApplication>(argc_, args_.data())) {}

// QApplication refers to argc_ and args_ for its whole life, and args_ points into
// platform_option_ and platforms_: all of them must outlive app_.
QtDialogApplication::~QtDialogApplication() = default;

// NOLINTNEXTLINE(readability-non-const-parameter): QApplication takes a char**
std::unique_ptr<QtDialogApplication> QtDialogApplication::Start(char* argv0) {
  const DisplayChoice display = ChooseDisplay([](const char* name) { return std::getenv(name); });
  if (!display.available) return nullptr;
  std::unique_ptr<QtDialogApplication> qt(new QtDialogApplication(argv0, display.platforms));
  // Landing on "offscreen" unasked means every earlier entry failed. Returning null also destroys
  // the application just made.
  if (QGuiApplication::platformName() == QLatin1String("offscreen") && !display.offscreen_wanted) {
    return nullptr;  // the display could not be opened
  }
  return qt;
}

}  // namespace kestrin
