#pragma once
// Every command id and private message number of the program, by name. Command ids are the
// data of the QActions of menus, toolbar and accelerators; the one router of the main window
// switches on them. The numbers are stable: the resource library's menus and accelerator table
// name commands by these numbers.

namespace stashfolio::ui::commands {

// ---- Commands ----

// A change notification of the notes editor (its control id): refresh the toolbar now.
inline constexpr int kNotesEditorChanged = 2005;

inline constexpr int kWalletOptions = 40000;
inline constexpr int kChangePassword = 40001;
inline constexpr int kFind = 40002;
inline constexpr int kFindNext = 40003;
inline constexpr int kPlaySound = 40004;
inline constexpr int kShowHiddenButton = 40005;  // toolbar check button: acts on its new state
inline constexpr int kDeviceManager = 40006;
inline constexpr int kCardMenu = 40007;          // toolbar drop-down button
inline constexpr int kToggleHidden = 40008;      // menu entry: toggles and sets the button
inline constexpr int kNotesTextSize0 = 40010;    // notes text size levels 0 (smallest) ...
inline constexpr int kNotesTextSize1 = 40011;
inline constexpr int kNotesTextSize2 = 40012;
inline constexpr int kNotesTextSize3 = 40013;
inline constexpr int kNotesTextSize4 = 40014;    // ... to 4 (largest)
inline constexpr int kLockToggle = 40020;        // toolbar: lock when unlocked, else unlock
inline constexpr int kEditModeButton = 40021;    // toolbar check button: acts on its new state

inline constexpr int kUserGuide = 40100;
inline constexpr int kAbout = 40101;
inline constexpr int kHomePage = 40102;

inline constexpr int kDelete = 40200;
inline constexpr int kRename = 40201;
inline constexpr int kInsertTime = 40202;
inline constexpr int kInsertDate = 40203;
inline constexpr int kSelectAll = 40204;

inline constexpr int kLock = 40300;
inline constexpr int kExport = 40301;
inline constexpr int kOpenWallet = 40302;
inline constexpr int kSaveCopy = 40303;
inline constexpr int kUnlock = 40304;
inline constexpr int kExit = 40306;
inline constexpr int kMergeWallet = 40310;
inline constexpr int kRestoreVersion = 40311;

inline constexpr int kWalletHealth = 40420;

inline constexpr int kEditCard = 40400;          // enter edit mode unless already there
inline constexpr int kToggleEditMode = 40401;    // acts on the edit button's state before it
inline constexpr int kProperties = 40402;
inline constexpr int kCopyHiddenValue = 40403;  // the open card's first hidden value, unseen

inline constexpr int kNewCard = 40500;
inline constexpr int kNewCategory = 40501;
inline constexpr int kNewWallet = 40502;
inline constexpr int kInstallForms = 40503;
// Reserved file commands: available while a wallet is open, but no action is bound to them
// and no menu offers them.
inline constexpr int kPageSetup = 40505;
inline constexpr int kPrint = 57607;

inline constexpr int kRecentWallet0 = 40700;     // recent wallets 0 (most recent) ...
inline constexpr int kRecentWallet3 = 40703;     // ... to 3
inline constexpr int kWebHelp = 40704;
inline constexpr int kRebuild = 40705;           // bypasses the availability test
inline constexpr int kInsertDateTime = 40706;
inline constexpr int kInsertWebPrefix = 40707;
inline constexpr int kInsertUserName = 40708;

inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kUndo = 57643;

// Items of the window's system menu, for their status help.
inline constexpr int kSystemSize = 61440;
inline constexpr int kSystemMove = 61456;
inline constexpr int kSystemMinimize = 61472;
inline constexpr int kSystemMaximize = 61488;
inline constexpr int kSystemClose = 61536;
inline constexpr int kSystemRestore = 61728;

inline constexpr int kRecentWalletCount = kRecentWallet3 - kRecentWallet0 + 1;
inline constexpr int kNotesTextSizeLevels = kNotesTextSize4 - kNotesTextSize0 + 1;

// ---- Private messages ----
// Posted (queued) so that they run after the handler that caused them has returned.

inline constexpr int kMsgWalletOpened = 3026;       // a wallet was opened or created
inline constexpr int kMsgShowCard = 3027;           // show card (id) in the card pane
inline constexpr int kMsgAskWalletAgain = 3047;     // ask again which wallet to open
inline constexpr int kMsgLockBroadcast = 3049;      // to the registered dialog: close as cancelled
inline constexpr int kMsgApplyPaneMode = 5034;      // card pane: apply its mode after a load
inline constexpr int kMsgCommitFieldEditor = 5035;  // card pane: commit the field editor
inline constexpr int kMsgLockChanged = 6034;        // the wallet's locked state changed
inline constexpr int kMsgRenameTreeItem = 6042;     // focus the tree and rename an item
inline constexpr int kMsgRenameListItem = 6043;     // focus the contents view and rename an item
inline constexpr int kMsgCompanionNotice = 8224;    // to the companion sync program: file closed

}  // namespace stashfolio::ui::commands
