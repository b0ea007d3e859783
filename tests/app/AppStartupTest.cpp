// What surrounds the main dialog: the system menu and its About command, the About box,
// the window icons and the minimized dialog's icon, the help command, and the
// application object that runs the dialog and ends with it.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include "DialogHarness.h"
#include "QtHost.h"
#include "Resource.h"
#include "Resources.h"
#include "TagToolApp.h"
#include "WinApp.h"

using namespace apptest;

namespace {

// Watches for a modal dialog; each one that shows is recorded (caption and the texts of
// its labels) and then handed to `answer`, which closes it.
class ModalWatcher {
public:
    struct Seen {
        QString caption;
        QStringList labels;
        QSize size;
    };

    explicit ModalWatcher(std::function<void(QWidget*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }

    std::vector<Seen> seen;

private:
    void Look()
    {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !window->isVisible() || window == m_last)
            return;
        m_last = window;
        Seen s{window->windowTitle(), {}, window->size()};
        for (const QLabel* label : window->findChildren<QLabel*>())
            s.labels << label->text();
        seen.push_back(s);
        m_answer(window);
    }

    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
    QWidget* m_last = nullptr;
};

void ClickOk(QWidget* window)
{
    QTest::mouseClick(static_cast<QPushButton*>(AfxFindControl(window, IDOK)), Qt::LeftButton);
}

std::vector<std::string> MenuTexts(const QMenu* menu)
{
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

// A right click as the window system reports it: a context-menu request to the widget
// under the pointer, passed on to its parents while none takes it. (Qt Test's mouse
// clicks go straight to the widget, without that request.)
void RightClick(QWidget* window, QPoint pos)
{
    QWidget* target = window->childAt(pos);
    if (target == nullptr)
        target = window;
    QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFrom(window, pos),
                            window->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
}

// Keys reach a window's shortcuts only while it is the active window, as for a person.
void ActivateWindow(MainDialog& main)
{
    QWidget* window = AfxGetWidget(main.dlg.GetSafeHwnd());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

class AppStartupTest : public ::testing::Test {
protected:
    FakePrompts prompts;
    PromptsScope scope{prompts};
};

TEST_F(AppStartupTest, SystemMenuEndsWithASeparatorAndTheAboutCommand)
{
    MainDialog main;
    const std::vector<CMenu::Item>& items = main.dlg.GetSystemMenu(FALSE)->Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, SC_CLOSE);
    EXPECT_EQ(items[1].flags, MF_SEPARATOR);
    EXPECT_EQ(items[2].flags, MF_STRING);
    EXPECT_EQ(items[2].id, 16u);
    EXPECT_EQ(items[2].text, "&About Quorvane...");
}

TEST_F(AppStartupTest, RightClickOnTheBackgroundAndAltSpaceShowTheSystemMenu)
{
    struct OpenCase {
        const char* name;
        void (*open)(MainDialog& main);
    };
    const OpenCase cases[] = {
        {"right click on the background",
         [](MainDialog& main) { RightClick(AfxGetWidget(main.dlg.GetSafeHwnd()), QPoint(3, 3)); }},
        {"right click on a label",
         [](MainDialog& main) {
             QWidget* window = AfxGetWidget(main.dlg.GetSafeHwnd());
             const QRect title = main.Edit(IDC_TITLE)->geometry();
             RightClick(window, QPoint(title.left() - 10, title.center().y()));
         }},
        {"Alt+Space",
         [](MainDialog& main) {
             ActivateWindow(main);
             QTest::keyClick(main.Edit(IDC_TITLE), Qt::Key_Space, Qt::AltModifier);
         }},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog main;
        c.open(main);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuTexts(menu), (std::vector<std::string>{"&Close\tAlt+F4", "-",
                                                             "&About Quorvane..."}));
        EXPECT_EQ(main.Text(IDC_TITLE), "");  // Alt+Space typed nothing
        menu->close();
    }
}

TEST_F(AppStartupTest, AboutCommandFromTheMenuOpensTheAboutBoxAndLeavesTheDialogAsItWas)
{
    MainDialog main;
    main.Retype(IDC_TITLE, "kept");
    const std::vector<std::string> before = main.Snapshot();
    ModalWatcher watcher(ClickOk);

    RightClick(AfxGetWidget(main.dlg.GetSafeHwnd()), QPoint(3, 3));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* about = menu->actions().back();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(about).center());
    // The command arrives once the menu has closed.
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(watcher.seen.size(), 1u);
    const ModalWatcher::Seen& box = watcher.seen[0];
    EXPECT_EQ(box.caption, "About Quorvane");
    EXPECT_TRUE(box.labels.contains("Quorvane Version 1.0"));
    const QRect units =
        DialogUnitsToPixels(AfxGetWidget(main.dlg.GetSafeHwnd())->font(), 0, 0, 235, 55);
    EXPECT_EQ(box.size, units.size());
    EXPECT_TRUE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.Snapshot(), before);
}

TEST_F(AppStartupTest, SystemCommandsSixteenToThirtyOneOpenTheAboutBox)
{
    struct CommandCase {
        UINT id;
        bool opensAbout;
    };
    const CommandCase cases[] = {{16, true}, {23, true}, {31, true}, {32, false}, {15, false}};
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.id);
        MainDialog main;
        ModalWatcher watcher(ClickOk);
        main.dlg.SendMessage(WM_SYSCOMMAND, c.id);
        QCoreApplication::processEvents();
        EXPECT_EQ(watcher.seen.size(), c.opensAbout ? 1u : 0u);
        EXPECT_TRUE(main.dlg.IsWindowVisible());
    }
}

TEST_F(AppStartupTest, CloseCommandStillClosesTheDialog)
{
    MainDialog main;
    main.dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.dlg.GetResult(), IDCANCEL);
}

TEST_F(AppStartupTest, WindowIconsAreTheProgramIconInBothSizes)
{
    MainDialog main;
    const HICON icon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(main.dlg.GetIcon(TRUE), icon);
    EXPECT_EQ(main.dlg.GetIcon(FALSE), icon);
    const QIcon shown = AfxGetWidget(main.dlg.GetSafeHwnd())->windowIcon();
    EXPECT_EQ(shown.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
    EXPECT_EQ(reinterpret_cast<HICON>(main.dlg.SendMessage(WM_QUERYDRAGICON)), icon);
}

TEST_F(AppStartupTest, WithoutTheAboutStringTheMenuGetsNothingAndTheIconsAreStillSet)
{
    const ResourceTable& own = AfxGetModuleResources();
    const StringResource emptyString[] = {{IDS_ABOUTBOX, ""}};
    const ResourceTable withoutString = {own.dialogs, own.dialogCount, nullptr, 0,
                                         own.icons, own.iconCount};
    const ResourceTable withEmptyString = {own.dialogs, own.dialogCount, emptyString, 1,
                                           own.icons, own.iconCount};
    for (const ResourceTable* table : {&withoutString, &withEmptyString}) {
        SCOPED_TRACE(table == &withoutString ? "missing" : "empty");
        AfxGetApp()->SetResources(table);
        MainDialog main;
        AfxGetApp()->SetResources(nullptr);
        const std::vector<CMenu::Item>& items = main.dlg.GetSystemMenu(FALSE)->Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, SC_CLOSE);
        EXPECT_NE(main.dlg.GetIcon(TRUE), nullptr);
        EXPECT_NE(main.dlg.GetIcon(FALSE), nullptr);
    }
}

// The minimized dialog as it paints itself, without its controls.
QImage PaintMinimized(MainDialog& main, QSize client)
{
    QWidget* window = AfxGetWidget(main.dlg.GetSafeHwnd());
    window->setFixedSize(client);
    window->showMinimized();
    QImage image(client, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    window->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST_F(AppStartupTest, MinimizedDialogDrawsItsIconCentred)
{
    struct Case {
        int width, height;
        int x, y;  // (size - 32 + 1) / 2, truncated toward zero
    };
    const Case cases[] = {
        {404, 241, 186, 105}, {100, 61, 34, 15}, {33, 33, 1, 1},
        {32, 32, 0, 0},       {30, 31, 0, 0},    {20, 17, -5, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        MainDialog main;
        const QImage painted = PaintMinimized(main, {c.width, c.height});

        QImage expected(c.width, c.height, QImage::Format_ARGB32);
        expected.fill(AfxGetWidget(main.dlg.GetSafeHwnd())->palette().color(QPalette::Window));
        QPainter painter(&expected);
        painter.drawPixmap(c.x, c.y, QPixmap(main.dlg.m_hIcon->image32));
        painter.end();
        EXPECT_EQ(painted, expected);
    }
}

TEST_F(AppStartupTest, HelpKeyDoesNoHarm)
{
    MainDialog main;
    ActivateWindow(main);
    const std::vector<std::string> before = main.Snapshot();
    QTest::keyClick(main.Edit(IDC_FILE_PATH), Qt::Key_F1);
    EXPECT_TRUE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.Snapshot(), before);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(AppStartupTest, InitInstanceRunsTheDialogAndEndsWhenItClosesByAnyMeans)
{
    struct CloseCase {
        const char* name;
        void (*close)(QWidget* window);
    };
    const CloseCase cases[] = {
        {"OK", ClickOk},
        {"Esc", [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }},
        {"close box", [](QWidget* window) { window->close(); }},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModalWatcher watcher(c.close);
        EXPECT_EQ(AfxGetApp()->InitInstance(), FALSE);
        ASSERT_EQ(watcher.seen.size(), 1u);
        EXPECT_EQ(watcher.seen[0].caption, "Quorvane");
        EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
        for (const QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
    }
}

}  // namespace
