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

namespace {

// Rounded a * b / c, for non-negative a, as the window system scales dialog units.
int MulDiv(int a, int b, int c)
{
    return (a * b + c / 2) / c;
}

}  // namespace

PixelRect DialogUnitsToPixels(int baseWidth, int baseHeight, int x, int y, int cx, int cy)
{
    return {MulDiv(x, baseWidth, 4), MulDiv(y, baseHeight, 8), MulDiv(cx, baseWidth, 4),
            MulDiv(cy, baseHeight, 8)};
}

const ResourceTable& AfxGetResources()
{
    const CWinApp* app = AfxGetApp();
    if (app != nullptr && app->GetResources() != nullptr)
        return *app->GetResources();
    return AfxGetModuleResources();
}
