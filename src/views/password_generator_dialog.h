#pragma once
// The password generator of a hidden field: a password (its length, the kinds of characters,
// characters to avoid) or a passphrase (its word count and separator), made anew whenever the
// recipe changes or New is pressed, with zxcvbn's estimate of its strength as a meter and in
// guesses. Use it hands the secret to the caller, which fills the field with it.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/string_lookup.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace stashfolio::views {

class PasswordGeneratorDialog final : public QDialog {
public:
    static constexpr std::uint32_t kTitle = 25470;
    static constexpr std::uint32_t kPasswordChoice = 25471;
    static constexpr std::uint32_t kPassphraseChoice = 25472;
    static constexpr std::uint32_t kLengthLabel = 25473;
    static constexpr std::uint32_t kLowerBox = 25474;
    static constexpr std::uint32_t kUpperBox = 25475;
    static constexpr std::uint32_t kDigitsBox = 25476;
    static constexpr std::uint32_t kSymbolsBox = 25477;
    static constexpr std::uint32_t kAvoidLabel = 25478;
    static constexpr std::uint32_t kWordsLabel = 25479;
    static constexpr std::uint32_t kSeparatorLabel = 25480;
    static constexpr std::uint32_t kNewButton = 25481;
    static constexpr std::uint32_t kUseButton = 25482;
    static constexpr std::uint32_t kCancelButton = 51703;
    static constexpr std::uint32_t kStrengthText = 25484;
    static constexpr std::uint32_t kRecipeProblemText = 25490;
    static constexpr std::uint32_t kNoWordListText = 25491;
    static constexpr std::uint32_t kShownName = 25555;
    static constexpr std::uint32_t kMeterName = 25556;

    // words gives the passphrase words, read when a passphrase is first asked for.
    PasswordGeneratorDialog(ui::StringLookup strings, std::function<const std::vector<std::string>&()> words,
                            QWidget* owner);
    ~PasswordGeneratorDialog() override;

    // The secret shown when Use it was pressed; none before. Wiped when the dialog goes.
    const std::optional<std::string>& chosen() const { return chosen_; }

    QRadioButton* passphraseChoice() const { return passphrase_; }
    QSpinBox* lengthBox() const { return length_; }
    QSpinBox* wordsBox() const { return words_; }
    QCheckBox* classBox(int index) const { return classes_[index]; }
    QLineEdit* avoidBox() const { return avoid_; }
    QLineEdit* separatorBox() const { return separator_; }
    QLineEdit* shown() const { return shown_; }
    QProgressBar* meter() const { return meter_; }
    QLabel* strength() const { return strength_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* useButton() const { return use_; }

private:
    QString text(std::uint32_t id) const;
    void buildPasswordRow(QGridLayout& grid);
    void buildPassphraseRow(QGridLayout& grid);
    void regenerate();
    void showSecret(const std::string& secret);
    void showProblem(std::uint32_t textId);
    void useSecret();

    ui::StringLookup strings_;
    std::function<const std::vector<std::string>&()> wordList_;
    QRadioButton* password_ = nullptr;
    QRadioButton* passphrase_ = nullptr;
    QSpinBox* length_ = nullptr;
    QCheckBox* classes_[4] = {};
    QLineEdit* avoid_ = nullptr;
    QSpinBox* words_ = nullptr;
    QLineEdit* separator_ = nullptr;
    QLineEdit* shown_ = nullptr;
    QProgressBar* meter_ = nullptr;
    QLabel* strength_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* use_ = nullptr;
    std::string secret_;
    std::optional<std::string> chosen_;
};

}  // namespace stashfolio::views
