// SPDX-License-Identifier: MIT
#pragma once
// The Qt window of a running dialog (private to the implementation): builds the controls
// of a template at their pixel places, keeps the dialog's system menu, which Linux window
// managers do not let a program extend, and hands the window's events to the layer.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include "Host.h"
#include "QtHost.h"
#include "TextForm.h"

class QMimeData;

// The files of one drop, as DroppedFiles reads them: names as the file system names
// them. FinishDrop empties it; the window that made it owns it.
struct HDROP__ {
    std::vector<std::string> files;
};

class CDialogWindow final : public QDialog {
public:
    CDialogWindow(host::WindowEvents& events, const DialogTemplate& dialog,
                  const ResourceTable& resources, QWidget* parent);
    // Tells the layer the window is gone.
    ~CDialogWindow() override;

    host::WindowEvents& Events() const { return m_events; }

    // The layer's WM_INITDIALOG: the focus goes to the first tab stop when it asks for it.
    void Initialize();

    QWidget* Control(int id) const;
    const ControlTemplate* ControlInfo(int id) const;

    // The control's text, line ends of a multi-line edit as CR LF.
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);

    // What the user may change in the line edit `edit`, a control of this window
    // (host::SetEditFilter); nullptr: anything.
    void SetEditFilter(QWidget* edit, const CEditFilter* filter);

    // EndDialog: closing the window then is not taken for the close box.
    void End(int result);

    // Shows the window and runs its loop until End, without the modal state that
    // QDialog::exec gives it: for a dialog that has no owner, which window managers would
    // otherwise take for a dialog whose parent is missing.
    void RunWithoutOwner();

    void DefaultPaint(QPaintEvent* event) { QDialog::paintEvent(event); }

    // The dialog's system menu: the close command, and whatever the program appends.
    bool HasSystemMenu() const { return m_bHasSystemMenu; }
    const std::vector<MenuItem>& SystemMenuItems() const { return m_systemMenu; }
    void RevertSystemMenu();
    void AppendToSystemMenu(const MenuItem& item) { m_systemMenu.push_back(item); }

    // Whether local files dropped anywhere on the window reach the layer as WM_DROPFILES.
    void AcceptFiles(bool accept);

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* widget;
        const ControlTemplate* info;
    };

    QWidget* MakeControl(const ControlTemplate& control, const ResourceTable& resources);
    void SetMnemonicBuddies(const DialogTemplate& dialog, const std::vector<QWidget*>& widgets);
    void ConnectNotifications(const ControlTemplate& control, QWidget* widget);
    void Notify(int id, UINT code);
    void AddSystemMenuKeys();
    // The system menu as a pop-up at `globalPos`; its commands come back as WM_SYSCOMMAND.
    void ShowSystemMenu(const QPoint& globalPos);
    void WatchControl(QWidget* widget);
    bool TakesFiles(const QMimeData* data) const;
    void DropFiles(const QMimeData* data);
    bool FilterDrag(QEvent* event);
    bool FilterKey(QEvent* event);
    EditFilterValidator* ValidatorOf(int id) const;

    host::WindowEvents& m_events;
    std::map<int, Entry> m_controls;
    std::map<int, QPointer<EditFilterValidator>> m_validators;
    QWidget* m_pFirstTabStop = nullptr;
    bool m_bEnding = false;
    bool m_bAcceptFiles = false;
    bool m_bHasSystemMenu = false;
    std::vector<MenuItem> m_systemMenu;
    // The keys whose press this window received and whose release it has not yet seen,
    // and the last release, to tell a repeat (a release and a press at once) from a press.
    std::set<int> m_keysDown;
    struct Release {
        int key = 0;
        quint64 time = 0;
        bool pressedHere = false;
    } m_lastRelease;
};

// The window of a handle the layer holds.
inline CDialogWindow* WindowOf(HWND window)
{
    return static_cast<CDialogWindow*>(AfxGetWidget(window));
}
