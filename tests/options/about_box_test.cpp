#include "options/about_box.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

#include "ui/resource_library.h"
#include "dialog_driver.h"
#include "interchange/external_viewers.h"

namespace stashfolio::options {
namespace {

using testing::DialogDriver;

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        box = AboutBox::create(*library, viewers, nullptr);
        ASSERT_NE(box, nullptr);
    }

    QLabel* label(int id) const { return ui::control<QLabel>(&box->dialog(), id); }

    // A click on the first letters of a link's text.
    static void clickLink(QLabel& link) {
        // The point lies 4 pixels in from the left edge at mid height, because a label can be
        // wider than its text and a click beyond the text would miss the link.
        const QRect area = link.contentsRect();
        const QPoint at(area.left() + 4, area.center().y());
        QTest::mouseClick(&link, Qt::LeftButton, {}, at);
    }

    std::vector<QUrl> opened;
    interchange::ExternalViewers viewers{[this](const QUrl& url) {
        opened.push_back(url);
        return true;
    }};
    std::unique_ptr<ui::ResourceLibrary> library;
    std::unique_ptr<AboutBox> box;
};

TEST_F(AboutBoxTest, ShowsTheProgramsNameVersionAndCopyright) {
    EXPECT_EQ(box->dialog().windowTitle(), library->captionText(203));
    EXPECT_EQ(label(1006)->text(), library->windowText(56201) + ' ' + library->windowText(56202));
    EXPECT_EQ(label(1076)->text(), "v3.6");
    EXPECT_EQ(label(1000)->text(), library->windowText(112));
    EXPECT_EQ(label(1072)->text(), library->windowText(25018));
    EXPECT_FALSE(label(1072)->text().isEmpty());
    auto* updates = ui::control<QPushButton>(&box->dialog(), 1079);
    ASSERT_NE(updates, nullptr);
    EXPECT_FALSE(updates->isHidden());
}

TEST_F(AboutBoxTest, TheNameIsTwoPixelsSmallerThanTheLayoutMadeIt) {
    auto plain = library->loadDialog(AboutBox::kDialogId, nullptr);
    ASSERT_NE(plain, nullptr);
    const int layoutSize = QFontInfo(ui::control<QLabel>(plain.get(), 1006)->font()).pixelSize();
    EXPECT_EQ(QFontInfo(label(1006)->font()).pixelSize(), layoutSize - 2);
    EXPECT_TRUE(label(1006)->font().bold());
}

TEST_F(AboutBoxTest, LinksAreUnderlinedBlueWithTheHandPointer) {
    for (int id : {1057, 1058}) {
        SCOPED_TRACE(id);
        QLabel* link = label(id);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->palette().color(QPalette::Link), QColor(0, 0, 255));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(link->text().contains(library->windowText(id == 1057 ? 56204 : 56206)));
    }
}

TEST_F(AboutBoxTest, LinksAndTheUpdatesButtonOpenTheirAddresses) {
    box->dialog().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box->dialog()));
    clickLink(*label(1057));
    clickLink(*label(1058));
    QTest::mouseClick(ui::control<QPushButton>(&box->dialog(), 1079), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl(library->windowText(25025)));
    EXPECT_EQ(opened[1], QUrl("mailto:" + library->windowText(25017)));
    EXPECT_EQ(opened[2], QUrl(library->windowText(25027)));
    EXPECT_TRUE(box->dialog().isVisible());
}

TEST_F(AboutBoxTest, OkEscapeAndTheLockCloseIt) {
    void (*ends[])(QDialog&) = {
        [](QDialog& d) { QTest::mouseClick(ui::control<QPushButton>(&d, 1), Qt::LeftButton); },
        [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        testing::lockCloses,
    };
    for (auto end : ends) {
        auto about = AboutBox::create(*library, viewers, nullptr);
        ASSERT_NE(about, nullptr);
        DialogDriver driver(end);
        about->exec(driver.hook());
        EXPECT_TRUE(driver.ran());
        EXPECT_FALSE(driver.stayedOpen());
    }
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace stashfolio::options
