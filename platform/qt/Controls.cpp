/*
 * Combo box calls and file dialog filter parsing over Qt. A CComboBox keeps its owner and control
 * id, and each operation finds the Qt widget anew through them, giving CB_ERR while there is none.
 * The filter functions split "description|patterns" pairs by one stopping rule, so their results
 * match index by index.
 */
#include "Controls.h"

#include <QComboBox>

#include "QtHost.h"
#include "QtPrompts.h"
#include "TextForm.h"
#include "Wnd.h"

void CComboBox::Attach(CWnd* owner, int id)
{
    m_pOwner = owner;
    m_nId = id;
}

namespace {

// Null also for a control of another kind, so callers need one check.
QComboBox* ComboOf(const CWnd* owner, int id)
{
    return owner != nullptr ? qobject_cast<QComboBox*>(AfxGetWidget(owner->GetDlgItem(id)))
                            : nullptr;
}

}  // namespace

int CComboBox::AddString(const std::string& text)
{
    QComboBox* combo = ComboOf(m_pOwner, m_nId);
    if (combo == nullptr)
        return CB_ERR;
    // Qt selects the first item added to an empty list; the window system does not.
    const int selected = combo->currentIndex();
    combo->addItem(BytesToText(text, TextForm::Ansi));
    // On an empty list selected is -1, which undoes Qt's own selection.
    combo->setCurrentIndex(selected);
    return combo->count() - 1;
}

int CComboBox::SetCurSel(int index)
{
    QComboBox* combo = ComboOf(m_pOwner, m_nId);
    if (combo == nullptr)
        return CB_ERR;
    const bool inRange = index >= 0 && index < combo->count();
    // An index out of range, -1 included, clears the selection and still returns CB_ERR.
    combo->setCurrentIndex(inRange ? index : -1);
    return inRange ? index : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    const QComboBox* combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? combo->currentIndex() : CB_ERR;
}

int CComboBox::GetCount() const
{
    const QComboBox* combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? combo->count() : CB_ERR;
}

namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // With no separator left, end is npos and substr takes the rest. Empty parts are kept:
        // "a||" gives "a", "", "".
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// "Description (*.mp3)" loses its own pattern list; Qt reads the one we append.
std::string DescriptionOnly(const std::string& description)
{
    // The last " (" counts: "Audio (all) (*.mp3)" becomes "Audio (all)".
    const auto open = description.rfind(" (");
    if (open != std::string::npos && !description.empty() && description.back() == ')')
        return description.substr(0, open);
    return description;
}

}  // namespace

std::vector<std::string> FilterDescriptions(const std::string& filter)
{
    std::vector<std::string> descriptions;
    const std::vector<std::string> parts = Split(filter, '|');
    // Stops at the first empty description, as the closing "||" leaves one, and drops a
    // description without patterns.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        descriptions.push_back(parts[i]);
    return descriptions;
}

std::vector<std::string> CFileDialog::ToNameFilters(const std::string& filter)
{
    std::vector<std::string> nameFilters;
    const std::vector<std::string> parts = Split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
        std::string patterns;
        for (std::string pattern : Split(parts[i + 1], ';')) {
            if (pattern == "*.*")
                pattern = "*";
            patterns += (patterns.empty() ? "" : " ") + pattern;
        }
        // "MP3 (*.mp3)|*.mp3;*.*||" gives "MP3 (*.mp3 *)".
        nameFilters.push_back(DescriptionOnly(parts[i]) + " (" + patterns + ")");
    }
    return nameFilters;
}
