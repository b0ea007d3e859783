/*
 * Appends items to a menu's own list and to its native menu, if any.
 */
#include "Wnd.h"

BOOL CMenu::AppendMenu(UINT flags, UINT id, const std::string& text)
{
    m_items.push_back({flags, id, (flags & MF_SEPARATOR) != 0 ? std::string() : text});
    return m_pNative != nullptr ? m_pNative->Append(m_items.back()) : TRUE;
}
