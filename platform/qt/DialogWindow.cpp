// SPDX-License-Identifier: MIT
#include "DialogWindow.h"

#include <algorithm>
#include <string>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QShortcut>
#include <QStyleFactory>
#include <QUrl>
#include <QWindow>

#include "TextForm.h"

namespace {

const char* const kControlIdProperty = "quorvaneControlId";

bool Has(DWORD style, DWORD bit)
{
    return (style & bit) != 0;
}

// Qt's window flags for a template's styles. A dialog that stands for the application
// (WS_EX_APPWINDOW) is a window of its own, with a task-bar button; others belong to
// their owner.
Qt::WindowFlags FlagsOf(DWORD style)
{
    Qt::WindowFlags flags = Has(style, WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if (Has(style, WS_CAPTION))
        flags |= Qt::WindowTitleHint;
    if (Has(style, WS_SYSMENU))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (Has(style, WS_MINIMIZEBOX))
        flags |= Qt::WindowMinimizeButtonHint;
    if (Has(style, WS_MAXIMIZEBOX))
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Faces that stand in for a template's face where it is not installed, and at what share
// of its size. The layout of a template was made for the widths of its face's text:
// "MS Sans Serif" at 8 points has base units of 6 x 13 pixels at 96 dpi, and its texts
// just fit their boxes. Faces with Arial's metrics come closest, but run 3 to 8 percent
// wider at the same size, enough to cut the main dialog's first line; at 15/16 of it
// (7.5 points) their texts are a little narrower than the template face's, and the base
// units that follow from them, 6 x 11, give the same widths. The desktop's sans-serif
// face, the last resort (DejaVu Sans: 7 x 13 at 8 points), is wider still.
struct FaceSubstitute {
    const char* face;
    const char* substitute;
    double scale;
};
// The share of its size at which a face with Arial's metrics stands in (see above).
constexpr double kArialMetricsScale = 15.0 / 16;
constexpr FaceSubstitute kFaceSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans", kArialMetricsScale},
    {"MS Sans Serif", "Arimo", kArialMetricsScale},
    {"MS Sans Serif", "Arial", kArialMetricsScale},
};

QFont DialogFont(const DialogTemplate& dialog)
{
    const QString face = QString::fromLatin1(dialog.fontName);
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(face, Qt::CaseInsensitive)) {
        for (const FaceSubstitute& s : kFaceSubstitutes) {
            const QString substitute = QString::fromLatin1(s.substitute);
            if (face.compare(QLatin1String(s.face), Qt::CaseInsensitive) != 0
                || !installed.contains(substitute, Qt::CaseInsensitive))
                continue;
            QFont font(substitute);
            font.setPointSizeF(dialog.pointSize * s.scale);
            return font;
        }
    }
    QFont font(face, dialog.pointSize);
    // Neither the face nor a stand-in installed: the font configuration's sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A multi-line edit. With ES_WANTRETURN it keeps Enter for itself: a read-only Qt text
// box would pass the key on to the dialog, whose default button would then close it.
// Read-only, it still shows a caret and moves it with the keys, as an edit control does,
// and it outlines itself in the highlight colour while it has the focus: Qt draws
// neither for a read-only text box, so the focus would be nowhere to be seen.
class MultiLineEdit final : public QPlainTextEdit {
public:
    MultiLineEdit(bool wantReturn, QWidget* parent)
        : QPlainTextEdit(parent),
          m_bWantReturn(wantReturn)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && m_bWantReturn && isReadOnly()) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    bool event(QEvent* event) override
    {
        const bool handled = QPlainTextEdit::event(event);
        // The frame is painted on the box itself, the text on its viewport.
        if (event->type() == QEvent::Paint && hasFocus())
            PaintFocusOutline();
        return handled;
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        update();
    }

private:
    void PaintFocusOutline()
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    bool m_bWantReturn;
};

QPlainTextEdit* MakeMultiLineEdit(const ControlTemplate& control, QWidget* parent)
{
    auto* edit = new MultiLineEdit(Has(control.style, ES_WANTRETURN), parent);
    edit->setReadOnly(Has(control.style, ES_READONLY));
    if (edit->isReadOnly())
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // An edit control's text starts a pixel or two inside its border; Qt's default of
    // four a side would take from the report box the room its lines were laid out in.
    edit->document()->setDocumentMargin(2);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Has(control.style, WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);
    if (!Has(control.style, WS_BORDER))
        edit->setFrameShape(QFrame::NoFrame);
    return edit;
}

QLineEdit* MakeLineEdit(const ControlTemplate& control, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(Has(control.style, WS_BORDER));
    // Qt's default of 32767 characters would also cut text the program sets (a path past
    // it), which an edit control takes whole; only the filters limit what a field holds.
    constexpr int kTakesAnyText = 1 << 30;
    edit->setMaxLength(kTakesAnyText);
    // A change the edit's filter refuses is refused with a beep, as an edit control
    // refuses a key at a full field (SetEditFilter).
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [] { QApplication::beep(); });
    return edit;
}

// Shows a drop-down list's items as a list below the box, as tall as the template says
// and with a scroll bar, as the window system does. Some styles (Fusion among them) show
// them as a menu over the box instead, which grows to the screen's height for a long list.
class ListPopupStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QComboBox* MakeDropDownList(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    auto* style = new ListPopupStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(combo);
    combo->setStyle(style);
    return combo;
}

// The name a file address stands for, as the bytes the file system names it by: its
// path's percent-encoded bytes, which a name that is no UTF-8 keeps (Qt's text of the
// address has U+FFFD in their place); "//host" before it for another host's file.
std::string FileNameOf(const QUrl& url)
{
    std::string name;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        name = "//" + host.toStdString();
    return name
        + QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// The local files a drag carries, their names as the file system names them; none for
// text or for addresses of other kinds.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.push_back(FileNameOf(url));
    }
    return files;
}

// Takes a drag of files as a copy, the only action there is: the files stay where they
// are. Accepting the move a file manager may propose would have it delete its files.
bool AcceptAsCopy(QDropEvent* event)
{
    if ((event->possibleActions() & Qt::CopyAction) == 0)
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int averageWidth = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    return {averageWidth, metrics.height()};
}

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int cx, int cy)
{
    const QSize units = DialogBaseUnits(font);
    const PixelRect place = DialogUnitsToPixels(units.width(), units.height(), x, y, cx, cy);
    return {place.x, place.y, place.cx, place.cy};
}

CDialogWindow::CDialogWindow(host::WindowEvents& events, const DialogTemplate& dialog,
                             const ResourceTable& resources, QWidget* parent)
    : QDialog(parent, FlagsOf(dialog.style)),
      m_events(events),
      m_bHasSystemMenu(Has(dialog.style, WS_SYSMENU))
{
    setWindowTitle(BytesToText(dialog.caption != nullptr ? dialog.caption : "", TextForm::Text));
    setFont(DialogFont(dialog));
    const QRect size = DialogUnitsToPixels(font(), 0, 0, dialog.cx, dialog.cy);
    setFixedSize(size.width(), size.height());
    setSizeGripEnabled(false);

    std::vector<QWidget*> widgets;
    for (std::size_t i = 0; i < dialog.controlCount; ++i) {
        const ControlTemplate& control = dialog.controls[i];
        QWidget* widget = MakeControl(control, resources);
        widget->setProperty(kControlIdProperty, control.id);
        if (control.id != -1)
            m_controls[control.id] = {widget, &control};
        if (m_pFirstTabStop == nullptr && Has(control.style, WS_TABSTOP))
            m_pFirstTabStop = widget;
        ConnectNotifications(control, widget);
        widgets.push_back(widget);
    }
    SetMnemonicBuddies(dialog, widgets);
    for (QWidget* widget : widgets)
        WatchControl(widget);

    RevertSystemMenu();
    AddSystemMenuKeys();
    // F1 asks for help, wherever the focus is.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [this] { Notify(ID_HELP, 0); });
}

CDialogWindow::~CDialogWindow()
{
    m_events.OnDestroyed();
}

void CDialogWindow::Initialize()
{
    if (m_events.OnInitDialog(AfxGetHwnd(this)) && m_pFirstTabStop != nullptr)
        m_pFirstTabStop->setFocus(Qt::OtherFocusReason);
}

void CDialogWindow::End(int result)
{
    m_bEnding = true;
    done(result);
    m_bEnding = false;
}

void CDialogWindow::RunWithoutOwner()
{
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    // The window a program opens takes the focus, as a modal window's would (Qt asks
    // for that only for modal windows where no window manager gives it).
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
}

void CDialogWindow::RevertSystemMenu()
{
    // What the system puts in the system menu of a dialog that can neither be resized nor
    // minimized.
    m_systemMenu.clear();
    if (m_bHasSystemMenu)
        m_systemMenu.push_back({MF_STRING, SC_CLOSE, "&Close\tAlt+F4"});
}

void CDialogWindow::Notify(int id, UINT code)
{
    m_events.OnMessage(WM_COMMAND, MakeCommandParam(static_cast<UINT>(id), code), 0);
}

void CDialogWindow::AddSystemMenuKeys()
{
    // Alt+Space opens the system menu wherever the focus is; window managers often keep
    // that key for their own window menu, so Shift+F10 and the Menu key, which open a
    // context menu anywhere, open it too.
    const QKeySequence keys[] = {QKeySequence(Qt::ALT | Qt::Key_Space),
                                 QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)};
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this,
                [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
    }
}

void CDialogWindow::WatchControl(QWidget* widget)
{
    // Drops on the edits (which take text) and context menus asked for by key reach the
    // dialog first. A scroll area's events arrive on its viewport.
    widget->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(this);
}

QWidget* CDialogWindow::MakeControl(const ControlTemplate& control, const ResourceTable& resources)
{
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(BytesToText(control.text, TextForm::Text), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(this);
        const IconResource* icon = resources.FindIcon(control.iconId);
        if (icon != nullptr)
            label->setPixmap(QPixmap(icon->image32));
        widget = label;
        break;
    }
    case ControlKind::Edit:
        if (Has(control.style, ES_MULTILINE))
            widget = MakeMultiLineEdit(control, this);
        else
            widget = MakeLineEdit(control, this);
        break;
    case ControlKind::Button: {
        auto* button = new QPushButton(BytesToText(control.text, TextForm::Text), this);
        button->setAutoDefault(true);
        button->setDefault(Has(control.style, BS_DEFPUSHBUTTON));
        widget = button;
        break;
    }
    case ControlKind::ComboBox:
        widget = MakeDropDownList(this);
        break;
    }

    QRect place = DialogUnitsToPixels(font(), control.x, control.y, control.cx, control.cy);
    if (control.kind == ControlKind::Icon) {
        // A static icon takes the size of its icon, whatever the template says.
        place.setSize(QSize(kBigIconSize, kBigIconSize));
    } else if (control.kind == ControlKind::ComboBox) {
        // The template's height includes the dropped-down list; the closed box is as
        // tall as an edit of the dialog font, and the list shows as many items as fit.
        const int boxHeight = DialogUnitsToPixels(font(), 0, 0, 0, 13).height();
        const int itemHeight = QFontMetrics(font()).height() + 2;
        static_cast<QComboBox*>(widget)->setMaxVisibleItems(
            std::max(1, (place.height() - boxHeight) / itemHeight));
        place.setHeight(boxHeight);
    }
    widget->setGeometry(place);
    widget->setFocusPolicy(Has(control.style, WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    // Otherwise Qt names a control by its text, or an edit by the label whose buddy it is.
    if (control.accessibleName != nullptr)
        widget->setAccessibleName(BytesToText(control.accessibleName, TextForm::Text));
    return widget;
}

void CDialogWindow::SetMnemonicBuddies(const DialogTemplate& dialog,
                                       const std::vector<QWidget*>& widgets)
{
    // The prefixed letter of a label (Alt+letter) moves the focus to the next control in
    // tab order that takes it; SS_NOPREFIX shows an ampersand as it is.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const ControlTemplate& control = dialog.controls[i];
        if (control.kind != ControlKind::Static || Has(control.style, SS_NOPREFIX)
            || control.text == nullptr || std::string(control.text).find('&') == std::string::npos)
            continue;
        for (std::size_t k = i + 1; k < widgets.size(); ++k) {
            if (Has(dialog.controls[k].style, WS_TABSTOP)) {
                static_cast<QLabel*>(widgets[i])->setBuddy(widgets[k]);
                break;
            }
        }
    }
}

void CDialogWindow::ConnectNotifications(const ControlTemplate& control, QWidget* widget)
{
    const int id = control.id;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        connect(button, &QPushButton::clicked, this, [this, id] { Notify(id, BN_CLICKED); });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        connect(line, &QLineEdit::textChanged, this, [this, id] { Notify(id, EN_CHANGE); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(text, &QPlainTextEdit::textChanged, this, [this, id] { Notify(id, EN_CHANGE); });
    }
}

QWidget* CDialogWindow::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second.widget : nullptr;
}

const ControlTemplate* CDialogWindow::ControlInfo(int id) const
{
    const auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second.info : nullptr;
}

QString CDialogWindow::ControlText(int id) const
{
    const QWidget* widget = Control(id);
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return LinesToCrLf(text->toPlainText());
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return QString();
}

void CDialogWindow::SetControlText(int id, const QString& text)
{
    QWidget* widget = Control(id);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // An edit control shows the start of text put into it, not its end. Its filter
        // asks nothing of text the program sets.
        const auto set = [line, &text] {
            line->setText(text);
            line->setCursorPosition(0);
        };
        if (EditFilterValidator* validator = ValidatorOf(id))
            validator->ProgramSets(set);
        else
            set();
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(CrLfToLines(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(text);
}

EditFilterValidator* CDialogWindow::ValidatorOf(int id) const
{
    const auto it = m_validators.find(id);
    return it != m_validators.end() ? it->second.data() : nullptr;
}

void CDialogWindow::SetEditFilter(QWidget* edit, const CEditFilter* filter)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    const auto entry =
        std::find_if(m_controls.begin(), m_controls.end(),
                     [edit](const auto& control) { return control.second.widget == edit; });
    if (line == nullptr || entry == m_controls.end())
        return;
    const int id = entry->first;
    const ControlTemplate* info = entry->second.info;
    EditFilterValidator* before = ValidatorOf(id);
    m_validators.erase(id);
    if (filter == nullptr) {
        line->setValidator(nullptr);
    } else {
        auto* validator = new EditFilterValidator(filter, info->form, line);
        validator->SetByProgram(line->text());
        m_validators[id] = validator;
        line->setValidator(validator);
    }
    delete before;
}

void CDialogWindow::reject()
{
    // Esc: the Cancel command, whether or not the dialog has a Cancel button.
    Notify(IDCANCEL, BN_CLICKED);
}

void CDialogWindow::paintEvent(QPaintEvent* event)
{
    m_events.OnMessage(WM_PAINT, 0, reinterpret_cast<LPARAM>(event));
}

void CDialogWindow::closeEvent(QCloseEvent* event)
{
    if (m_bEnding) {
        event->accept();
        return;
    }
    // The close box is the system menu's close command.
    event->ignore();
    m_events.OnMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CDialogWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // Asked for by key (the Menu key, as the window system reports it): the system menu,
    // as for Shift+F10.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
        event->accept();
        return;
    }
    // The background: the dialog itself, or a label drawn on it.
    QWidget* child = childAt(event->pos());
    if (child == nullptr || qobject_cast<QLabel*>(child) != nullptr) {
        ShowSystemMenu(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

void CDialogWindow::AcceptFiles(bool accept)
{
    m_bAcceptFiles = accept;
    setAcceptDrops(accept);
}

bool CDialogWindow::TakesFiles(const QMimeData* data) const
{
    return m_bAcceptFiles && !LocalFiles(data).empty();
}

void CDialogWindow::DropFiles(const QMimeData* data)
{
    // As with the window system, the files arrive once the drag has ended: the file
    // manager that sent them does not wait for the analysis.
    const std::vector<std::string> files = LocalFiles(data);
    QMetaObject::invokeMethod(
        this,
        [this, files] {
            HDROP__ drop{files};
            m_events.OnMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
        },
        Qt::QueuedConnection);
}

// A drag of local files, over the dialog or any of its controls: taken by the dialog.
// Anything else (text, other addresses) goes on to the control as before.
bool CDialogWindow::FilterDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        return TakesFiles(drag->mimeData()) && AcceptAsCopy(drag);
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!TakesFiles(drop->mimeData()) || !AcceptAsCopy(drop))
            return false;
        DropFiles(drop->mimeData());
        return true;
    }
    default:
        return false;
    }
}

void CDialogWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FilterDrag(event))
        QDialog::dragEnterEvent(event);
}

void CDialogWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FilterDrag(event))
        QDialog::dragMoveEvent(event);
}

void CDialogWindow::dropEvent(QDropEvent* event)
{
    if (!FilterDrag(event))
        QDialog::dropEvent(event);
}

// A key counts for this window only from a press it received. The window system repeats
// a key held down to whichever window has the focus by then, and automation tools that
// send a key to one window (xdotool key --window) press it there and send its release to
// the same window: when that press closes a box, the window is gone, the key stays down,
// and its repeats would reach the dialog under the box and press its default button.
// A repeat comes as a release and a press of the same key at the same moment; Qt marks
// it as such only when both have arrived by the time it reads the release, so the
// moment of the last release decides.
bool CDialogWindow::FilterKey(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Keys for a window that a modal box blocks do not reach it anyway.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        const bool pressedHere = m_keysDown.erase(key->key()) != 0;
        m_lastRelease = {key->key(), key->timestamp(), pressedHere};
        return !pressedHere;
    }
    if (m_keysDown.count(key->key()) != 0)
        return false;
    const bool repeat = m_lastRelease.key == key->key() && m_lastRelease.time == key->timestamp();
    const bool foreign = repeat ? !m_lastRelease.pressedHere : key->isAutoRepeat();
    if (!foreign) {
        if (type == QEvent::KeyPress)
            m_keysDown.insert(key->key());
        return false;
    }
    // Taken by the window, so that no shortcut runs either; then dropped.
    if (type == QEvent::ShortcutOverride)
        key->accept();
    return true;
}

void CDialogWindow::showEvent(QShowEvent* event)
{
    // Key events reach the native window before the focused control.
    if (QWindow* native = windowHandle()) {
        native->removeEventFilter(this);
        native->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

void CDialogWindow::changeEvent(QEvent* event)
{
    // Keys held while another window had the focus were not pressed here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        m_keysDown.clear();
        m_lastRelease = {};
    }
    QDialog::changeEvent(event);
}

bool CDialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle())
        return FilterKey(event);
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key on a control: the system menu, as for Shift+F10.
        ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
        return true;
    }
    return FilterDrag(event);
}

void CDialogWindow::ShowSystemMenu(const QPoint& globalPos)
{
    if (!m_bHasSystemMenu)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : m_systemMenu) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(BytesToText(item.text, TextForm::Text));
        const UINT id = item.id;
        // As with the window system, the command arrives once the menu has closed.
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { m_events.OnMessage(WM_SYSCOMMAND, id, 0); },
                Qt::QueuedConnection);
        });
    }
    menu->popup(globalPos);
}

QWidget* AfxFindControl(QWidget* window, int id)
{
    if (window == nullptr)
        return nullptr;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property(kControlIdProperty).toInt() == id
            && child->property(kControlIdProperty).isValid())
            return child;
    }
    return nullptr;
}
