#include "views/password_generator_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "health/generator.h"
#include "health/password_rating.h"
#include "store/wallet_host.h"
#include "store/wipe.h"

namespace stashfolio::views {
namespace {

constexpr health::CharacterClass kClassOrder[] = {health::kLower, health::kUpper, health::kDigits, health::kSymbols};
constexpr std::uint32_t kClassTexts[] = {PasswordGeneratorDialog::kLowerBox, PasswordGeneratorDialog::kUpperBox,
                                         PasswordGeneratorDialog::kDigitsBox, PasswordGeneratorDialog::kSymbolsBox};
constexpr int kDefaultWords = 5;

}  // namespace

PasswordGeneratorDialog::PasswordGeneratorDialog(ui::StringLookup strings,
                                                 std::function<const std::vector<std::string>&()> words, QWidget* owner)
    : QDialog(owner), strings_(std::move(strings)), wordList_(std::move(words)) {
    setWindowTitle(text(kTitle));
    auto* grid = new QGridLayout;
    buildPasswordRow(*grid);
    buildPassphraseRow(*grid);

    shown_ = new QLineEdit(this);
    shown_->setReadOnly(true);
    shown_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    shown_->setMinimumWidth(shown_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 36);
    // Its text is the user's to read, a screen reader's user too; its name says what it is.
    shown_->setAccessibleName(text(kShownName));
    new_ = new QPushButton(text(kNewButton), this);
    auto* result = new QHBoxLayout;
    result->addWidget(shown_, 1);
    result->addWidget(new_);
    meter_ = new QProgressBar(this);
    meter_->setRange(0, 4);
    meter_->setTextVisible(false);
    meter_->setAccessibleName(text(kMeterName));
    strength_ = new QLabel(this);
    strength_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    use_ = buttons->addButton(text(kUseButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(text(kCancelButton), QDialogButtonBox::RejectRole);
    use_->setDefault(true);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(result);
    column->addWidget(meter_);
    column->addWidget(strength_);
    column->addWidget(buttons);

    // Tab runs through the recipe as it is laid out, row by row, then to the result and the buttons.
    QWidget* const order[] = {password_, length_, classes_[0], classes_[1], classes_[2], classes_[3], avoid_,
                              passphrase_, words_, separator_, shown_, new_, use_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }

    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordGeneratorDialog::useSecret);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(new_, &QPushButton::clicked, this, &PasswordGeneratorDialog::regenerate);
    connect(password_, &QRadioButton::toggled, this, &PasswordGeneratorDialog::regenerate);
    connect(length_, &QSpinBox::valueChanged, this, &PasswordGeneratorDialog::regenerate);
    connect(words_, &QSpinBox::valueChanged, this, &PasswordGeneratorDialog::regenerate);
    for (QCheckBox* box : classes_) connect(box, &QCheckBox::toggled, this, &PasswordGeneratorDialog::regenerate);
    connect(avoid_, &QLineEdit::textChanged, this, &PasswordGeneratorDialog::regenerate);
    connect(separator_, &QLineEdit::textChanged, this, &PasswordGeneratorDialog::regenerate);
    regenerate();
}

PasswordGeneratorDialog::~PasswordGeneratorDialog() {
    store::wipeString(secret_);
    if (chosen_) store::wipeString(*chosen_);
}

QString PasswordGeneratorDialog::text(std::uint32_t id) const { return QString::fromStdString(strings_(id)); }

void PasswordGeneratorDialog::buildPasswordRow(QGridLayout& grid) {
    password_ = new QRadioButton(text(kPasswordChoice), this);
    password_->setChecked(true);
    length_ = new QSpinBox(this);
    length_->setRange(static_cast<int>(health::kMinPasswordLength), static_cast<int>(health::kMaxPasswordLength));
    length_->setValue(static_cast<int>(health::PasswordRecipe{}.length));
    auto* lengthLabel = new QLabel(text(kLengthLabel), this);
    lengthLabel->setBuddy(length_);
    grid.addWidget(password_, 0, 0);
    grid.addWidget(lengthLabel, 0, 1);
    grid.addWidget(length_, 0, 2);
    for (int i = 0; i < 4; ++i) {
        classes_[i] = new QCheckBox(text(kClassTexts[i]), this);
        classes_[i]->setChecked(true);
        grid.addWidget(classes_[i], 1 + i / 2, 1 + (i % 2) * 2, 1, 2);
    }
    avoid_ = new QLineEdit(this);
    auto* avoidLabel = new QLabel(text(kAvoidLabel), this);
    avoidLabel->setBuddy(avoid_);
    grid.addWidget(avoidLabel, 3, 1);
    grid.addWidget(avoid_, 3, 2, 1, 3);
}

void PasswordGeneratorDialog::buildPassphraseRow(QGridLayout& grid) {
    passphrase_ = new QRadioButton(text(kPassphraseChoice), this);
    words_ = new QSpinBox(this);
    words_->setRange(1, static_cast<int>(health::kMaxPassphraseWords));
    words_->setValue(kDefaultWords);
    auto* wordsLabel = new QLabel(text(kWordsLabel), this);
    wordsLabel->setBuddy(words_);
    separator_ = new QLineEdit(QStringLiteral("-"), this);
    separator_->setMaxLength(3);  // twenty of the longest words and their separators fit a value
    auto* separatorLabel = new QLabel(text(kSeparatorLabel), this);
    separatorLabel->setBuddy(separator_);
    grid.addWidget(passphrase_, 4, 0);
    grid.addWidget(wordsLabel, 4, 1);
    grid.addWidget(words_, 4, 2);
    grid.addWidget(separatorLabel, 4, 3);
    grid.addWidget(separator_, 4, 4);
}

void PasswordGeneratorDialog::regenerate() {
    const bool phrase = passphrase_->isChecked();
    for (QWidget* part : std::initializer_list<QWidget*>{length_, avoid_, classes_[0], classes_[1], classes_[2], classes_[3]}) {
        part->setEnabled(!phrase);
    }
    words_->setEnabled(phrase);
    separator_->setEnabled(phrase);
    if (phrase) {
        const std::vector<std::string>& words = wordList_();
        if (words.empty()) return showProblem(kNoWordListText);
        return showSecret(health::generatePassphrase(words, static_cast<std::size_t>(words_->value()),
                                                     separator_->text().toStdString()));
    }
    health::PasswordRecipe recipe;
    recipe.length = static_cast<std::size_t>(length_->value());
    recipe.classes = 0;
    for (int i = 0; i < 4; ++i) {
        if (classes_[i]->isChecked()) recipe.classes |= kClassOrder[i];
    }
    recipe.avoid = avoid_->text().toStdString();
    health::Generated made = health::generatePassword(recipe);
    if (made.problem) return showProblem(kRecipeProblemText);
    showSecret(made.text);
    store::wipeString(made.text);
}

void PasswordGeneratorDialog::showSecret(const std::string& secret) {
    store::wipeString(secret_);
    secret_ = secret;
    shown_->setText(QString::fromStdString(secret_));
    const health::PasswordRating rating = health::ratePassword(secret_);
    meter_->setValue(rating.score);
    const auto exponent = static_cast<std::uint32_t>(std::floor(rating.bits * std::log10(2.0)));
    strength_->setText(QString::fromStdString(
        store::fillFormat(strings_(kStrengthText), {static_cast<std::uint32_t>(rating.score), exponent})));
    use_->setEnabled(true);
}

void PasswordGeneratorDialog::showProblem(std::uint32_t textId) {
    store::wipeString(secret_);
    shown_->clear();
    meter_->setValue(0);
    strength_->setText(text(textId));
    use_->setEnabled(false);
}

void PasswordGeneratorDialog::useSecret() {
    if (secret_.empty()) return;
    chosen_ = secret_;
    accept();
}

}  // namespace stashfolio::views
