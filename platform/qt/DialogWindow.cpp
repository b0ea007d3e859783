#include "DialogWindow.h"

#include <algorithm>
#include <string>

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "TextForm.h"
#include "Wnd.h"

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

QFont DialogFont(const DialogTemplate& dialog)
{
    QFont font(QString::fromLatin1(dialog.fontName), dialog.pointSize);
    // "MS Sans Serif" is rarely installed here; let the font configuration pick the
    // desktop's sans-serif face in its place.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A multi-line edit with ES_WANTRETURN keeps Enter for itself. A read-only Qt text box
// would pass the key on to the dialog, whose default button would then close it.
class WantReturnEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && isReadOnly()) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

QPlainTextEdit* MakeMultiLineEdit(const ControlTemplate& control, QWidget* parent)
{
    auto* edit = Has(control.style, ES_WANTRETURN) ? new WantReturnEdit(parent)
                                                   : new QPlainTextEdit(parent);
    edit->setReadOnly(Has(control.style, ES_READONLY));
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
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
    // The window system's edits hold far more than Qt's default of 32767 characters.
    edit->setMaxLength(1 << 30);
    if (control.form == TextForm::Ansi)
        edit->setValidator(new CodePageValidator(edit));
    return edit;
}

}  // namespace

QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int averageWidth = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    return {averageWidth, metrics.height()};
}

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int cx, int cy)
{
    const QSize units = DialogBaseUnits(font);
    const PixelRect place = DialogUnitsToPixels(units.width(), units.height(), x, y, cx, cy);
    return {place.x, place.y, place.cx, place.cy};
}

CDialogWindow::CDialogWindow(CWnd& owner, const DialogTemplate& dialog, QWidget* parent)
    : QDialog(parent, FlagsOf(dialog.style)), m_owner(owner)
{
    setWindowTitle(BytesToText(dialog.caption != nullptr ? dialog.caption : "", TextForm::Ansi));
    setFont(DialogFont(dialog));
    const QRect size = DialogUnitsToPixels(font(), 0, 0, dialog.cx, dialog.cy);
    setFixedSize(size.width(), size.height());
    setSizeGripEnabled(false);

    std::vector<QWidget*> widgets;
    for (std::size_t i = 0; i < dialog.controlCount; ++i) {
        const ControlTemplate& control = dialog.controls[i];
        QWidget* widget = MakeControl(control);
        widget->setProperty(kControlIdProperty, control.id);
        if (control.id != -1)
            m_controls[control.id] = {widget, &control};
        if (m_pFirstTabStop == nullptr && Has(control.style, WS_TABSTOP))
            m_pFirstTabStop = widget;
        ConnectNotifications(control, widget);
        widgets.push_back(widget);
    }
    SetMnemonicBuddies(dialog, widgets);

    // Alt+Space opens the system menu, F1 asks for help, wherever the focus is.
    auto* systemMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(systemMenuKey, &QShortcut::activated, this,
            [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [this] { m_owner.OnCmdMsg(ID_HELP, 0); });
}

QWidget* CDialogWindow::MakeControl(const ControlTemplate& control)
{
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(BytesToText(control.text, TextForm::Ansi), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(this);
        const IconResource* icon = AfxGetResources().FindIcon(control.iconId);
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
        auto* button = new QPushButton(BytesToText(control.text, TextForm::Ansi), this);
        button->setAutoDefault(true);
        button->setDefault(Has(control.style, BS_DEFPUSHBUTTON));
        widget = button;
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(this);
        combo->setEditable(false);
        widget = combo;
        break;
    }
    }

    QRect place = DialogUnitsToPixels(font(), control.x, control.y, control.cx, control.cy);
    if (control.kind == ControlKind::Icon) {
        // A static icon takes the size of its icon, whatever the template says.
        place.setSize(QSize(32, 32));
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
    return widget;
}

void CDialogWindow::SetMnemonicBuddies(const DialogTemplate& dialog,
                                       const std::vector<QWidget*>& widgets)
{
    // The prefixed letter of a label (Alt+letter) moves the focus to the next control in
    // tab order that takes it; SS_NOPREFIX shows an ampersand as it is.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const ControlTemplate& control = dialog.controls[i];
        if (control.kind != ControlKind::Static || Has(control.style, SS_NOPREFIX) ||
            control.text == nullptr || std::string(control.text).find('&') == std::string::npos)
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
        connect(button, &QPushButton::clicked, this,
                [this, id] { m_owner.OnControlNotify(id, BN_CLICKED); });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        connect(line, &QLineEdit::textChanged, this,
                [this, id] { m_owner.OnControlNotify(id, EN_CHANGE); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(text, &QPlainTextEdit::textChanged, this,
                [this, id] { m_owner.OnControlNotify(id, EN_CHANGE); });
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

QWidget* CDialogWindow::FirstTabStop() const
{
    return m_pFirstTabStop;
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
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(CrLfToLines(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(text);
}

void CDialogWindow::reject()
{
    // Esc: the Cancel command, whether or not the dialog has a Cancel button.
    m_owner.OnCmdMsg(IDCANCEL, BN_CLICKED);
}

void CDialogWindow::paintEvent(QPaintEvent* event)
{
    m_owner.SendMessage(WM_PAINT, 0, reinterpret_cast<LPARAM>(event));
}

void CDialogWindow::closeEvent(QCloseEvent* event)
{
    if (m_bEnding) {
        event->accept();
        return;
    }
    // The close box is the system menu's close command.
    event->ignore();
    m_owner.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void CDialogWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The background: the dialog itself, or a label drawn on it.
    QWidget* child = childAt(event->pos());
    if (child == nullptr || qobject_cast<QLabel*>(child) != nullptr) {
        ShowSystemMenu(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

void CDialogWindow::ShowSystemMenu(const QPoint& globalPos)
{
    const CMenu* systemMenu = m_owner.GetSystemMenu(FALSE);
    if (systemMenu == nullptr)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CMenu::Item& item : systemMenu->Items()) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(BytesToText(item.text, TextForm::Ansi));
        const UINT id = item.id;
        // As with the window system, the command arrives once the menu has closed.
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { m_owner.SendMessage(WM_SYSCOMMAND, id); },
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
        if (child->property(kControlIdProperty).toInt() == id &&
            child->property(kControlIdProperty).isValid())
            return child;
    }
    return nullptr;
}
