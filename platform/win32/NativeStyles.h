// SPDX-License-Identifier: MIT
#pragma once
// The window system's own style bits and control classes, as a dialog template holds
// them (private to the layer). The shared templates use bits of their own, which
// Template.cpp translates into these; Native.cpp checks each value against <windows.h>.

#include <cstdint>

namespace nativestyle {

constexpr std::uint32_t kChild = 0x40000000;
constexpr std::uint32_t kPopup = 0x80000000;
constexpr std::uint32_t kVisible = 0x10000000;
constexpr std::uint32_t kCaption = 0x00C00000;
constexpr std::uint32_t kBorder = 0x00800000;
constexpr std::uint32_t kVScroll = 0x00200000;
constexpr std::uint32_t kSysMenu = 0x00080000;
constexpr std::uint32_t kThickFrame = 0x00040000;
constexpr std::uint32_t kGroup = 0x00020000;
constexpr std::uint32_t kTabStop = 0x00010000;
constexpr std::uint32_t kMinimizeBox = 0x00020000;
constexpr std::uint32_t kMaximizeBox = 0x00010000;

constexpr std::uint32_t kSetFont = 0x40;
constexpr std::uint32_t kModalFrame = 0x80;

constexpr std::uint32_t kExAppWindow = 0x00040000;

constexpr std::uint32_t kEditAutoHScroll = 0x0080;
constexpr std::uint32_t kEditMultiLine = 0x0004;
constexpr std::uint32_t kEditReadOnly = 0x0800;
constexpr std::uint32_t kEditWantReturn = 0x1000;
constexpr std::uint32_t kButtonPush = 0x0000;
constexpr std::uint32_t kButtonDefPush = 0x0001;
constexpr std::uint32_t kComboDropDownList = 0x0003;
constexpr std::uint32_t kComboSort = 0x0100;
constexpr std::uint32_t kStaticLeft = 0x0000;
constexpr std::uint32_t kStaticIcon = 0x0003;
constexpr std::uint32_t kStaticNoPrefix = 0x0080;

// The predefined control classes, by the ordinals a template names them with.
constexpr std::uint16_t kClassButton = 0x0080;
constexpr std::uint16_t kClassEdit = 0x0081;
constexpr std::uint16_t kClassStatic = 0x0082;
constexpr std::uint16_t kClassComboBox = 0x0085;

}  // namespace nativestyle
