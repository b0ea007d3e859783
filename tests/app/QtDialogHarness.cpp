// SPDX-License-Identifier: MIT
// The harness on the Qt implementation: Qt Test's key presses and clicks on the widgets.
#include "DialogHarness.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "Processes.h"
#include "Programs.h"
#include "Resource.h"

namespace apptest {

namespace {

// Whether the system refuses to open the file for writing, as it must.
bool RefusesWriting(const std::string& path, std::string& why)
{
    // Opened without O_CREAT or O_TRUNC, so the probe neither makes a file nor changes the bytes
    // of one that does open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    ::close(fd);
    why = "the system still lets this user write the file";
    return false;
}

// One key press per character, each a change of its own, at the caret. Qt Test names
// keys for ASCII only; other characters come as the text of a key without a name, a
// character past U+FFFF as the one text its two surrogates make.
void TypeKeys(QLineEdit* edit, const std::string& text)
{
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
        if (c < 0x80) {
            QTest::keyClick(edit, static_cast<char>(c));
            continue;
        }
        const QString typed = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        // sendEvent runs the edit's handler before it returns, so each character is taken or
        // refused before the next one comes.
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(edit, &release);
    }
}

Qt::Key QtKeyOf(Key key)
{
    switch (key) {
    case Key::Backspace:
        return Qt::Key_Backspace;
    case Key::Delete:
        return Qt::Key_Delete;
    case Key::End:
        return Qt::Key_End;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::Return:
        return Qt::Key_Return;
    case Key::F1:
    default:
        return Qt::Key_F1;
    }
}

}  // namespace

// Delivers what is already posted first, then lets the event loop handle window system events and
// timers that are due, without waiting for more.
void ProcessPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::string WindowCaption(HWND window)
{
    return AfxGetWidget(window)->windowTitle().toStdString();
}

// findChildren searches the whole tree below the window, so labels inside nested widgets are
// listed too.
std::vector<std::string> StaticTexts(HWND window)
{
    std::vector<std::string> texts;
    for (const QLabel* label : AfxGetWidget(window)->findChildren<QLabel*>())
        texts.push_back(label->text().toStdString());
    return texts;
}

HWND ControlOf(HWND window, int id)
{
    return AfxGetHwnd(AfxFindControl(AfxGetWidget(window), id));
}

// The button's handler runs inside this call. If it opens a box with an event loop of its own, the
// call returns only once that box has closed, so something running in that loop, such as
// ModalWatcher's timer, has to answer it.
void ClickButton(HWND window, int id)
{
    QTest::mouseClick(AfxFindControl(AfxGetWidget(window), id), Qt::LeftButton);
}

void PressKeyIn(HWND window, Key key)
{
    QWidget* widget = AfxGetWidget(window);
    // The window's own record of its focused child holds even while the window is not the active
    // one. With no such child, the key goes to the window itself.
    QWidget* focus = widget->focusWidget() != nullptr ? widget->focusWidget() : widget;
    QTest::keyClick(focus, QtKeyOf(key));
}

void ClickCloseBox(HWND window)
{
    // close() sends a close event, which the window may refuse, so it can still be open
    // afterwards.
    AfxGetWidget(window)->close();
}

void ClientSize(HWND window, int& width, int& height)
{
    // These sizes leave out the title bar and borders, which FrameOf includes.
    width = AfxGetWidget(window)->width();
    height = AfxGetWidget(window)->height();
}

void DialogUnitsOf(HWND window, int cx, int cy, int& width, int& height)
{
    // The font decides how many pixels a dialog unit takes, so the window's own font is used. The
    // origin is zero because only the size is wanted.
    const QRect units = DialogUnitsToPixels(AfxGetWidget(window)->font(), 0, 0, cx, cy);
    width = units.width();
    height = units.height();
}

ScreenBox FrameOf(HWND window)
{
    const QRect frame = AfxGetWidget(window)->frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

ScreenBox WorkAreaOf(HWND window)
{
    // The area of the screen the window is on, less what the desktop reserves for panels. Its
    // origin need not be 0,0.
    const QRect area = AfxGetWidget(window)->screen()->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

// Each failed check adds its reason to `why`, and the result is whether `why` is empty, so the
// caller must pass it in empty.
bool IsOrdinaryTopLevelWindow(HWND window, std::string& why)
{
    const QWidget* widget = AfxGetWidget(window);
    // Null until Qt has created the native window; the checks on it are then skipped and the
    // widget's own state decides.
    const QWindow* native = widget->windowHandle();
    if (widget->parentWidget() != nullptr || (native != nullptr && native->transientParent()))
        why += " it has an owner;";
    if (widget->isModal() || (native != nullptr && native->modality() != Qt::NonModal))
        why += " it is in the modal state;";
    if (widget->windowType() != Qt::Window)
        why += " it is not a window of the normal kind;";
    return why.empty();
}

HWND ActiveModalDialog()
{
    // A box in front of the others first; else a dialog the layer runs modally without an
    // owner, which is no modal window to Qt.
    QWidget* window = QApplication::activeModalWidget();
    if (window != nullptr && window->isVisible())
        return AfxGetHwnd(window);
    // Hidden dialogs are passed over even if they still carry the property.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->property(kAfxModalProperty).toBool())
            return AfxGetHwnd(top);
    }
    return nullptr;
}

void EndModalDialog(HWND window, int result)
{
    // done() hides the dialog and ends its exec() with `result`. A window that is no QDialog is
    // left as it is.
    if (auto* dialog = qobject_cast<QDialog*>(AfxGetWidget(window)))
        dialog->done(result);
}

std::vector<std::string> VisibleTopLevelWindows()
{
    std::vector<std::string> titles;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            titles.push_back(window->windowTitle().toStdString());
    }
    return titles;
}

QLineEdit* MainDialog::Edit(int id) const
{
    // The cast gives null for a control of another kind, and Text, Retype and TypeInto use the
    // result unchecked, so `id` must name a line edit.
    return qobject_cast<QLineEdit*>(AfxGetWidget(dlg.GetDlgItem(id)));
}

QPlainTextEdit* MainDialog::Info() const
{
    return qobject_cast<QPlainTextEdit*>(AfxGetWidget(dlg.GetDlgItem(IDC_INFO)));
}

QComboBox* MainDialog::Genre() const
{
    return qobject_cast<QComboBox*>(AfxGetWidget(dlg.GetDlgItem(IDC_GENRE)));
}

QPushButton* MainDialog::Button(int id) const
{
    return qobject_cast<QPushButton*>(AfxGetWidget(dlg.GetDlgItem(id)));
}

std::string ControlTextOf(HWND window, int id)
{
    QWidget* control = AfxFindControl(AfxGetWidget(window), id);
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text().toStdString();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) {
        // Qt separates lines with "\n" alone, where the Windows edit control has "\r\n". "a\nb"
        // becomes "a\r\nb", so the same expected text serves both window systems.
        QString lines = text->toPlainText();
        lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return lines.toStdString();
    }
    return std::string();
}

int RunThisTestProgram(const std::string& filter, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment)
{
    fixtures::ProgramRun run;
    // The filter comes right after the program's path and the caller's arguments follow it, so
    // they reach the new process in the order given.
    run.argv = {QCoreApplication::applicationFilePath().toStdString(), "--gtest_filter=" + filter};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    run.environment = environment;
    return fixtures::RunProgram(run).status;
}

std::string MainDialog::InfoText() const
{
    QString text = Info()->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

std::string MainDialog::Text(int id) const
{
    return Edit(id)->text().toStdString();
}

int MainDialog::GenreCount() const
{
    return Genre()->count();
}

std::string MainDialog::GenreText(int item) const
{
    return Genre()->itemText(item).toStdString();
}

int MainDialog::GenreIndex() const
{
    // -1 when no item is selected.
    return Genre()->currentIndex();
}

std::string MainDialog::GenreShown() const
{
    return Genre()->currentText().toStdString();
}

void MainDialog::ChooseGenre(int item)
{
    // Setting the index from code emits currentIndexChanged, and only if the index differs; the
    // activated signal, kept for a user's choice, does not come.
    Genre()->setCurrentIndex(item);
}

void MainDialog::Retype(int id, const std::string& text)
{
    QLineEdit* edit = Edit(id);
    // With everything selected, the first character typed replaces the old text and the rest
    // follow it: "Ab" over "Named" passes through "A". Empty text would press no key at all, so
    // Delete clears the selection instead.
    edit->selectAll();
    if (text.empty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        TypeKeys(edit, text);
}

void MainDialog::TypeInto(int id, const std::string& text)
{
    // The caret goes to the end first, as after a click behind the text.
    Edit(id)->end(false);
    TypeKeys(Edit(id), text);
}

void MainDialog::Paste(int id, const std::string& text)
{
    // Replaces what the clipboard held. The text goes in at the caret or over the selection as one
    // change, and unlike TypeInto the caret is not moved first.
    QApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::keyClick(Edit(id), Qt::Key_V, Qt::ControlModifier);
}

void MainDialog::Drop(const std::vector<std::string>& paths)
{
    // As a file manager offers files: text/uri-list, each name's bytes percent-encoded,
    // so that a name that is no UTF-8 comes as it is.
    auto* data = new QMimeData;
    QByteArray list;
    for (const std::string& path : paths)
        list += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    data->setData(QStringLiteral("text/uri-list"), list);
    QWidget* window = AfxGetWidget(Window());
    const QPoint at(3, 3);
    // Enter, move and drop come in the order of a real drag, since Qt delivers a drop only after a
    // widget has accepted the drag. All three events point to the same data, which must outlive
    // them.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // The events do not own the data. It is gone before the posted events run, so whatever is
    // handled there must rest on paths read during the drop itself.
    delete data;
    // The files arrive once the drag has ended.
    QCoreApplication::sendPostedEvents();
}

void MainDialog::Press(int id, Key key)
{
    QWidget* control = AfxGetWidget(dlg.GetDlgItem(id));
    // Focus moves first, as it would for a user, so FocusedId and any handling of focus changes
    // agree with the key. The caret is not placed: a test that needs it at the end presses End
    // before Backspace.
    control->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(control, QtKeyOf(key));
}

void MainDialog::Click(int id)
{
    QTest::mouseClick(Button(id), Qt::LeftButton);
}

int MainDialog::FocusedId() const
{
    // Asks the window rather than the application, so the answer does not depend on the window
    // being active. Focus on a control outside the list, or on none, gives 0.
    const QWidget* focus = AfxGetWidget(Window())->focusWidget();
    for (const int id :
         {IDC_FILE_PATH, IDC_BROWSE, IDC_TITLE, IDC_ARTIST, IDC_ALBUM, IDC_TRACK, IDC_YEAR,
          IDC_GENRE, IDC_COMMENT, IDC_REMOVE_TAG, IDC_INFO, IDOK, IDC_SAVE_TAG}) {
        if (focus != nullptr && focus == AfxGetWidget(dlg.GetDlgItem(id)))
            return id;
    }
    return 0;
}

struct ModalWatcher::Timer {
    QTimer timer;
};

// On success m_path names the file and m_undo lifts the protection again; when the state cannot be
// set up, m_whyNot says why.
void UnwritableFile::Make(const fixtures::TempDir& dir, const fixtures::Bytes& bytes,
                          Unwritable how)
{
    switch (how) {
    case Unwritable::Immutable:
        m_path = dir.Write("immutable.mp3", bytes);
        if (!fixtures::SetImmutable(m_path, true, m_whyNot))
            return;
        // The path is captured by value, so the undo needs nothing of this object. The flag has to
        // come off before the file can be deleted, even by root.
        m_undo = [path = m_path] {
            std::string ignored;
            fixtures::SetImmutable(path, false, ignored);
        };
        break;
    case Unwritable::ReadOnlyMount: {
        auto disk = std::make_shared<fixtures::SmallFileSystem>(dir.File("disk"), 256);
        if (!disk->IsMounted()) {
            m_whyNot = "cannot mount a file system here (needs root)";
            return;
        }
        // The file must be written between the two steps: after the mount, or it would land in the
        // folder underneath, and before the file system turns read-only.
        m_path = dir.Write("disk/song.mp3", bytes);
        if (!disk->MakeReadOnly()) {
            m_whyNot = "cannot mount the file system read-only";
            return;
        }
        // A std::function must be copyable, so the disk is held by a shared pointer; the empty
        // body only keeps it alive.
        m_undo = [disk] {};  // unmounted with the last copy
        break;
    }
    case Unwritable::ReadOnlyAttribute:
        m_whyNot = "a Windows file attribute";
        return;
    case Unwritable::InUse: {
        // A reader's lock, the kind the program's own opens take (flock): anybody may
        // read, nobody may write meanwhile. The system itself would let a write through.
        m_path = dir.Write("in-use.mp3", bytes);
        // The lock belongs to this open descriptor, so it must stay open until m_undo closes it.
        // LOCK_NB makes a lock held elsewhere fail at once instead of stalling the test.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            m_whyNot = std::string("cannot hold the file open and locked: ") + std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_undo = [fd] { ::close(fd); };
        return;
    }
    }
    // Reached by the immutable file and the read-only mount. If the file opens for writing after
    // all, m_whyNot is set even though the steps above succeeded.
    RefusesWriting(m_path, m_whyNot);
}

// Defaulted here, where Timer is a complete type, because destroying the owned object needs its
// definition.
ModalWatcher::~ModalWatcher() = default;

ModalWatcher::ModalWatcher(std::function<void(HWND)> answer)
    : m_answer(std::move(answer)),
      m_timer(std::make_unique<Timer>())
{
    m_timer->timer.setInterval(10);
    // Timeouts also arrive in the nested event loop of a modal dialog, so Look runs while the code
    // that opened the dialog is still blocked. The connection ends with the timer, which this
    // object owns, so `this` stays valid in the lambda.
    QObject::connect(&m_timer->timer, &QTimer::timeout, [this] { Look(); });
    m_timer->timer.start();
}

}  // namespace apptest
