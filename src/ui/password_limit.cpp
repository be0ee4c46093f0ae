#include "ui/password_limit.h"

#include <QLineEdit>

#include <algorithm>

#include "store/wallet_key.h"

namespace stashfolio::ui {

PasswordSize measurePassword(QStringView text) {
    PasswordSize size;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        ++size.characters;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size.utf8Bytes += 4;
            ++i;
        } else if (unit < 0x80) {
            size.utf8Bytes += 1;
        } else if (unit < 0x800) {
            size.utf8Bytes += 2;
        } else {
            size.utf8Bytes += 3;  // a lone surrogate becomes U+FFFD, also three bytes
        }
    }
    return size;
}

QValidator::State PasswordLimit::validate(QString& input, int& /*pos*/) const {
    const PasswordSize size = measurePassword(input);
    const bool fits = size.characters <= maxCharacters_ &&
                      size.utf8Bytes <= static_cast<int>(store::kMaxPasswordBytes);
    return fits ? Acceptable : Invalid;
}

void limitPasswordBox(QLineEdit& box, int maxCharacters) {
    // A character takes at most two UTF-16 units and at least one byte.
    box.setMaxLength(std::min(2 * maxCharacters, static_cast<int>(store::kMaxPasswordBytes)));
    box.setValidator(new PasswordLimit(maxCharacters, &box));
}

}  // namespace stashfolio::ui
