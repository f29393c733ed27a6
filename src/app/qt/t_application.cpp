#include "app/qt/t_application.h"

#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <exception>

#include "app/qt/application_title.h"
#include "app/qt/error_box_text.h"
#include "app/qt/program_file.h"
#include "app/qt/unit1.h"
#include "core/errors/exception.h"

namespace velmora {
namespace {

// What the desktop sends when its settings change. On Linux the desktop's notices arrive as a
// theme change at every top-level window (the platform theme watches the desktop's settings);
// the application-wide notices come to the application object itself.
bool IsSettingsChangeNotice(const QObject* receiver, const QEvent* event,
                            const QObject* application) {
  switch (event->type()) {
    case QEvent::LocaleChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ApplicationPaletteChange:
      return receiver == application;
    case QEvent::ThemeChange:
      return receiver->isWindowType();
    default:
      return false;
  }
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/icons/velmora-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(ApplicationTitle(ProgramFilePath(argc > 0 ? argv[0] : nullptr))),
      regional_(localeSource_, eras_) {
  regional_.Load();
  setWindowIcon(ProgramIcon());
  // Lets the desktop match the window to its menu entry (installed as VELMORA_APP_ID.desktop)
  // and the entry's icon.
  setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
}

TApplication::~TApplication() = default;

int TApplication::Run() {
  mainWindow_ = std::make_unique<TForm1>(regional_, files_);
  Form1 = mainWindow_.get();
  Form1->show();
  exec();
  Form1 = nullptr;
  mainWindow_.reset();
  return 0;
}

void TApplication::ReportError(std::string_view message) {
  // Ends any mouse tracking in progress, so that no control keeps a drag or a press going behind
  // the box.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();

  const QPointer<QWidget> active = activeWindow();
  const QPointer<QWidget> focus = focusWidget();
  // Without an active window of ours (a drop from a file manager leaves that one active) the box
  // still belongs to the main window, so that it opens over it.
  QWidget* owner = active != nullptr ? active.data() : Form1;
  QMessageBox box(QMessageBox::Critical, QFile::decodeName(QByteArray::fromStdString(title_)),
                  QString::fromUtf8(ErrorBoxText(message)), QMessageBox::Ok, owner);
  // The message can hold a file name; it is shown as it is, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (active != nullptr) active->activateWindow();
  if (focus != nullptr) focus->setFocus(Qt::OtherFocusReason);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    // Before any other handling, so that whatever the notice sets off uses the new values.
    if (IsSettingsChangeNotice(receiver, event, this)) regional_.Reload();
    return QApplication::notify(receiver, event);
  } catch (const Exception& error) {
    ReportError(error.Message());
  } catch (const std::exception& error) {
    ReportError(error.what());
  }
  // The event counts as handled, and the program runs on.
  return true;
}

}  // namespace velmora
