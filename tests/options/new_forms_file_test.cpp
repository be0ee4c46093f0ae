// A new custom forms file: named in the real save dialog, copied from the template beside its
// target and renamed into place, then handed to the text editor.

#include "options/new_forms_file.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "forms/custom_forms_file.h"
#include "platform/posix_file_system.h"
#include "support/faulty_file_system.h"
#include "support/file_contents.h"
#include "support/qt_box_answer.h"
#include "support/recording_message_layer.h"
#include "support/single_faults.h"
#include "support/temp_folder.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"

namespace stashfolio::options {
namespace {

namespace fs = std::filesystem;

constexpr char kTemplateBytes[] = "<QuollSystemsStashfolioCustomForms.1>\r\n; the template\r\n";
constexpr char kOldBytes[] = "old forms the user wrote";

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void makeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

// Types a name into the dialog's name box and presses Enter.
void typeName(QDialog& dialog, const QString& name) {
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(box, nullptr);
    box->clear();
    QTest::keyClicks(box, name);
    QTest::keyClick(box, Qt::Key_Return);
}

// Tells which new files were synced before they were put in place.
class JournalFileSystem final : public testing::ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::vector<std::string> journal;

    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override {
        auto file = inner_.createReplacement(target, link);
        if (!file) return nullptr;
        return std::make_unique<SyncNoted>(std::move(file), *this, target);
    }

private:
    class SyncNoted final : public testing::ForwardingFile {
    public:
        SyncNoted(std::unique_ptr<store::File> inner, JournalFileSystem& owner, std::string path)
            : ForwardingFile(std::move(inner)), owner_(owner), name_(fs::path(path).filename().string()) {}
        bool sync() override {
            owner_.journal.push_back("sync new " + name_);
            return inner_->sync();
        }
        bool place() override {
            owner_.journal.push_back("place " + name_);
            return ForwardingFile::place();
        }

    private:
        JournalFileSystem& owner_;
        std::string name_;
    };
};

class NewFormsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, layer);
        writeTemplate();
    }

    void writeTemplate() {
        fs::create_directories(templatePath.parent_path());
        // A FIFO a case left there would hold the write up until something read it.
        fs::remove(templatePath);
        write(templatePath, kTemplateBytes);
    }

    // Runs the whole command with the dialog driven by steps.
    std::optional<QString> run(store::FileSystem& files, const std::function<void(QDialog&)>& steps) {
        testing::DialogDriver driver(steps);
        const NewFormsFileServices services{*library,
                                            *messages,
                                            files,
                                            formsFolder.string(),
                                            QString::fromStdString(templatePath.string()),
                                            [this](const QUrl& url) {
                                                opened.push_back(url);
                                                return true;
                                            },
                                            driver.hook()};
        auto made = makeNewFormsFile(services, nullptr);
        EXPECT_TRUE(driver.ran());
        return made;
    }

    std::vector<std::uint32_t> shownIds() const {
        std::vector<std::uint32_t> ids;
        for (const auto& shown : layer.shown) ids.push_back(shown.box.textId);
        return ids;
    }

    // The names in the forms folder, so a test sees that no partial copy was left.
    std::vector<std::string> formsFolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(formsFolder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder folder;
    fs::path formsFolder = folder.path() / "data/stashfolio/forms";
    fs::path templatePath = folder.path() / "program/forms/template.ccd";
    platform::PosixFileSystem systemFiles;
    std::unique_ptr<ui::ResourceLibrary> library;
    ui::RecordingMessageLayer layer;
    std::unique_ptr<ui::Messages> messages;
    std::vector<QUrl> opened;
};

TEST_F(NewFormsFileTest, ANameTypedInTheDialogBecomesASyncedCopyOfTheTemplateInTheEditor) {
    JournalFileSystem files(systemFiles);
    QFileDialog* shown = nullptr;
    const auto made = run(files, [&](QDialog& dialog) {
        shown = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle(), "New Custom Forms File");
        EXPECT_EQ(shown->nameFilters(), QStringList{"Custom forms files (*.ccd)"});
        EXPECT_EQ(shown->defaultSuffix(), "ccd");
        EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(shown->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(shown->testOption(QFileDialog::DontConfirmOverwrite));
        // The forms folder did not exist: it is made, for the user alone, to start in.
        EXPECT_EQ(fs::path(shown->directory().absolutePath().toStdString()), formsFolder);
        EXPECT_EQ(fs::status(formsFolder).permissions() & fs::perms::all, fs::perms::owner_all);
        typeName(dialog, "gym");
    });

    const fs::path target = formsFolder / "gym.ccd";
    ASSERT_EQ(made, QString::fromStdString(target.string()));
    EXPECT_EQ(testing::fileContents(target), kTemplateBytes);
    EXPECT_EQ(files.journal, (std::vector<std::string>{"sync new gym.ccd", "place gym.ccd"}));
    EXPECT_EQ(formsFolderNames(), std::vector<std::string>{"gym.ccd"});
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(target.string()))});
    EXPECT_TRUE(layer.shown.empty());
}

struct OutcomeCase {
    const char* what;
    std::function<void(const fs::path& templatePath, testing::FaultyFileSystem&)> arrange;
    QString typed;
    std::optional<std::string> before;  // what lies at the target first; none: nothing
    std::optional<std::uint32_t> message;
    bool made;
    // The answer to the dialog's question before it replaces a file that is there.
    QMessageBox::StandardButton replace = QMessageBox::Yes;
};

TEST_F(NewFormsFileTest, AnOldFileIsReplacedOnlyByAWholeCopyAndEveryFailureIsTold) {
    using Fault = testing::FaultyFileSystem;
    const OutcomeCase cases[] = {
        {"an old file replaced", [](const fs::path&, Fault&) {}, "old", kOldBytes, std::nullopt, true},
        {"an old file kept when the user says no", [](const fs::path&, Fault&) {}, "old", kOldBytes, std::nullopt,
         false, QMessageBox::No},
        {"the folder refuses new files",
         [](const fs::path&, Fault& files) {
             files.refuseWriters(true);
             files.setCause(store::FileError::AccessDenied);
         },
         "old", kOldBytes, 507u, false},
        {"the template read cut off", [](const fs::path&, Fault& files) { files.failRead(1); }, "old", kOldBytes,
         507u, false},
        {"the disk full", [](const fs::path&, Fault& files) { files.failWrites(true); }, "old", kOldBytes, 507u,
         false},
        {"no template", [](const fs::path& templatePath, Fault&) { fs::remove(templatePath); }, "fresh",
         std::nullopt, 20004u, false},
        {"a template that is a FIFO",
         [](const fs::path& templatePath, Fault&) {
             fs::remove(templatePath);
             makeFifo(templatePath);
         },
         "old", kOldBytes, 20004u, false},
        {"a folder that does not exist", [](const fs::path&, Fault&) {}, "nowhere/fresh", std::nullopt, 25090u,
         false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(formsFolder);
        fs::create_directories(formsFolder);
        writeTemplate();
        const fs::path target = formsFolder / (c.typed.toStdString() + ".ccd");
        if (c.before) write(target, *c.before);
        Fault files(systemFiles);
        c.arrange(templatePath, files);
        layer.shown.clear();
        opened.clear();

        const auto made = run(files, [&](QDialog& dialog) {
            if (c.before) testing::answerQtBox(c.replace);
            typeName(dialog, c.typed);
        });

        EXPECT_EQ(made.has_value(), c.made);
        EXPECT_EQ(shownIds(), c.message ? std::vector{*c.message} : std::vector<std::uint32_t>{});
        if (c.message && *c.message != 25090u) {
            EXPECT_EQ(layer.shown.front().box.captionId, 500u);
            EXPECT_EQ(layer.shown.front().box.style.icon, ui::MessageIcon::Error);
        }
        if (c.made) {
            EXPECT_EQ(testing::fileContents(target), kTemplateBytes);
        } else if (c.before) {
            EXPECT_EQ(testing::fileContents(target), *c.before);
        }
        const std::vector<std::string> left =
            c.before || c.made ? std::vector<std::string>{target.filename().string()} : std::vector<std::string>{};
        EXPECT_EQ(formsFolderNames(), left);
        EXPECT_EQ(opened.size(), c.made ? 1u : 0u);
    }
}

// Any one call of the file layer failing alone while the copy replaces an old file, a write
// cut short among them: the user is told, the old file stays whole and nothing is left beside
// it. A copy that could not take the old file's place says so.
TEST_F(NewFormsFileTest, EachCallFailingAloneIsToldAndLeavesTheOldFile) {
    const fs::path target = formsFolder / "old.ccd";
    testing::FaultyFileSystem files(systemFiles);
    const auto prepare = [&] {
        fs::remove_all(formsFolder);
        fs::create_directories(formsFolder);
        write(target, kOldBytes);
        layer.shown.clear();
        opened.clear();
    };
    const auto replaceOld = [&] {
        return run(files, [&](QDialog& dialog) {
                   testing::answerQtBox(QMessageBox::Yes);
                   typeName(dialog, "old");
               }).has_value();
    };
    using Call = testing::FaultyFileSystem::Call;
    testing::forEachSingleFault(files, prepare, replaceOld, [&](const testing::SingleFault& fault, bool made) {
        EXPECT_FALSE(made);
        const bool placing = fault.call == Call::Rename || fault.call == Call::SyncFolder;
        EXPECT_EQ(shownIds(), std::vector<std::uint32_t>{placing ? 505u : 507u});
        EXPECT_TRUE(opened.empty());
        if (fault.call != Call::SyncFolder) {
            EXPECT_EQ(testing::fileContents(target), kOldBytes);
        }
        EXPECT_EQ(formsFolderNames(), std::vector<std::string>{"old.ccd"});
    });
}

TEST_F(NewFormsFileTest, AFifoOrAFolderAtTheTargetIsRefusedWithoutBeingOpened) {
    fs::create_directories(formsFolder);
    makeFifo(formsFolder / "pipe.ccd");
    const auto made = run(systemFiles, [](QDialog& dialog) {
        testing::answerQtBox(QMessageBox::Yes);
        typeName(dialog, "pipe");
    });
    EXPECT_EQ(made, std::nullopt);
    EXPECT_EQ(shownIds(), std::vector<std::uint32_t>{505u});
    EXPECT_TRUE(fs::is_fifo(formsFolder / "pipe.ccd"));
    EXPECT_EQ(formsFolderNames(), std::vector<std::string>{"pipe.ccd"});
    EXPECT_TRUE(opened.empty());

    // A folder cannot be named through the dialog, which opens it; the copy refuses it too.
    fs::create_directories(formsFolder / "folder.ccd/inside");
    EXPECT_EQ(copyFormsTemplate(systemFiles, templatePath.string(), (formsFolder / "folder.ccd").string()),
              FormsTemplateCopy::CannotReplace);
    EXPECT_TRUE(fs::is_directory(formsFolder / "folder.ccd/inside"));
}

TEST_F(NewFormsFileTest, CancellingOrTheLockClosingTheDialogMakesNothing) {
    const std::function<void(QDialog&)> endings[] = {
        [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        testing::lockCloses,
    };
    for (const auto& ending : endings) {
        EXPECT_EQ(run(systemFiles, ending), std::nullopt);
    }
    EXPECT_EQ(formsFolderNames(), std::vector<std::string>{});
    EXPECT_TRUE(layer.shown.empty());
    EXPECT_TRUE(opened.empty());
}

// The template that ships with the program, as the build tree holds it, is found from the
// program's folder and is a forms file the program's reader takes whole.
TEST_F(NewFormsFileTest, TheShippedTemplateIsFoundAndReadsAsTwoForms) {
    const QString shipped = formsTemplatePath(*library, QStringLiteral(STASHFOLIO_BUILD_DIR));
    EXPECT_EQ(shipped, QStringLiteral(STASHFOLIO_BUILD_DIR "/forms/template.ccd"));
    const forms::CustomForms read = forms::readCustomFormsFile(shipped.toStdString());
    ASSERT_EQ(read.result, forms::CustomFormsResult::Read);
    ASSERT_EQ(read.forms.size(), 2u);
    const struct {
        const char* name;
        std::uint32_t id;
        std::uint16_t headerFields;
        std::size_t fields;
    } expected[] = {{"Gym membership", 1000, 1, 6}, {"Home network", 1001, 2, 8}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(read.forms[i].name, expected[i].name);
        EXPECT_EQ(read.forms[i].id, expected[i].id);
        EXPECT_EQ(read.forms[i].headerFieldCount, expected[i].headerFields);
        EXPECT_EQ(read.forms[i].fields.size(), expected[i].fields);
    }
    EXPECT_EQ(testing::fileContents(shipped.toStdString()),
              testing::fileContents(STASHFOLIO_SOURCE_DIR "/data/forms/template.ccd"));
}

}  // namespace
}  // namespace stashfolio::options
