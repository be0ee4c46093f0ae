#pragma once
// The rule every password box of the program keeps: a wallet password is at most 63 bytes of
// UTF-8 (what the wallet hashes), and a box may take fewer characters than that. An edit that
// would break the rule is refused whole, as a full box refuses a key, so a password is never
// cut without the user seeing it.

#include <QStringView>
#include <QValidator>

class QLineEdit;

namespace stashfolio::ui {

// Counted over the text in place: a password is not copied to be measured.
struct PasswordSize {
    int characters = 0;  // code points; a surrogate pair is one
    int utf8Bytes = 0;
};
PasswordSize measurePassword(QStringView text);

class PasswordLimit final : public QValidator {
public:
    PasswordLimit(int maxCharacters, QObject* parent) : QValidator(parent), maxCharacters_(maxCharacters) {}
    State validate(QString& input, int& pos) const override;

private:
    int maxCharacters_;
};

// Puts the rule on the box, with a maximum length that never cuts before the rule does.
void limitPasswordBox(QLineEdit& box, int maxCharacters);

}  // namespace stashfolio::ui
