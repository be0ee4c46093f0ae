#include "sync/linux_device_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>

#include "sync/device_sync.h"
#include "support/temp_folder.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace stashfolio::sync {

inline void PrintTo(const MountedDevice& device, std::ostream* out) {
    *out << '{' << device.name.toStdString() << ", " << device.root.toStdString() << '}';
}

namespace {

using namespace std::chrono_literals;

// Runs its work when the scope ends, passed or failed.
struct AtEnd {
    std::function<void()> run;
    ~AtEnd() { run(); }
};

QString qPath(const testing::TempFolder& folder, const char* name = "") {
    return QString::fromStdString(folder.file(name));
}

void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Sources with nothing of the machine in them: no mounts, no virtual file system, no file
// manager, and programs recorded instead of started.
struct RecordedStart {
    QString program;
    QStringList arguments;
};
LinuxDeviceSources isolated(std::vector<MountEntry> mounts, std::vector<RecordedStart>* started = nullptr) {
    LinuxDeviceSources sources;
    sources.mounts = [mounts] { return mounts; };
    sources.gvfsFolder = QString();
    sources.timeLimit = 60s;  // a reading in memory ends at once; the limit never counts here
    sources.desktop = {};
    sources.startProgram = [started](const QString& program, const QStringList& arguments) {
        if (started) started->push_back({program, arguments});
        return true;
    };
    return sources;
}

TEST(MountedDevicesTest, TheDesktopsDrivesAndPhonesAreDevicesAndTheSystemsMountsAreNot) {
    testing::TempFolder runtime;
    const QString gvfs = qPath(runtime, "gvfs");
    for (const char* entry : {"mtp:host=Acme_Phone_X_0123", "gphoto2:host=%5Busb%3A001%2C007%5D",
                              "smb-share:server=nas,share=docs", "sftp:host=server"}) {
        ASSERT_TRUE(QDir().mkpath(gvfs + '/' + entry));
    }
    const std::vector<MountEntry> mounts = {
        {"/", "", true},  // a system started from a stick
        {"/boot/efi", "EFI", true},
        {"/home", "", true},
        {"/media/ann/MY STICK", "", false},
        {"/run/media/ann/0A1B-2C3D", "CAMERA", false},
        {"/media", "", false},
        {"/mnt/usb", "", true},
        {"/mnt/data", "DATA", false},
        {"/run/user/1000/gvfs", "", false},
        {"/run/media/ann/Phone Card", "", false},
    };
    LinuxDeviceSources sources = isolated(mounts);
    sources.gvfsFolder = gvfs;
    LinuxDeviceService service(sources);
    DeviceSync devices(service, "/home/ann");
    ASSERT_TRUE(devices.readProfiles());

    std::vector<MountedDevice> seen;
    for (const DeviceProfile& profile : devices.profiles()) {
        seen.push_back({profile.displayName, profile.syncedFolder});
        EXPECT_EQ(profile.kind, DeviceKind::Other);
    }
    std::vector<MountedDevice> expected = {
        {"MY STICK", "/media/ann/MY STICK"},
        {"CAMERA", "/run/media/ann/0A1B-2C3D"},
        {"usb", "/mnt/usb"},
        {"Phone Card", "/run/media/ann/Phone Card"},
    };
    // The virtual file system's entries come in the folder's order.
    std::vector<MountedDevice> phones = {
        {"Acme Phone X 0123", gvfs + "/mtp:host=Acme_Phone_X_0123"},
        {"[usb:001,007]", gvfs + "/gphoto2:host=%5Busb%3A001%2C007%5D"},
    };
    ASSERT_GE(seen.size(), expected.size());
    std::vector<MountedDevice> seenPhones(seen.begin() + static_cast<long>(expected.size()), seen.end());
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
    std::sort(seenPhones.begin(), seenPhones.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::sort(phones.begin(), phones.end(), [](auto& a, auto& b) { return a.name < b.name; });
    EXPECT_EQ(seenPhones, phones);
}

TEST(MountedDevicesTest, AVirtualFileSystemEntryReadsAsTheDevicesName) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"mtp:host=SAMSUNG_SAMSUNG_Android_R58M12", "SAMSUNG SAMSUNG Android R58M12"},
        {"mtp:host=%5Busb%3A002%2C005%5D", "[usb:002,005]"},
        {"gphoto2:host=Canon_Inc._Canon_Digital_Camera", "Canon Inc. Canon Digital Camera"},
        {"afc:host=00008030-001A,port=3", "00008030-001A"},
        {"mtp:", "mtp:"},
    };
    for (const auto& [entry, name] : cases) EXPECT_EQ(readableGvfsName(entry), name) << entry.toStdString();
}

// A source that blocks until the test lets it go, as a mount that does not answer does.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;

    void release() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(MountedDevicesTest, AReadingThatHangsGivesNothingAndIsNotStartedAgainWhileItRuns) {
    auto gate = std::make_shared<Gate>();
    const AtEnd releaseAtEnd{[gate] { gate->release(); }};
    LinuxDeviceSources sources = isolated({});
    sources.timeLimit = 50ms;
    sources.mounts = [gate] {
        std::unique_lock lock(gate->mutex);
        ++gate->entered;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&gate] { return gate->open; });
        return std::vector<MountEntry>{{"/media/ann/LATE", "", false}};
    };
    LinuxDeviceService service(sources);
    DeviceSync devices(service, "/home/ann");

    EXPECT_FALSE(devices.readProfiles());
    EXPECT_EQ(devices.profileCount(), 0);
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&gate] { return gate->entered == 1; });
    }
    // The reading still hangs: the next one gives nothing and asks no file system again.
    EXPECT_FALSE(devices.readProfiles());
    {
        const std::lock_guard lock(gate->mutex);
        EXPECT_EQ(gate->entered, 1);
    }
    // Once it ends, the devices are read again.
    gate->release();
    while (!devices.readProfiles()) QThread::yieldCurrentThread();
    EXPECT_EQ(devices.profile(0)->syncedFolder, "/media/ann/LATE");
}

// A desktop with its lists and entries in a folder of the test, programs in its "bin".
class FileManagerTest : public ::testing::Test {
protected:
    testing::TempFolder root;
    DesktopFolders folders{{qPath(root, "config")}, {qPath(root, "data")}, {}, {qPath(root, "bin")}};

    void SetUp() override {
        writeFile(qPath(root, "bin/nemo"), "#!/bin/sh\n", true);
        writeFile(qPath(root, "bin/thunar"), "#!/bin/sh\n", true);
        writeFile(qPath(root, "bin/not-runnable"), "#!/bin/sh\n");
        entry("nemo.desktop", "Exec=nemo %U\n");
        entry("thunar.desktop", "Exec=thunar --daemon=no %F\n");
        entry("hidden.desktop", "Exec=nemo %U\nHidden=true\n");
        entry("broken.desktop", "Exec=not-runnable %U\n");
        entry("missing.desktop", "Exec=no-such-program %U\n");
    }
    void entry(const QString& id, const QByteArray& lines) {
        writeFile(qPath(root, "data/applications/") + id, "[Desktop Entry]\nType=Application\nName=Files\n" + lines);
    }
    void list(const char* path, const char* group, const char* ids) {
        writeFile(qPath(root, path), QByteArray("[") + group + "]\ntext/plain=thunar.desktop\ninode/directory=" + ids + "\n");
    }
};

TEST_F(FileManagerTest, TheDesktopsChoiceIsTheFirstOneInstalled) {
    EXPECT_FALSE(findFileManager(folders)) << "nothing set or known";

    list("data/applications/mimeinfo.cache", "MIME Cache", "thunar.desktop;");
    EXPECT_EQ(findFileManager(folders)->program, qPath(root, "bin/thunar"));

    list("config/mimeapps.list", "Default Applications", "missing.desktop;hidden.desktop;broken.desktop;nemo.desktop;");
    const std::optional<FileManager> manager = findFileManager(folders);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->program, qPath(root, "bin/nemo"));
    EXPECT_EQ(manager->arguments, QStringList{"%U"});

    // The desktop's own list comes before the common one.
    list("config/x-cinnamon-mimeapps.list", "Default Applications", "thunar.desktop");
    folders.desktops = {"x-cinnamon"};
    EXPECT_EQ(findFileManager(folders)->program, qPath(root, "bin/thunar"));
}

TEST_F(FileManagerTest, APathWithSpacesReachesTheProgramAsOneArgument) {
    const QString program = qPath(root, "Device Tools/file manager");
    const QString out = qPath(root, "arguments.txt");
    writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out.toUtf8() + ".part' && mv '" + out.toUtf8() +
                           ".part' '" + out.toUtf8() + "'\n",
              true);
    entry("tools.desktop", "Exec=\"" + program.toUtf8() + "\" --new-window %U\n");
    list("config/mimeapps.list", "Default Applications", "tools.desktop");

    std::vector<RecordedStart> started;
    LinuxDeviceSources sources = isolated({{"/media/ann/MY STICK", "", false}}, &started);
    sources.desktop = folders;
    LinuxDeviceService service(sources);
    DeviceSync devices(service, "/home/ann");
    EXPECT_EQ(devices.findDeviceManager(), program);
    devices.startDeviceManager();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, program);
    EXPECT_EQ(started[0].arguments, (QStringList{"--new-window", "/media/ann/MY STICK"}));

    // Started for real, the program is given the two arguments.
    ASSERT_TRUE(LinuxDeviceSources::startDetached(started[0].program, started[0].arguments));
    while (!QFile::exists(out)) QThread::msleep(10);
    QFile given(out);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    EXPECT_EQ(given.readAll(), "2\n--new-window\n/media/ann/MY STICK\n");
}

TEST(ExecLineTest, WordsAndFieldCodes) {
    struct Case {
        QString exec;
        std::optional<QStringList> words;
        QStringList forFolder;  // the arguments after the program for "/media/My Stick"
    };
    const QString folder = "/media/My Stick";
    const std::vector<Case> cases = {
        {"nautilus --new-window %U", QStringList{"nautilus", "--new-window", "%U"}, {"--new-window", folder}},
        {"\"/opt/My Files/fm\" %f", QStringList{"/opt/My Files/fm", "%f"}, {folder}},
        {"fm \"a \\\"b\\\" \\\\c\" %u", QStringList{"fm", "a \"b\" \\c", "%u"}, {"a \"b\" \\c", folder}},
        {"fm %i %c %k --x=100%% %F", QStringList{"fm", "%i", "%c", "%k", "--x=100%%", "%F"}, {"--x=100%", folder}},
        {"pcmanfm", QStringList{"pcmanfm"}, {folder}},
        {"  fm   %U  ", QStringList{"fm", "%U"}, {folder}},
        {"fm \"unclosed %U", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::optional<QStringList> words = splitExecLine(c.exec);
        EXPECT_EQ(words, c.words) << c.exec.toStdString();
        if (!words || words->isEmpty()) continue;
        const FileManager manager{words->first(), words->mid(1)};
        EXPECT_EQ(manager.argumentsFor(folder), c.forFolder) << c.exec.toStdString();
    }
}

// On a machine where the test may mount: a small file system under /media is seen as the
// desktop would mount a stick, named by its folder.
TEST(MountedDevicesOnThisMachineTest, AFileSystemMountedUnderMediaIsADevice) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const bool mediaExisted = QDir(QStringLiteral("/media")).exists();
    const QString name = QStringLiteral("stashfolio-test-%1-%2").arg(::getpid()).arg(std::random_device{}() % 100000);
    const QString folder = QStringLiteral("/media/") + name;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray path = QFile::encodeName(folder);
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=1m") != 0) {
        QDir().rmdir(folder);
        if (!mediaExisted) QDir().rmdir(QStringLiteral("/media"));
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    }
    const AtEnd unmountAtEnd{[&] {
        ::umount2(path.constData(), MNT_DETACH);
        QDir().rmdir(folder);
        if (!mediaExisted) QDir().rmdir(QStringLiteral("/media"));
    }};

    LinuxDeviceSources sources;
    sources.gvfsFolder = QString();
    LinuxDeviceService service(sources);
    DeviceSync devices(service, "/root");
    ASSERT_TRUE(devices.readProfiles());
    const std::vector<DeviceProfile> table = devices.profiles();
    const auto found = std::find_if(table.begin(), table.end(), [&](const DeviceProfile& p) { return p.syncedFolder == folder; });
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->displayName, name);
}

}  // namespace
}  // namespace stashfolio::sync
