#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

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

}  // namespace

int CQtPrompts::MessageBox(HWND parent, const std::string& text, const std::string& caption,
                           UINT type)
{
    QMessageBox box(IconOf(type), BytesToText(caption, TextForm::Ansi),
                    BytesToText(text, TextForm::Ansi), ButtonsOf(type), AfxGetWidget(parent));
    return AnswerOf(box.exec());
}

bool CQtPrompts::ChooseFile(HWND parent, const FileDialogRequest& request,
                            std::string& path)
{
    QFileDialog dialog(AfxGetWidget(parent), BytesToText(request.title, TextForm::Ansi));
    dialog.setAcceptMode(request.openFileDialog ? QFileDialog::AcceptOpen
                                                : QFileDialog::AcceptSave);
    // Without OFN_FILEMUSTEXIST a typed name of a file that does not exist is accepted.
    // Only Qt's own dialog keeps that promise in open mode; a desktop's native one (GTK,
    // the portal) may take existing files only.
    const bool mustExist = (request.flags & OFN_FILEMUSTEXIST) != 0;
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!mustExist && request.openFileDialog)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const std::string& filter : CFileDialog::ToNameFilters(request.filter))
        filters << BytesToText(filter, TextForm::Ansi);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(BytesToText(request.defaultExt, TextForm::Ansi));
    if (!request.fileName.empty())
        dialog.selectFile(BytesToText(request.fileName, TextForm::FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = TextToBytes(dialog.selectedFiles().constFirst(), TextForm::FileName);
    return true;
}
