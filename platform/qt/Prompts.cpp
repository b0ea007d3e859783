// SPDX-License-Identifier: MIT
// The seam's prompts over Qt: its message boxes and its own file dialog.
#include <algorithm>

#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

#include "Host.h"
#include "QtHost.h"
#include "TextForm.h"

namespace {

// A message box's icon (the MB_ICON bits of its type), its buttons (the low four bits) and
// the answer of each button, in Qt's terms.
template <class From, class To>
struct Row {
    From from;
    To to;
};

constexpr Row<UINT, QMessageBox::Icon> kIcons[] = {
    {MB_ICONERROR, QMessageBox::Critical},
    {MB_ICONQUESTION, QMessageBox::Question},
    {MB_ICONEXCLAMATION, QMessageBox::Warning},
    {MB_ICONINFORMATION, QMessageBox::Information},
};

constexpr Row<UINT, QMessageBox::StandardButtons> kButtons[] = {
    {MB_OK, QMessageBox::Ok},
    {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel},
    {MB_YESNOCANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    {MB_YESNO, QMessageBox::Yes | QMessageBox::No},
};

// Any other button, and Escape or the close box, is Cancel.
constexpr Row<int, int> kAnswers[] = {
    {QMessageBox::Ok, IDOK},
    {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

// The row's value for `from`, or `otherwise` where no row has it.
template <class From, class To, std::size_t N>
To Look(const Row<From, To> (&rows)[N], From from, To otherwise)
{
    for (const Row<From, To>& row : rows) {
        if (row.from == from)
            return row.to;
    }
    return otherwise;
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

QStringList AfxToNameFilters(const std::vector<FileFilter>& filters)
{
    // Qt matches the patterns in a filter's last parentheses and, with
    // HideNameFilterDetails, shows the text before them: so "All Files (*.*) (*)" reads as
    // the program wrote it and still matches names without a dot, since Qt matches "*.*"
    // only against names with one.
    QStringList nameFilters;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns)
            patterns << BytesToText(pattern == "*.*" ? "*" : pattern, TextForm::Text);
        nameFilters << BytesToText(filter.description, TextForm::Text) + QStringLiteral(" (")
                + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return nameFilters;
}

namespace host {

int ShowMessageBox(HWND parent, const std::string& text, const std::string& caption, UINT type)
{
    QMessageBox box(
        Look(kIcons, type & MB_ICONMASK, QMessageBox::NoIcon),
        BytesToText(caption, TextForm::FileName), BytesToText(text, TextForm::FileName),
        Look(kButtons, type & MB_TYPEMASK, QMessageBox::StandardButtons(QMessageBox::Ok)),
        AfxGetWidget(parent));
    return Look(kAnswers, box.exec(), IDCANCEL);
}

bool ChooseFile(HWND parent, const FileDialogRequest& request,
                const std::vector<FileFilter>& filters, std::string& path)
{
    const std::string title = !request.title.empty() ? request.title
        : request.openFileDialog                     ? "Open"
                                                     : "Save As";
    QFileDialog dialog(AfxGetWidget(parent), BytesToText(title, TextForm::Text));
    dialog.setAcceptMode(request.openFileDialog ? QFileDialog::AcceptOpen
                                                : QFileDialog::AcceptSave);
    // Without OFN_FILEMUSTEXIST a typed name of a file that does not exist is accepted.
    // Only Qt's own dialog keeps that promise in open mode; a desktop's native one (GTK,
    // the portal) may take existing files only.
    const bool mustExist = (request.flags & OFN_FILEMUSTEXIST) != 0;
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!mustExist && request.openFileDialog)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (!filters.empty())
        dialog.setNameFilters(AfxToNameFilters(filters));
    FitColumnsToContents(dialog);
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(BytesToText(request.defaultExt, TextForm::Text));
    if (!request.fileName.empty())
        dialog.selectFile(BytesToText(request.fileName, TextForm::FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Qt's dialog names a file whose name is no UTF-8 by lossy text: the name on disk.
    path = FileNameOnDisk(dialog.selectedFiles().constFirst());
    return true;
}

}  // namespace host
