#include <algorithm>

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

#include "Controls.h"
#include "QtHost.h"
#include "QtPrompts.h"
#include "Resources.h"
#include "TextForm.h"

namespace {

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

// The patterns of a filter in Qt's form: "*.mp3" of "MP3's (*.mp3)".
QString PatternsOf(const QString& nameFilter)
{
    const auto open = nameFilter.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !nameFilter.endsWith(QLatin1Char(')')))
        return QString();
    return nameFilter.mid(open + 1, nameFilter.size() - open - 2);
}

// The filters as the dialog takes them. Qt matches the patterns in a filter's last
// parentheses and, with HideNameFilterDetails, shows the text before them: so "All Files
// (*.*) (*)" reads as the program wrote it and still matches names without a dot.
QStringList NameFilters(const FileDialogRequest& request, bool& ownDescriptions)
{
    const std::vector<std::string> nameFilters = CFileDialog::ToNameFilters(request.filter);
    const std::vector<std::string> descriptions = FilterDescriptions(request.filter);
    QStringList filters;
    ownDescriptions = descriptions.size() == nameFilters.size();
    for (std::size_t i = 0; i < nameFilters.size(); ++i) {
        const QString filter = BytesToText(nameFilters[i], TextForm::Ansi);
        if (!ownDescriptions) {
            filters << filter;
            continue;
        }
        filters << BytesToText(descriptions[i], TextForm::Ansi) + QStringLiteral(" (")
                + PatternsOf(filter) + QLatin1Char(')');
    }
    return filters;
}

// Qt's own dialog opens with its columns sized for short sizes, types and dates and cuts
// longer ones ("79....KiB"). The size, type and date columns take the width of what they
// show, and the dialog widens, within the screen, until they fit beside the name column.
void FitColumnsToContents(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return;
    QHeaderView* header = view->header();
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    QObject::connect(
        header, &QHeaderView::sectionResized, &dialog,
        [&dialog, view] {
            const int missing = view->header()->length() - view->viewport()->width();
            if (missing <= 0 || !dialog.isVisible())
                return;
            const int room = dialog.screen() != nullptr
                ? dialog.screen()->availableGeometry().width()
                : dialog.width() + missing;
            dialog.resize(std::min(dialog.width() + missing, std::max(room, dialog.width())),
                          dialog.height());
        },
        Qt::QueuedConnection);
}

}  // namespace

int CQtPrompts::MessageBox(HWND parent, const std::string& text, const std::string& caption,
                           UINT type)
{
    QMessageBox box(IconOf(type), BytesToText(caption, TextForm::Ansi),
                    BytesToText(text, TextForm::Ansi), ButtonsOf(type), AfxGetWidget(parent));
    return AnswerOf(box.exec());
}

bool CQtPrompts::ChooseFile(HWND parent, const FileDialogRequest& request, std::string& path)
{
    const std::string title = !request.title.empty() ? request.title
        : request.openFileDialog                     ? "Open"
                                                     : "Save As";
    QFileDialog dialog(AfxGetWidget(parent), BytesToText(title, TextForm::Ansi));
    dialog.setAcceptMode(request.openFileDialog ? QFileDialog::AcceptOpen
                                                : QFileDialog::AcceptSave);
    // Without OFN_FILEMUSTEXIST a typed name of a file that does not exist is accepted.
    // Only Qt's own dialog keeps that promise in open mode; a desktop's native one (GTK,
    // the portal) may take existing files only.
    const bool mustExist = (request.flags & OFN_FILEMUSTEXIST) != 0;
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!mustExist && request.openFileDialog)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    bool ownDescriptions = false;
    const QStringList filters = NameFilters(request, ownDescriptions);
    dialog.setOption(QFileDialog::HideNameFilterDetails, ownDescriptions);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    FitColumnsToContents(dialog);
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(BytesToText(request.defaultExt, TextForm::Ansi));
    if (!request.fileName.empty())
        dialog.selectFile(BytesToText(request.fileName, TextForm::FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = TextToBytes(dialog.selectedFiles().constFirst(), TextForm::FileName);
    return true;
}

CPrompts& AfxSystemPrompts()
{
    static CQtPrompts prompts;
    return prompts;
}
