#include "Resources.h"

#include "WinApp.h"

const DialogTemplate* ResourceTable::FindDialog(int id) const
{
    for (std::size_t i = 0; i < dialogCount; ++i) {
        if (dialogs[i]->id == id)
            return dialogs[i];
    }
    return nullptr;
}

const char* ResourceTable::FindString(int id) const
{
    for (std::size_t i = 0; i < stringCount; ++i) {
        if (strings[i].id == id)
            return strings[i].text;
    }
    return nullptr;
}

const IconResource* ResourceTable::FindIcon(int id) const
{
    for (std::size_t i = 0; i < iconCount; ++i) {
        if (icons[i].id == id)
            return &icons[i];
    }
    return nullptr;
}

const ResourceTable& AfxGetResources()
{
    const CWinApp* app = AfxGetApp();
    if (app != nullptr && app->GetResources() != nullptr)
        return *app->GetResources();
    return AfxGetModuleResources();
}
