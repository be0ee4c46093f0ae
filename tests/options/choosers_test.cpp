// The three choosers: icons, card forms and predefined categories.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/resource_library.h"
#include "dialog_driver.h"
#include "forms/card_forms.h"
#include "forms/predefined_categories.h"
#include "media/artwork.h"
#include "options/font_set.h"
#include "options/form_chooser.h"
#include "options/icon_chooser.h"
#include "options/predefined_category_chooser.h"

namespace stashfolio::options {
namespace {

using testing::DialogDriver;

QListWidget& listOf(QDialog& dialog) {
    return *ui::control<QListWidget>(&dialog, 1027);
}

// Gives -1 when nothing is selected and also when several entries are, so a test that expects a
// row also proves that the selection is single.
int selectedRow(QDialog& dialog) {
    const auto selected = listOf(dialog).selectedItems();
    return selected.size() == 1 ? listOf(dialog).row(selected.front()) : -1;
}

void pressOk(QDialog& dialog) {
    QTest::mouseClick(ui::control<QPushButton>(&dialog, 1), Qt::LeftButton);
}

// A double-click on the entry at row, as a user makes it.
void doubleClickRow(QDialog& dialog, int row) {
    QListWidget& list = listOf(dialog);
    QListWidgetItem* item = list.item(row);
    // Scroll first: visualItemRect() is relative to the viewport, and an entry out of view would
    // have its centre outside the area that can be clicked. The clicks go to the viewport because
    // that is the widget that gets a list's mouse events.
    list.scrollToItem(item);
    const QPoint at = list.visualItemRect(item).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

void selectRow(QDialog& dialog, int row) {
    QListWidget& list = listOf(dialog);
    // ClearAndSelect replaces the entry the chooser selected at the start, so exactly one remains.
    list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// The ways a chooser is left without a choice, and the ones it is left with the selection.
enum class Way { Ok, DoubleClick, Enter, OkWithNothingSelected, Cancel, Escape, Lock };

struct WayCase {
    const char* name;
    Way way;
};

// Picks row (or none) the given way.
void leave(QDialog& dialog, Way way, int row) {
    switch (way) {
        case Way::Ok: selectRow(dialog, row); pressOk(dialog); break;
        case Way::DoubleClick: doubleClickRow(dialog, row); break;
        case Way::Enter:
            selectRow(dialog, row);
            listOf(dialog).setFocus();
            QTest::keyClick(&listOf(dialog), Qt::Key_Return);
            break;
        case Way::OkWithNothingSelected:
            listOf(dialog).clearSelection();
            pressOk(dialog);
            break;
        case Way::Cancel:
            selectRow(dialog, row);
            QTest::mouseClick(ui::control<QPushButton>(&dialog, 2), Qt::LeftButton);
            break;
        case Way::Escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        case Way::Lock: selectRow(dialog, row); testing::lockCloses(dialog); break;
    }
}

// Leaves a fresh chooser from make() every way, on the entry at row: the ways that take the
// entry must give taken, OK with nothing selected okWithNothing, the others nothing.
template <typename Make, typename Result>
void expectEveryWayOut(Make make, int row, const Result& taken,
                       const std::optional<Result>& okWithNothing) {
    const WayCase ways[] = {
        {"OK", Way::Ok},         {"double-click", Way::DoubleClick},
        {"Enter", Way::Enter},   {"OK with nothing selected", Way::OkWithNothingSelected},
        {"Cancel", Way::Cancel}, {"Escape", Way::Escape},
        {"the lock", Way::Lock},
    };
    for (const WayCase& way : ways) {
        SCOPED_TRACE(way.name);
        const bool takes = way.way == Way::Ok || way.way == Way::DoubleClick ||
                           way.way == Way::Enter;
        // Three outcomes: OK, double-click and Enter give taken; OK with nothing selected gives
        // what the caller says, as the choosers differ there; Cancel, Escape and the lock give
        // nullopt.
        const std::optional<Result> expected =
            takes ? std::optional<Result>(taken)
                  : way.way == Way::OkWithNothingSelected ? okWithNothing : std::nullopt;
        // A fresh chooser each time, so no selection or result carries over from the way before.
        auto chooser = make();
        ASSERT_NE(chooser, nullptr);
        DialogDriver driver([&way, row](QDialog& dialog) { leave(dialog, way.way, row); });
        EXPECT_EQ(chooser->exec(driver.hook()), expected);
        // Needed beside the result check: the driver cancels a dialog that the steps leave open,
        // which also gives nullopt, so a Cancel or Escape that did nothing would otherwise pass.
        EXPECT_FALSE(driver.stayedOpen());
    }
}

class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        smallIcons = &artwork.smallIcons();
        ASSERT_GE(smallIcons->count(), 118);
    }

    void expectHighlightedHeader(QDialog& dialog) {
        auto* header = ui::control<QLabel>(&dialog, 1106);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->font(), *fonts.font(7));
        EXPECT_TRUE(header->autoFillBackground());
        EXPECT_EQ(header->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x99));
        EXPECT_EQ(header->palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_FALSE(header->text().isEmpty());
    }

    std::unique_ptr<ui::ResourceLibrary> library;
    media::Artwork artwork;
    const media::ImageList* smallIcons = nullptr;
    FontSet fonts{std::nullopt};
};

// ---- Icon chooser ----

TEST_F(ChooserTest, IconChooserListsTheIconsByNameWithTheirImages) {
    auto chooser = IconChooser::create(*library, fonts, *smallIcons, nullptr, 5);
    ASSERT_NE(chooser, nullptr);
    QListWidget& list = listOf(chooser->dialog());
    ASSERT_EQ(list.count(), 117);
    for (int row = 0; row < list.count(); ++row) {
        SCOPED_TRACE(row);
        // Row and icon differ by one: row 0 has text 12001 and image 1, row 116 has text 12117 and
        // image 117.
        EXPECT_EQ(list.item(row)->text(), library->windowText(12001 + row));
        EXPECT_FALSE(list.item(row)->text().isEmpty());
        const QImage shown = list.item(row)->icon().pixmap(16, 16).toImage();
        // Both images are converted to one format first, so that only their pixels decide and not
        // the way they are stored.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                  smallIcons->image(row + 1).toImage().convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(list.iconSize(), QSize(16, 16));
    expectHighlightedHeader(chooser->dialog());
}

TEST_F(ChooserTest, IconChooserSelectsTheIconInUseOrTheFirst) {
    // Icons 1 to 117 select the row one below their number, so 60 gives row 59. Icon 0 and those
    // past the end, 118 and 200, have no row and fall back to row 0.
    const struct {
        std::uint32_t icon;
        int row;
    } cases[] = {{1, 0}, {2, 1}, {60, 59}, {117, 116}, {0, 0}, {118, 0}, {200, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        auto chooser = IconChooser::create(*library, fonts, *smallIcons, nullptr, c.icon);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(selectedRow(chooser->dialog()), c.row);
        // The current row is checked as well as the selection, since the arrow keys start from the
        // current row.
        EXPECT_EQ(listOf(chooser->dialog()).currentRow(), c.row);
    }
}

// Icon 110 is row 109, far down the list. The check runs from the driver because it needs the
// dialog shown and laid out; the whole entry must lie inside the viewport, not just a part of it.
TEST_F(ChooserTest, TheSelectedIconIsScrolledIntoView) {
    auto chooser = IconChooser::create(*library, fonts, *smallIcons, nullptr, 110);
    ASSERT_NE(chooser, nullptr);
    DialogDriver driver([](QDialog& dialog) {
        QListWidget& list = listOf(dialog);
        const QRect shown = list.visualItemRect(list.item(109));
        EXPECT_TRUE(list.viewport()->rect().contains(shown)) << shown.y();
    });
    chooser->exec(driver.hook());
    EXPECT_TRUE(driver.ran());
}

TEST_F(ChooserTest, IconChooserGivesTheIconOfTheEntryTaken) {
    // Entry 40 is icon 41.
    const auto make = [this] {
        return IconChooser::create(*library, fonts, *smallIcons, nullptr, 7);
    };
    // The chooser opens on icon 7, so getting 41 proves that the picked row counts and not the
    // starting one. The result type is deduced from both last arguments, so 41 must be a
    // std::uint32_t to match the optional.
    expectEveryWayOut(make, 40, std::uint32_t(41), std::optional<std::uint32_t>());
}

TEST_F(ChooserTest, ActivatingWithNothingSelectedDoesNothing) {
    auto chooser = IconChooser::create(*library, fonts, *smallIcons, nullptr, 7);
    ASSERT_NE(chooser, nullptr);
    DialogDriver driver([](QDialog& dialog) {
        QListWidget& list = listOf(dialog);
        list.clearSelection();
        // The signal is sent by hand with an entry that is not selected. The chooser must go by
        // the selection, which is empty, and so ignore the entry passed.
        emit list.itemActivated(list.item(3));
    });
    EXPECT_EQ(chooser->exec(driver.hook()), std::nullopt);
    // Still open after the signal; the nullopt above comes from the driver's cancel.
    EXPECT_TRUE(driver.stayedOpen());
}

// ---- Card form chooser ----

forms::CardForm customForm(std::uint32_t id, const char* name) {
    // Makes the smallest useful custom form: one text field, numbered one above the form, and the
    // shared icon for custom forms.
    forms::CardForm form;
    form.id = id;
    form.name = name;
    form.icon = forms::kCustomFormIcon;
    form.fields = {forms::FormField{id + 1, 0, "Label", forms::FieldKind::Text, false}};
    return form;
}

class FormChooserTest : public ChooserTest {
protected:
    void SetUp() override {
        // The base set-up has to be called by hand, since this override replaces it; it loads the
        // library and the icons that the choosers need.
        ChooserTest::SetUp();
        catalog.setCustomForms({customForm(1000, "Garden tools"), customForm(1001, "Recipes")});
    }

    forms::FormCatalog catalog;
};

TEST_F(FormChooserTest, ListsTheBuiltInFormsInTableOrderThenTheCustomForms) {
    auto chooser = FormChooser::create(*library, catalog, *smallIcons, nullptr, 0);
    ASSERT_NE(chooser, nullptr);
    QListWidget& list = listOf(chooser->dialog());
    // 43 built-in forms in rows 0 to 42, then the two custom ones in rows 43 and 44, in the order
    // they were given to the catalog.
    ASSERT_EQ(list.count(), 45);
    for (std::size_t i = 0; i < forms::builtInFormCount(); ++i) {
        const forms::CardForm* form = forms::builtInFormAt(i);
        EXPECT_EQ(list.item(int(i))->text(), library->windowText(form->nameString)) << i;
    }
    EXPECT_EQ(list.item(43)->text(), "Garden tools");
    EXPECT_EQ(list.item(44)->text(), "Recipes");
    EXPECT_FALSE(list.item(44)->icon().isNull());
}

TEST_F(FormChooserTest, SelectsTheFormGivenOrTheFirst) {
    // Rows follow the table and not the ids: 512 is in row 11 while the lower 511 is in row 40. An
    // id can't be turned into a row by subtraction. 0, 999 and 1002 belong to no form and select
    // the first.
    const struct {
        std::uint32_t form;
        int row;
    } cases[] = {{500, 0}, {512, 11}, {511, 40}, {542, 42}, {1001, 44},
                 {0, 0},   {999, 0},  {1002, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        auto chooser = FormChooser::create(*library, catalog, *smallIcons, nullptr, c.form);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(selectedRow(chooser->dialog()), c.row);
    }
}

TEST_F(FormChooserTest, GivesTheFormOfTheEntryTaken) {
    // Row 43 is custom form 1000; OK with nothing selected takes the first form.
    const auto make = [this] {
        return FormChooser::create(*library, catalog, *smallIcons, nullptr, 512);
    };
    // The chooser opens on form 512, yet OK with nothing selected gives 500, the form in row 0.
    // The fallback is the first form and not the one selected at the start.
    expectEveryWayOut(make, 43, std::uint32_t(1000), std::optional<std::uint32_t>(500));
}

TEST_F(FormChooserTest, TheHeaderNamesTheCategoryAsPlainText) {
    auto named = FormChooser::create(*library, catalog, *smallIcons, nullptr, 0, "Bank %s %u");
    auto unnamed = FormChooser::create(*library, catalog, *smallIcons, nullptr, 0);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(ui::control<QLabel>(&named->dialog(), 1106)->text(),
              "Choose the form of the new card in Bank %s %u:");
    EXPECT_EQ(ui::control<QLabel>(&unnamed->dialog(), 1106)->text(),
              library->windowText(FormChooser::kHeaderWithoutCategory));
}

// ---- Predefined-category chooser ----

TEST_F(ChooserTest, PredefinedChooserListsTheTableWithTheFirstEntrySelected) {
    for (bool newCategory : {true, false}) {
        SCOPED_TRACE(newCategory);
        auto chooser =
            PredefinedCategoryChooser::create(*library, fonts, *smallIcons, nullptr, newCategory);
        ASSERT_NE(chooser, nullptr);
        QListWidget& list = listOf(chooser->dialog());
        ASSERT_EQ(list.count(), 50);
        for (int row = 0; row < 50; ++row) {
            const auto* entry = forms::predefinedCategoryAt(std::size_t(row));
            EXPECT_EQ(list.item(row)->text(), library->windowText(entry->nameString)) << row;
            EXPECT_FALSE(list.item(row)->text().isEmpty()) << row;
        }
        EXPECT_EQ(selectedRow(chooser->dialog()), 0);
        auto* useForm = ui::control<QCheckBox>(&chooser->dialog(), 1048);
        ASSERT_NE(useForm, nullptr);
        EXPECT_EQ(useForm->isChecked(), newCategory);
        expectHighlightedHeader(chooser->dialog());
    }
}

TEST_F(ChooserTest, PredefinedChooserGivesNameIconFormAndTheCheckBox) {
    const auto make = [this] {
        return PredefinedCategoryChooser::create(*library, fonts, *smallIcons, nullptr, true);
    };
    const PredefinedCategoryChoice entry40{library->windowText(11040), 0, 531, true};
    expectEveryWayOut(make, 40, entry40, std::optional<PredefinedCategoryChoice>());
}

TEST_F(ChooserTest, PredefinedChooserTakesTheCheckBoxAsTheUserLeftIt) {
    auto chooser = PredefinedCategoryChooser::create(*library, fonts, *smallIcons, nullptr, true);
    ASSERT_NE(chooser, nullptr);
    DialogDriver driver([](QDialog& dialog) {
        QTest::mouseClick(ui::control<QCheckBox>(&dialog, 1048), Qt::LeftButton);
        selectRow(dialog, 42);  // past the unused name 11042
        pressOk(dialog);
    });
    const PredefinedCategoryChoice expected{library->windowText(11043), 1, 0, false};
    EXPECT_EQ(chooser->exec(driver.hook()), expected);
}

}  // namespace
}  // namespace stashfolio::options
