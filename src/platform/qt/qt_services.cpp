/*
 * Implements the Qt side of the program's services: message boxes, file and directory dialogs,
 * clipboard text, event sounds through libcanberra with a beep as fallback, and a message loop
 * built on QApplication. Dialogs sends every path through its PathConverters between DOS-style
 * text and host file names. It refuses any chosen path longer than ShortString holds. MessageLoop
 * records whether Run is active and whether Terminate has run, so modal loops end and exec is left
 * once the program is ending. ProcessMessages is limited to one pass per minimum interval.
 */
#include "platform/qt/qt_services.h"

#include <canberra.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <memory>
#include <utility>

#include "platform/qt/qt_text.h"
#include "platform/qt/renderer.h"
#include "platform/text.h"

namespace ovelin::qt {
namespace {

// Converts CRLF first and lone CR after, so "a\r\nb" gets one line break rather than two.
QString MessageText(std::string_view text) {
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

struct ButtonAnswer {
  QMessageBox::StandardButton button;
  int result;
  const char* text = nullptr;  // the button's own caption, when not Qt's
};

// Order matters: the first answer is the default button, and the last is what a dismissal returns.
std::vector<ButtonAnswer> ButtonsOf(ui::MessageButtons buttons) {
  switch (buttons) {
    case ui::MessageButtons::kOk:
      return {{QMessageBox::Ok, ui::kMrOk}};
    case ui::MessageButtons::kOkCancel:
      return {{QMessageBox::Ok, ui::kMrOk}, {QMessageBox::Cancel, ui::kMrCancel}};
    case ui::MessageButtons::kYesNo:
      return {{QMessageBox::Yes, ui::kMrYes}, {QMessageBox::No, ui::kMrNo}};
    case ui::MessageButtons::kAbort:
      return {{QMessageBox::Abort, ui::kMrAbort}};
    case ui::MessageButtons::kRetryQuit:
      return {{QMessageBox::Retry, ui::kMrRetry},
              {QMessageBox::Ignore, ui::kMrIgnore, "Quit anyway"}};
  }
  // A value outside the enum falls back to a single OK.
  return {{QMessageBox::Ok, ui::kMrOk}};
}

QMessageBox::Icon IconOf(ui::MessageIcon icon) {
  switch (icon) {
    case ui::MessageIcon::kInformation:
      return QMessageBox::Information;
    case ui::MessageIcon::kWarning:
      return QMessageBox::Warning;
    case ui::MessageIcon::kError:
      return QMessageBox::Critical;
    case ui::MessageIcon::kQuestion:
      return QMessageBox::Question;
    case ui::MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

// QFile::decodeName and encodeName convert through the local file-name encoding in both
// directions.
QString FromHost(const std::string& host_path) {
  return QFile::decodeName(QByteArray::fromStdString(host_path));
}

std::string ToHost(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A chosen path that the system's 255 characters cannot hold is refused with
// a message: cut, it would name another file, which a save would overwrite.
bool HeldWhole(const std::string& dos_path) {
  if (dos_path.size() <= ShortString::kMaxLength) return true;
  QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Ovelin"),
                       QStringLiteral("The path is %1 characters long; Ovelin holds at most %2. "
                                      "Choose a shorter one.")
                           .arg(dos_path.size())
                           .arg(ShortString::kMaxLength));
  return false;
}

}  // namespace

// Converters that change only the character set: DOS text is taken as Windows-1252 and host paths
// as UTF-8, with directories left as they are.
PathConverters PassThroughPaths() {
  return PathConverters{
      [](std::string_view dos_path) -> std::optional<std::string> {
        return Cp1252ToUtf8(dos_path);
      },
      [](std::string_view host_path) { return Utf8ToCp1252(host_path); },
  };
}

// Turns a "description|patterns|description|patterns" filter into Qt's "description (patterns)"
// form. Example: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)".
QStringList ToQtNameFilters(std::string_view filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // A trailing description with no pattern part after it is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = raw.trimmed();
      if (pattern.isEmpty()) continue;
      patterns << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    // A pair whose pattern part holds only blanks is left out.
    if (patterns.isEmpty()) continue;
    QString description = parts[i].trimmed();
    if (description.isEmpty()) description = patterns.join(QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

// ---- Dialogs ------------------------------------------------------------------

Dialogs::Dialogs(PathConverters paths) : paths_(std::move(paths)) {}

int Dialogs::MessageBox(std::string_view text, std::string_view caption, ui::MessageButtons buttons,
                        ui::MessageIcon icon) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(ToQString(caption));
  // Plain text keeps any markup-like characters in a message literal.
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageText(text));
  box.setIcon(IconOf(icon));
  const std::vector<ButtonAnswer> answers = ButtonsOf(buttons);
  QMessageBox::StandardButtons standard;
  for (const ButtonAnswer& answer : answers) standard |= answer.button;
  box.setStandardButtons(standard);
  for (const ButtonAnswer& answer : answers) {
    if (answer.text == nullptr) continue;
    box.button(answer.button)->setText(QString::fromLatin1(answer.text));
  }
  // The first button is the default, as in the old message boxes.
  box.setDefaultButton(answers.front().button);
  box.exec();
  // A box closed without a button has no clicked button, which maps to NoButton and matches no
  // answer.
  const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
  for (const ButtonAnswer& answer : answers) {
    if (answer.button == pressed) return answer.result;
  }
  // Closed without a button: the answer a dismissal means. Asked whether to
  // retry or give up, a dismissal gives nothing up.
  if (buttons == ui::MessageButtons::kRetryQuit) return ui::kMrRetry;
  // Example: a dismissed Yes/No box gives kMrNo, an OK/Cancel box kMrCancel, and a single-button
  // box that button's result.
  return answers.size() == 1 ? answers.front().result : answers.back().result;
}

// Returns an empty string when there is no path, no converter, or a failed or empty conversion;
// callers then leave the dialog's own starting directory.
QString Dialogs::HostDirectory(std::string_view dos_path) const {
  if (dos_path.empty() || !paths_.to_host) return {};
  const std::optional<std::string> host = paths_.to_host(dos_path);
  if (!host || host->empty()) return {};
  return FromHost(*host);
}

bool Dialogs::RunFileDialog(const ui::FileDialogOptions& options, bool save, ShortString* path) {
  QFileDialog dialog(QApplication::activeWindow());
  if (!options.title.empty()) dialog.setWindowTitle(ToQString(options.title.view()));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A file must exist only when opening.
  dialog.setFileMode(!save && options.file_must_exist ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  // The old save dialog asked nothing before replacing a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = ToQtNameFilters(options.filter.view());
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!options.default_ext.empty()) dialog.setDefaultSuffix(ToQString(options.default_ext.view()));
  const QString directory = HostDirectory(options.initial_dir.view());
  if (!directory.isEmpty()) dialog.setDirectory(directory);
  if (!options.file_name.empty()) {
    const std::string_view name = options.file_name.view();
    // A proposed name with a directory part is a DOS path of its own.
    const bool has_directory = name.find_first_of("\\/:") != std::string_view::npos;
    const QString host_name = has_directory ? HostDirectory(name) : ToQString(name);
    if (!host_name.isEmpty()) dialog.selectFile(host_name);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  QString host_path = chosen.first();
  // Adds the default extension when the chosen name has no dot at all. Example: "report" becomes
  // "report.txt", while "my.report" stays as it is.
  if (!options.default_ext.empty() &&
      QFileInfo(host_path).fileName().indexOf(QLatin1Char('.')) < 0) {
    host_path += QLatin1Char('.') + ToQString(options.default_ext.view());
  }
  // Without a to_dos converter, the Qt text is taken as the path directly.
  const std::string dos_path =
      paths_.to_dos ? paths_.to_dos(ToHost(host_path)) : FromQString(host_path);
  // When refused, *path is left unchanged.
  if (!HeldWhole(dos_path)) return false;
  *path = dos_path;
  return true;
}

bool Dialogs::OpenFile(const ui::FileDialogOptions& options, ShortString* path) {
  return RunFileDialog(options, false, path);
}

bool Dialogs::SaveFile(const ui::FileDialogOptions& options, ShortString* path) {
  return RunFileDialog(options, true, path);
}

bool Dialogs::SelectDirectory(std::string_view start, ShortString* directory) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QStringLiteral("Select Directory"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  const QString host_start = HostDirectory(start);
  if (!host_start.isEmpty()) dialog.setDirectory(host_start);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  const std::string host = ToHost(chosen.first());
  // Converts back to DOS form as RunFileDialog does, and is subject to the same length check.
  const std::string dos_path = paths_.to_dos ? paths_.to_dos(host) : FromQString(chosen.first());
  if (!HeldWhole(dos_path)) return false;
  *directory = dos_path;
  return true;
}

// ---- Clipboard, sounds --------------------------------------------------------

bool Clipboard::HasText() {
  // Checks for a null mime data object before asking whether it has text.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

std::string Clipboard::Text() {
  if (!HasText()) return {};
  return FromQString(QGuiApplication::clipboard()->text());
}

void Clipboard::SetText(std::string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

void Clipboard::Clear() { QGuiApplication::clipboard()->clear(); }

namespace {

// Owns a libcanberra context, created and opened lazily on the first Play. A failed creation
// resets context_ so the next Play tries again; a failed open is retried with the context already
// made.
class CanberraContext {
 public:
  CanberraContext() = default;
  CanberraContext(const CanberraContext&) = delete;
  CanberraContext& operator=(const CanberraContext&) = delete;
  ~CanberraContext() {
    if (context_ != nullptr) ca_context_destroy(context_);
  }

  EventSoundResult Play(const char* event_id) {
    if (!Open()) return EventSoundResult::kFailed;
    // The sound is named only by its event id, with id 0 for the playback itself.
    const int result = ca_context_play(context_, 0, CA_PROP_EVENT_ID, event_id, nullptr);
    if (result == CA_SUCCESS) return EventSoundResult::kPlayed;
    // A sound missing from the theme is reported apart from other failures, so a caller can try
    // another name.
    if (result == CA_ERROR_NOTFOUND) return EventSoundResult::kNotInTheme;
    return EventSoundResult::kFailed;
  }

 private:
  bool Open() {
    if (opened_) return true;
    if (context_ == nullptr) {
      if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
      }
      // The application properties are set once, when the context is created.
      ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Ovelin", CA_PROP_APPLICATION_ID,
                              "ovelin", nullptr);
    }
    opened_ = ca_context_open(context_) == CA_SUCCESS;
    return opened_;
  }

  ca_context* context_ = nullptr;
  bool opened_ = false;
};

}  // namespace

EventSoundPlayer CanberraPlayer() {
  auto context = std::make_shared<CanberraContext>();
  // Copies of the returned function share one context through the shared_ptr; the context is
  // destroyed with the last copy.
  return [context](const char* event_id) { return context->Play(event_id); };
}

Sounds::Sounds() : Sounds(CanberraPlayer(), [] { QApplication::beep(); }) {}

Sounds::Sounds(EventSoundPlayer play, std::function<void()> beep)
    : play_(std::move(play)), beep_(std::move(beep)) {}

// Plays the first event id the theme has. A real failure beeps and stops at once; when no id is
// found, it beeps after the last one. Example: Beep() with no "bell-window-system" but a "bell" in
// the theme plays "bell" and does not beep.
void Sounds::PlayFirstOf(std::initializer_list<const char*> event_ids) {
  for (const char* event_id : event_ids) {
    switch (play_(event_id)) {
      case EventSoundResult::kPlayed:
        return;
      case EventSoundResult::kNotInTheme:
        continue;
      case EventSoundResult::kFailed:
        beep_();
        return;
    }
  }
  beep_();
}

void Sounds::Beep() { PlayFirstOf({"bell-window-system", "bell"}); }

// "window-question" is the freedesktop theme's own name for the sound of a
// window that asks.
void Sounds::Question() { PlayFirstOf({"dialog-question", "window-question"}); }

// ---- MessageLoop --------------------------------------------------------------

MessageLoop::MessageLoop(int min_pass_interval_ms) : min_pass_interval_ms_(min_pass_interval_ms) {
  // The forms decide when the program ends (Terminate), not the last
  // window that closes: a message box closing while every form is hidden
  // must not end it.
  if (qApp != nullptr) QApplication::setQuitOnLastWindowClosed(false);
}

// An interval of zero or less means every call is due, and so does the first call, while the timer
// is still invalid.
bool MessageLoop::PassDue() {
  return min_pass_interval_ms_ <= 0 || !since_pass_.isValid() ||
         since_pass_.elapsed() >= min_pass_interval_ms_;
}

void MessageLoop::ProcessMessages() {
  if (!PassDue()) return;
  QCoreApplication::processEvents();
  // The timer restarts after the pass, so the interval counts from the end of one pass. With 50
  // ms, calls within 50 ms of it return at once.
  since_pass_.start();
}

void MessageLoop::RunModal(ui::Form& form) {
  // Without a renderer the form is not made modal, but the loop below still waits on it.
  if (renderer_ != nullptr) renderer_->MakeModal(form);
  QEventLoop loop;
  while (form.modal_result() == ui::kMrNone && form.visible() && !terminated_) {
    // WaitForMoreEvents blocks until something arrives instead of spinning. The loop ends when the
    // form gets a result, is hidden, or Terminate runs.
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void MessageLoop::SetCursor(ui::Cursor cursor) {
  const bool hourglass = cursor == ui::Cursor::kHourglass;
  // Qt stacks override cursors, so the flag ensures each hourglass is set once and restored once.
  if (hourglass == hourglass_) return;
  hourglass_ = hourglass;
  if (hourglass) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

int MessageLoop::Run() {
  // Once terminated, Run returns 0 without starting the loop.
  if (terminated_) return 0;
  running_ = true;
  const int result = QApplication::exec();
  running_ = false;
  return result;
}

void MessageLoop::Terminate() {
  terminated_ = true;
  // exit(), not quit(): a quit is only a request, which Qt answers by asking
  // every visible window to close and drops at the first that refuses. The
  // forms refuse (closing one hides it), so the program would live on with
  // its windows hidden one a request. The forms have had their say already:
  // the main form's close decided that the program ends. Outside Run there
  // is no loop to end (and Run does not start one once this has run).
  if (running_) QCoreApplication::exit(0);
}

}  // namespace ovelin::qt
