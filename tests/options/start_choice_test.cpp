#include "options/start_choice.h"

#include <gtest/gtest.h>

#include <QCommandLinkButton>
#include <QTest>

#include <memory>

#include "ui/resource_library.h"
#include "dialog_driver.h"

namespace stashfolio::options {
namespace {

using testing::DialogDriver;

class StartChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
    }

    std::unique_ptr<ui::ResourceLibrary> library;
};

TEST_F(StartChoiceTest, OffersBothWaysInWithTheirExplanations) {
    auto start = StartChoiceDialog::create(*library, nullptr);
    ASSERT_NE(start, nullptr);
    QDialog& dialog = start->dialog();
    EXPECT_FALSE(dialog.windowTitle().isEmpty());
    const struct {
        int button;
        int description;
    } ways[] = {{StartChoiceDialog::kCreateButton, StartChoiceDialog::kCreateDescription},
                {StartChoiceDialog::kOpenButton, StartChoiceDialog::kOpenDescription}};
    for (const auto& way : ways) {
        auto* button = ui::control<QCommandLinkButton>(&dialog, way.button);
        ASSERT_NE(button, nullptr) << way.button;
        EXPECT_FALSE(button->text().isEmpty());
        EXPECT_EQ(button->description(), library->windowText(way.description));
    }
    EXPECT_TRUE(ui::control<QCommandLinkButton>(&dialog, StartChoiceDialog::kCreateButton)
                    ->isDefault());
}

struct EndCase {
    const char* name;
    int button;  // 0: the Escape key; -1: the lock closes it
    StartChoice expected;
};

TEST_F(StartChoiceTest, EachWayOutEndsWithItsChoice) {
    const EndCase cases[] = {
        {"create", StartChoiceDialog::kCreateButton, StartChoice::CreateWallet},
        {"open", StartChoiceDialog::kOpenButton, StartChoice::OpenWallet},
        {"quit", 2, StartChoice::Leave},
        {"Escape", 0, StartChoice::Leave},
        {"closed from outside", -1, StartChoice::Leave},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = StartChoiceDialog::create(*library, nullptr);
        ASSERT_NE(start, nullptr);
        DialogDriver driver([&c](QDialog& dialog) {
            if (c.button > 0) {
                QTest::mouseClick(ui::control<QAbstractButton>(&dialog, c.button),
                                  Qt::LeftButton);
            } else if (c.button == 0) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                testing::lockCloses(dialog);
            }
        });
        EXPECT_EQ(start->exec(driver.hook()), c.expected);
        EXPECT_TRUE(driver.ran());
        EXPECT_FALSE(driver.stayedOpen());
    }
}

}  // namespace
}  // namespace stashfolio::options
