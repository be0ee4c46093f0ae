#pragma once
// The device panel below the wallet open and save dialogs: the devices the desktop knows of,
// a button that takes the dialog to the chosen device's folder, one that takes it to the sync
// folder, and a line that says whether the folder on show belongs to a device or is the sync
// folder. The devices and the sync folder are read afresh each time a panel is made.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sync/device_profile.h"
#include "ui/save_file_dialog.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}

namespace stashfolio::sync {

// Where a panel gets what it offers. Either may be empty: no devices, no sync folder.
struct DevicePanelSources {
    std::function<std::vector<DeviceProfile>()> devices;
    // The sync folder; empty when there is none.
    std::function<QString()> syncFolder;
};

class DevicePanel {
public:
    static constexpr int kTemplate = 102;
    static constexpr int kDeviceList = 1001;
    static constexpr int kDeviceButton = 1002;
    static constexpr int kPlaceIcon = 1003;
    static constexpr int kHintLabel = 1004;
    static constexpr int kSyncFolderButton = 1005;
    static constexpr int kSyncFolderEdit = 1006;
    static constexpr int kWhereLabel = 1120;
    static constexpr int kElsewhereLabel = 1121;
    static constexpr int kSmallIcon = 5005;

    static constexpr std::uint32_t kInDeviceFolderText = 25000;  // %s: the device's name
    static constexpr std::uint32_t kElsewhereText = 25001;
    static constexpr std::uint32_t kHintText = 25002;
    static constexpr std::uint32_t kHintMoreText = 25003;
    static constexpr std::uint32_t kNoFolderText = 25004;
    static constexpr std::uint32_t kSmartphoneNoFolderText = 25028;
    static constexpr std::uint32_t kInSyncFolderText = 25029;
    // Said when a device's folder is not there.
    static constexpr std::uint32_t kMissingFolderMessage = ui::SaveFileDialog::kMissingFolderMessage;

    // What the file name box holds after the panel took the dialog to a folder.
    static constexpr char kWalletPattern[] = "*.stw";

    // Builds the panel into the bottom of dialog, which then owns its widgets, and gives the
    // dialog the panel's small icon. Null, and the dialog as it was, when the resource library
    // has no panel. library and messages must outlive the panel, which must not outlive dialog.
    static std::unique_ptr<DevicePanel> attach(QFileDialog& dialog, const ui::ResourceLibrary& library,
                                               const ui::Messages& messages, const DevicePanelSources& sources);
    ~DevicePanel();
    DevicePanel(const DevicePanel&) = delete;
    DevicePanel& operator=(const DevicePanel&) = delete;

    // The two buttons: the dialog goes to the selected device's folder, or to the sync folder.
    void goToSelectedDevice();
    void goToSyncFolder();

private:
    DevicePanel(QFileDialog& dialog, QWidget& panel, const ui::ResourceLibrary& library,
                const ui::Messages& messages);

    bool hasEveryControl() const;
    void fillTexts();
    void offerSyncFolder(const QString& folder);
    void listDevices(std::vector<DeviceProfile> devices);
    void connectControls();
    const DeviceProfile* selectedDevice() const;
    void selectionChanged();
    void folderShown();
    void goTo(const QString& folder, const QString& where);
    // Where the dialog is, as the panel says it; an empty text: in no device's folder.
    void showWhere(const QString& text);
    QString deviceLabel(const DeviceProfile& device) const;
    QString inDeviceText(const DeviceProfile& device) const;

    QFileDialog& dialog_;
    const ui::ResourceLibrary& library_;
    const ui::Messages& messages_;
    QComboBox* list_;
    QPushButton* deviceButton_;
    QLabel* placeIcon_;
    QLabel* hint_;
    QPushButton* syncButton_;
    QLineEdit* syncFolderEdit_;
    QLabel* where_;
    QLabel* elsewhere_;
    std::vector<DeviceProfile> devices_;
    QString syncFolder_;
    // The context of every connection, so none outlives the panel.
    QObject connections_;
};

}  // namespace stashfolio::sync
