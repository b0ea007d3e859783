#pragma once
// The Qt window of a running dialog (private to the layer): builds the controls of a
// template at their pixel places, and hands the window's events to its CWnd.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QPoint>
#include <QSize>

#include "QtHost.h"
#include "Resources.h"

class CWnd;
class QMimeData;

// The files of one drop, as DragQueryFile reads them: names in the local file-name
// encoding. DragFinish empties it; the window that made it owns it.
struct HDROP__ {
    std::vector<std::string> files;
};

class CDialogWindow final : public QDialog {
public:
    CDialogWindow(CWnd& owner, const DialogTemplate& dialog, QWidget* parent);

    QWidget* Control(int id) const;
    const ControlTemplate* ControlInfo(int id) const;
    QWidget* FirstTabStop() const;

    // The control's text, line ends of a multi-line edit as CR LF.
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);

    // Set while EndDialog closes the window, so that closing is not taken for the close box.
    void SetEnding(bool ending) { m_bEnding = ending; }

    void DefaultPaint(QPaintEvent* event) { QDialog::paintEvent(event); }

    // The owner's system menu as a pop-up at `globalPos`: window managers on Linux keep
    // their window menu to themselves. Its commands come back as WM_SYSCOMMAND.
    void ShowSystemMenu(const QPoint& globalPos);

    // Whether local files dropped anywhere on the window reach its owner as WM_DROPFILES.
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

    QWidget* MakeControl(const ControlTemplate& control);
    void SetMnemonicBuddies(const DialogTemplate& dialog, const std::vector<QWidget*>& widgets);
    void ConnectNotifications(const ControlTemplate& control, QWidget* widget);
    void AddSystemMenuKeys();
    void WatchControl(QWidget* widget);
    bool TakesFiles(const QMimeData* data) const;
    void DropFiles(const QMimeData* data);
    bool FilterDrag(QEvent* event);
    bool FilterKey(QEvent* event);

    CWnd& m_owner;
    std::map<int, Entry> m_controls;
    QWidget* m_pFirstTabStop = nullptr;
    bool m_bEnding = false;
    bool m_bAcceptFiles = false;
    // The keys whose press this window received and whose release it has not yet seen,
    // and the last release, to tell a repeat (a release and a press at once) from a press.
    std::set<int> m_keysDown;
    struct Release {
        int key = 0;
        quint64 time = 0;
        bool pressedHere = false;
    } m_lastRelease;
};
