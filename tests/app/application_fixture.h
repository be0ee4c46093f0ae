#pragma once
// The program started on a settings folder of its own, its message boxes recorded, and a
// wallet made by the store for it to open.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <string>

#include "app/application.h"
#include "app/wallet_commands.h"
#include "ui/message_layer.h"
#include "support/recording_message_layer.h"
#include "ui/resource_library.h"
#include "forms/card_forms.h"
#include "options/start_choice.h"
#include "store/payload_buffer.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "support/fake_clock.h"
#include "support/memory_device_service.h"
#include "support/temp_folder.h"

namespace stashfolio::app {

// Records every box, and lets a test act while a box is up (as the user or a timer might).
class HookedMessageLayer final : public ui::MessageLayer {
public:
    explicit HookedMessageLayer(ui::RecordingMessageLayer& recorder) : recorder_(recorder) {}
    std::function<void(const ui::MessageBoxRequest&)> whileShown;

    ui::MessageAnswer present(QWidget* owner, const ui::MessageBoxRequest& box) override {
        if (whileShown) whileShown(box);
        return recorder_.present(owner, box);
    }

private:
    ui::RecordingMessageLayer& recorder_;
};

// The entry of the menu bar's menus that carries command, as the user would pick it; none
// when no menu has it.
inline QAction* menuBarEntry(QMenuBar& bar, int command) {
    for (QMenu* menu : bar.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (!action->menu() && action->data().toInt() == command) return action;
        }
    }
    return nullptr;
}

class ApplicationTest : public ::testing::Test {
protected:
    testing::TempFolder config;
    testing::FakeClock clock;
    ui::RecordingMessageLayer messages;
    HookedMessageLayer boxes{messages};
    int guidesShown = 0;
    // What the first-run guide answers: by default the offer of the automatic lock is declined.
    std::function<bool(const ui::ResourceLibrary&)> guideAnswer;
    bool shift = false;
    // What the password prompt answers; the wallet is unlocked with the right password.
    bool passwordGiven = false;
    int passwordPrompts = 0;
    // The program's own password prompt, for the user to type into, in place of the answer above.
    bool realPasswordPrompt = false;
    // The start choice and its dialogs: by default the user leaves.
    options::StartChoice startAnswer = options::StartChoice::Leave;
    std::optional<QString> chosenPath;
    std::optional<std::string> newPassword;
    int startChoices = 0;
    std::string currentPassword = kPassword;
    std::optional<std::uint32_t> chosenForm;
    std::uint32_t chooserOffered = 0;
    std::optional<CategoryEdit> categoryAnswer;
    std::vector<std::pair<CategoryEdit, bool>> categoryDialogs;
    // The files the program works on; the system's when none.
    store::FileSystem* files = nullptr;
    // What hands addresses to the desktop; xdg-open when empty.
    QString addressOpener;
    // The addresses handed to the desktop.
    std::vector<QUrl> openedUrls;
    // The desktop's devices: none, and no device manager, unless a test adds them.
    testing::MemoryDeviceService devices;
    // One second of the clipboard's countdown.
    std::chrono::milliseconds clipboardTick = std::chrono::seconds(1);
    // The monotonic milliseconds of key handling (the Enter guard); the system's when empty.
    std::function<std::int64_t()> keyMilliseconds;

    ApplicationSeams seams() {
        platform::XdgEnvironment environment;
        environment.configHome = config.path().string();
        environment.home = config.path().string();
        ApplicationSeams made{boxes, {},
                              [this](const ui::ResourceLibrary& library) {
                                  ++guidesShown;
                                  return guideAnswer && guideAnswer(library);
                              },
                              [this] { return shift; }, environment, {}, {}, &clock};
        made.dialogs.choices = {[this] {
                                    ++startChoices;
                                    return startAnswer;
                                },
                                [this] { return chosenPath; }, [this] { return chosenPath; },
                                [this] { return newPassword; }};
        made.files = files;
        made.devices = &devices;
        made.clipboardTick = clipboardTick;
        made.milliseconds = keyMilliseconds;
        made.addressOpener = addressOpener;
        // Addresses are recorded, unless a test hands them to a desktop opener of its own.
        if (addressOpener.isEmpty()) {
            made.openUrl = [this](const QUrl& url) {
                openedUrls.push_back(url);
                return true;
            };
        }
        made.dialogs.copyPath = [this] { return chosenPath; };
        made.dialogs.currentPassword = [this]() -> std::optional<std::string> {
            ++passwordPrompts;
            if (!passwordGiven) return std::nullopt;
            return currentPassword;
        };
        made.dialogs.chooseForm = [this](std::uint32_t form, const QString&) -> std::optional<std::uint32_t> {
            chooserOffered = form;
            return chosenForm;
        };
        made.dialogs.editCategory = [this](const CategoryEdit& values, bool isNew) -> std::optional<CategoryEdit> {
            categoryDialogs.push_back({values, isNew});
            return categoryAnswer;
        };
        if (realPasswordPrompt) return made;
        made.confirmPassword = [this](store::WalletFile& wallet) {
            ++passwordPrompts;
            return passwordGiven && wallet.checkPassword(kPassword, true);
        };
        return made;
    }

    static constexpr const char* kPassword = "secret";

    // Runs what was posted, and what that posted in turn (opening a card takes two steps).
    static void settle() {
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
    }
};

}  // namespace stashfolio::app
