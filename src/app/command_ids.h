#pragma once

// The numbers of the main window's commands: menu items, accelerators and the two spare
// numbers that are only enabled and greyed with the connection. Undo, Redo and Verify came
// after the others and took numbers of their own (130 to 132). What each command does is
// its row in command_table.cpp.

namespace tarn::cmd {

inline constexpr int kNew = 101;
inline constexpr int kOpen = 102;
inline constexpr int kSave = 103;
inline constexpr int kSaveAs = 104;
inline constexpr int kOpenLib = 126;
inline constexpr int kExit = 106;
inline constexpr int kClose = 2;
inline constexpr int kConnect = 107;
inline constexpr int kDisconnect = 108;
inline constexpr int kRead = 109;
inline constexpr int kWrite = 100;
inline constexpr int kVerify = 132;
inline constexpr int kRunStop = 111;
inline constexpr int kSpare112 = 112;
inline constexpr int kSpare113 = 113;
inline constexpr int kOnlineChangeMode = 129;
inline constexpr int kFlashInfo = 127;
inline constexpr int kFlashWrite = 128;
inline constexpr int kPort = 1103;
inline constexpr int kReceiveFrame = 701;
inline constexpr int kSendFrame = 702;
inline constexpr int kAbout = 114;
inline constexpr int kTab = 119;
inline constexpr int kDelete = 120;
inline constexpr int kEnter = 122;
inline constexpr int kUndo = 130;
inline constexpr int kRedo = 131;
inline constexpr int kExportDissector = 133;

}  // namespace tarn::cmd
