#include "sync/device_panel.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <utility>

#include "store/wallet_host.h"
#include "sync/file_dialog_parts.h"
#include "sync/name_pattern.h"
#include "ui/message_layer.h"
#include "ui/path_names.h"
#include "ui/resource_library.h"
#include "ui/save_file_dialog.h"

namespace stashfolio::sync {
namespace {

constexpr char kSmallIconFile[] = ":/icons/5005/16.png";

QString filled(const QString& format, const std::vector<store::MessageArg>& args) {
    return QString::fromStdString(store::fillFormat(format.toStdString(), args));
}

// The panel goes below everything else of Qt's own dialog, across its whole width.
void placeBelow(QFileDialog& dialog, QWidget& panel) {
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(&panel, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (dialog.layout() != nullptr) {
        dialog.layout()->addWidget(&panel);
    }
}

}  // namespace

std::unique_ptr<DevicePanel> DevicePanel::attach(QFileDialog& dialog, const ui::ResourceLibrary& library,
                                                 const ui::Messages& messages, const DevicePanelSources& sources) {
    std::unique_ptr<QWidget> widget = library.loadDialog(kTemplate, &dialog);
    if (!widget) return nullptr;
    std::unique_ptr<DevicePanel> made(new DevicePanel(dialog, *widget, library, messages));
    if (!made->hasEveryControl()) return nullptr;
    placeBelow(dialog, *widget.release());  // the dialog owns the panel's widgets from here on
    dialog.setWindowIcon(QIcon(QString::fromLatin1(kSmallIconFile)));
    made->fillTexts();
    made->offerSyncFolder(sources.syncFolder ? sources.syncFolder() : QString());
    made->listDevices(sources.devices ? sources.devices() : std::vector<DeviceProfile>());
    made->connectControls();
    made->folderShown();
    return made;
}

DevicePanel::DevicePanel(QFileDialog& dialog, QWidget& panel, const ui::ResourceLibrary& library,
                         const ui::Messages& messages)
    : dialog_(dialog),
      library_(library),
      messages_(messages),
      list_(ui::control<QComboBox>(&panel, kDeviceList)),
      deviceButton_(ui::control<QPushButton>(&panel, kDeviceButton)),
      placeIcon_(ui::control<QLabel>(&panel, kPlaceIcon)),
      hint_(ui::control<QLabel>(&panel, kHintLabel)),
      syncButton_(ui::control<QPushButton>(&panel, kSyncFolderButton)),
      syncFolderEdit_(ui::control<QLineEdit>(&panel, kSyncFolderEdit)),
      where_(ui::control<QLabel>(&panel, kWhereLabel)),
      elsewhere_(ui::control<QLabel>(&panel, kElsewhereLabel)) {}

DevicePanel::~DevicePanel() = default;

bool DevicePanel::hasEveryControl() const {
    return list_ && deviceButton_ && placeIcon_ && hint_ && syncButton_ && syncFolderEdit_ && where_ && elsewhere_;
}

void DevicePanel::fillTexts() {
    hint_->setText(library_.windowText(kHintText) + QStringLiteral("  ") + library_.windowText(kHintMoreText));
    elsewhere_->setText(library_.windowText(kElsewhereText));
    placeIcon_->setPixmap(QIcon(QString::fromLatin1(kSmallIconFile)).pixmap(16, 16));
}

void DevicePanel::offerSyncFolder(const QString& folder) {
    syncFolder_ = folder;
    syncFolderEdit_->setText(QDir::toNativeSeparators(folder));
    syncButton_->setEnabled(!folder.isEmpty());
}

void DevicePanel::listDevices(std::vector<DeviceProfile> devices) {
    devices_ = std::move(devices);
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        list_->addItem(deviceLabel(devices_[i]), static_cast<int>(i));
    }
    if (!devices_.empty()) list_->setCurrentIndex(0);
    // An empty list has nothing to open or choose.
    list_->setEnabled(!devices_.empty());
    selectionChanged();
}

// " name" for a device with a folder; " name  (why not)" for one without.
QString DevicePanel::deviceLabel(const DeviceProfile& device) const {
    const std::string name = device.displayName.toStdString();
    if (device.hasSyncedFolder()) return filled(QStringLiteral(" %s"), {name});
    const std::uint32_t why = device.kind == DeviceKind::Smartphone ? kSmartphoneNoFolderText : kNoFolderText;
    return filled(QStringLiteral(" %s  %s"), {name, library_.windowText(why).toStdString()});
}

QString DevicePanel::inDeviceText(const DeviceProfile& device) const {
    return filled(library_.windowText(kInDeviceFolderText), {device.displayName.toStdString()});
}

void DevicePanel::connectControls() {
    QObject::connect(list_, &QComboBox::currentIndexChanged, &connections_, [this] { selectionChanged(); });
    QObject::connect(deviceButton_, &QPushButton::clicked, &connections_, [this] { goToSelectedDevice(); });
    QObject::connect(syncButton_, &QPushButton::clicked, &connections_, [this] { goToSyncFolder(); });
    // Every way the dialog can change its folder (typed, clicked, the side bar, back and
    // forward) ends in its folder model taking a new root.
    if (QFileSystemModel* model = folderModel(dialog_)) {
        QObject::connect(model, &QFileSystemModel::rootPathChanged, &connections_, [this] { folderShown(); });
    }
    QObject::connect(&dialog_, &QFileDialog::directoryEntered, &connections_, [this] { folderShown(); });
}

// The selected device, else the first; null when there is none.
const DeviceProfile* DevicePanel::selectedDevice() const {
    if (devices_.empty()) return nullptr;
    const int entry = list_->currentIndex() < 0 ? 0 : list_->currentIndex();
    bool isIndex = false;
    const int index = list_->itemData(entry).toInt(&isIndex);
    if (!isIndex || index < 0 || static_cast<std::size_t>(index) >= devices_.size()) return nullptr;
    return &devices_[static_cast<std::size_t>(index)];
}

void DevicePanel::selectionChanged() {
    const DeviceProfile* device = selectedDevice();
    deviceButton_->setEnabled(device != nullptr && device->hasSyncedFolder());
}

void DevicePanel::goToSelectedDevice() {
    const DeviceProfile* device = selectedDevice();
    if (device == nullptr || !device->hasSyncedFolder()) return;
    goTo(device->syncedFolder, inDeviceText(*device));
}

void DevicePanel::goToSyncFolder() {
    if (syncFolder_.isEmpty()) return;
    goTo(syncFolder_, library_.windowText(kInSyncFolderText));
}

// The dialog shows the folder's wallet files with the pattern left in its file name box, and
// the panel names the place it went to, even where an earlier device's folder holds it too.
void DevicePanel::goTo(const QString& folder, const QString& where) {
    if (!QFileInfo(folder).isDir()) {
        ui::showMissingFolder(dialog_, messages_, folder);
        return;
    }
    dialog_.setDirectory(folder);
    showMatchingFiles(dialog_, QString::fromLatin1(kWalletPattern));
    showWhere(where);
}

// The first device, in the list's order, whose folder holds the folder on show names it;
// else the sync folder when it holds it.
void DevicePanel::folderShown() {
    const QString shown = dialog_.directory().absolutePath();
    for (const DeviceProfile& device : devices_) {
        if (device.hasSyncedFolder() && ui::liesInFolder(shown, device.syncedFolder)) {
            showWhere(inDeviceText(device));
            return;
        }
    }
    showWhere(ui::liesInFolder(shown, syncFolder_) ? library_.windowText(kInSyncFolderText) : QString());
}

void DevicePanel::showWhere(const QString& text) {
    where_->setText(text);
    where_->setVisible(!text.isEmpty());
    placeIcon_->setVisible(!text.isEmpty());
    elsewhere_->setVisible(text.isEmpty());
}

}  // namespace stashfolio::sync
