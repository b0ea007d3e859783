// SPDX-License-Identifier: MIT
#include "Template.h"

#include <string>

#include "Native.h"
#include "NativeStyles.h"

namespace {

using namespace nativestyle;

// Our style bits and the window system's, one row each; a row applies when the control
// is of its kind (or of any kind for the common window styles).
struct StyleRow {
    DWORD ours;
    std::uint32_t native;
};

constexpr StyleRow kWindowStyles[] = {
    {WS_TABSTOP, kTabStop},
    {WS_GROUP, kGroup},
    {WS_BORDER, kBorder},
    {WS_VSCROLL, kVScroll},
};

constexpr StyleRow kEditStyles[] = {
    {ES_AUTOHSCROLL, kEditAutoHScroll},
    {ES_MULTILINE, kEditMultiLine},
    {ES_READONLY, kEditReadOnly},
    {ES_WANTRETURN, kEditWantReturn},
};

constexpr StyleRow kComboStyles[] = {
    {CBS_DROPDOWNLIST, kComboDropDownList},
    {CBS_SORT, kComboSort},
};

constexpr StyleRow kStaticStyles[] = {
    {SS_NOPREFIX, kStaticNoPrefix},
};

constexpr StyleRow kDialogStyles[] = {
    {DS_MODALFRAME, kModalFrame},   {WS_POPUP, kPopup},           {WS_CAPTION, kCaption},
    {WS_SYSMENU, kSysMenu},         {WS_VISIBLE, kVisible},       {WS_MINIMIZEBOX, kMinimizeBox},
    {WS_MAXIMIZEBOX, kMaximizeBox}, {WS_THICKFRAME, kThickFrame},
};

template <std::size_t N>
std::uint32_t Translate(DWORD style, const StyleRow (&rows)[N])
{
    std::uint32_t native = 0;
    for (const StyleRow& row : rows) {
        if ((style & row.ours) != 0)
            native |= row.native;
    }
    return native;
}

// The predefined class of each kind of control; a static picture is a static control
// with SS_ICON.
struct ClassRow {
    ControlKind kind;
    std::uint16_t ordinal;
};

constexpr ClassRow kControlClasses[] = {
    {ControlKind::Static, kClassStatic},     {ControlKind::Icon, kClassStatic},
    {ControlKind::Edit, kClassEdit},         {ControlKind::Button, kClassButton},
    {ControlKind::ComboBox, kClassComboBox},
};

std::uint16_t ClassOf(ControlKind kind)
{
    for (const ClassRow& row : kControlClasses) {
        if (row.kind == kind)
            return row.ordinal;
    }
    return kClassStatic;
}

class Writer {
public:
    std::vector<std::uint16_t> words;

    void Word(std::uint16_t w) { words.push_back(w); }
    void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
    void Dword(std::uint32_t d)
    {
        Word(static_cast<std::uint16_t>(d & 0xFFFF));
        Word(static_cast<std::uint16_t>(d >> 16));
    }
    void Text(const std::string& text)
    {
        for (const char16_t c : native::Widen(text))
            Word(static_cast<std::uint16_t>(c));
        Word(0);
    }
    void Ordinal(std::uint16_t ordinal)
    {
        Word(0xFFFF);
        Word(ordinal);
    }
    // Every item of a template starts on a DWORD boundary.
    void AlignToDword()
    {
        if (words.size() % 2 != 0)
            Word(0);
    }
};

// "MS Sans Serif" is a bitmap face, drawn for 96 and 120 DPI: past those it stops
// growing (at 144 and 192 DPI alike its 8 points are 20 pixels high), and a dialog in it
// with it. Above 120 DPI a dialog takes its TrueType twin, "Microsoft Sans Serif", of the
// same widths, which the system scales to any DPI (Wine, which has no such face, takes
// one of Arial's metrics for it: Liberation Sans).
struct FaceAtHighDpi {
    const char* face;
    const char* scalable;
};
constexpr FaceAtHighDpi kFacesAtHighDpi[] = {{"MS Sans Serif", "Microsoft Sans Serif"}};
constexpr int kLargestBitmapFaceDpi = 120;

std::string FaceFor(const char* face, int dpi)
{
    const std::string given = face != nullptr ? face : "";
    if (dpi <= kLargestBitmapFaceDpi)
        return given;
    for (const FaceAtHighDpi& row : kFacesAtHighDpi) {
        if (given == row.face)
            return row.scalable;
    }
    return given;
}

// The accessibility of the window system names an edit or a list by the static text
// before it in tab order, even an invisible one, where the control's own text means
// nothing; a button it names by its own text (DialogWindow.cpp gives it its name).
bool NamedByLabel(const ControlTemplate& control)
{
    return control.accessibleName != nullptr
        && (control.kind == ControlKind::Edit || control.kind == ControlKind::ComboBox);
}

void WriteControl(Writer& out, const ControlTemplate& control,
                  std::uint32_t (*styleOf)(const ControlTemplate&))
{
    out.AlignToDword();
    out.Dword(0);  // help ID
    out.Dword(0);  // extended style
    out.Dword(styleOf(control));
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.cx);
    out.Short(control.cy);
    out.Dword(static_cast<std::uint32_t>(control.id));
    out.Ordinal(ClassOf(control.kind));
    if (control.kind == ControlKind::Icon)
        out.Ordinal(static_cast<std::uint16_t>(control.iconId));
    else
        out.Text(control.text != nullptr ? control.text : "");
    out.Word(0);  // no creation data
}

}  // namespace

std::uint32_t NativeControlStyle(const ControlTemplate& control)
{
    std::uint32_t style = kChild | kVisible | Translate(control.style, kWindowStyles);
    switch (control.kind) {
    case ControlKind::Edit:
        style |= Translate(control.style, kEditStyles);
        break;
    case ControlKind::Button:
        style |= (control.style & BS_DEFPUSHBUTTON) != 0 ? kButtonDefPush : kButtonPush;
        break;
    case ControlKind::ComboBox:
        style |= Translate(control.style, kComboStyles);
        break;
    case ControlKind::Icon:
        style |= kStaticIcon;
        break;
    case ControlKind::Static:
        style |= kStaticLeft | Translate(control.style, kStaticStyles);
        break;
    }
    return style;
}

std::uint32_t NativeDialogStyle(DWORD style)
{
    return kSetFont | Translate(style, kDialogStyles);
}

std::uint32_t NativeDialogExStyle(DWORD style)
{
    return (style & WS_EX_APPWINDOW) != 0 ? kExAppWindow : 0;
}

namespace {

// An invisible label that names the control after it.
ControlTemplate NameLabel(const ControlTemplate& control)
{
    ControlTemplate label{
        -1, ControlKind::Static, control.accessibleName, SS_NOPREFIX, control.x, control.y, 0, 0};
    return label;
}

std::uint32_t NativeLabelStyle(const ControlTemplate& label)
{
    return NativeControlStyle(label) & ~kVisible;
}

}  // namespace

std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialog)
{
    std::size_t labels = 0;
    for (std::size_t i = 0; i < dialog.controlCount; ++i)
        labels += NamedByLabel(dialog.controls[i]) ? 1 : 0;
    Writer out;
    out.Word(1);       // version
    out.Word(0xFFFF);  // the signature of the extended form
    out.Dword(0);      // help ID
    out.Dword(NativeDialogExStyle(dialog.style));
    out.Dword(NativeDialogStyle(dialog.style));
    out.Word(static_cast<std::uint16_t>(dialog.controlCount + labels));
    out.Short(0);  // x, y: the layer centres the window once it is made
    out.Short(0);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(dialog.caption != nullptr ? dialog.caption : "");
    out.Word(static_cast<std::uint16_t>(dialog.pointSize));
    out.Word(400);     // normal weight
    out.Word(0x0100);  // not italic; charset 1, the default
    out.Text(FaceFor(dialog.fontName, native::SystemDpi()));
    for (std::size_t i = 0; i < dialog.controlCount; ++i) {
        if (NamedByLabel(dialog.controls[i]))
            WriteControl(out, NameLabel(dialog.controls[i]), NativeLabelStyle);
        WriteControl(out, dialog.controls[i], NativeControlStyle);
    }
    return out.words;
}
