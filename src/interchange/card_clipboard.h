#pragma once
// CardClipboard: cards travel through the system clipboard in the program's private format,
// so that a card copied or cut in one category can be pasted into another, into another
// wallet, or into another running copy of the program. With a card the clipboard also gets
// its plain-text rendering for other programs. The clipboard also takes single texts (a
// field value), and a copied card is taken off it when the program ends, because its payload
// lies there deciphered.
//
// A cut card is not deleted when it is cut: it stays in its category, greyed by the views,
// until it is pasted, and only then leaves its old place. Whatever takes the cut off the
// clipboard first (the expiry, the program's end, another program's copy) leaves the card
// where it was, so a cut card is never lost.
//
// The clipboard is the one handed in: the application's (QGuiApplication::clipboard()) in
// the program, the offscreen platform's in tests. Only its Clipboard mode is used.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/card_forms.h"
#include "store/wallet_records.h"
#include "ui/string_lookup.h"

class QClipboard;
class QMimeData;

namespace stashfolio::interchange {

class ClipboardExpiry;

// The MIME type of the private format (the card block of card_data.h).
inline constexpr char kCardMimeType[] = "application/x-stashfolio-card";
// Set beside a cut card: the token of that cut, so that this copy of the program knows the
// placement as its own cut. Other copies see an ordinary card.
inline constexpr char kCutTokenMimeType[] = "application/x-stashfolio-cut";
// Set beside a card or a secret text, so that clipboard managers keep it out of their history.
inline constexpr char kPasswordManagerHintType[] = "x-kde-passwordManagerHint";

// What a paste added, for the views.
struct PastedCard {
    std::uint32_t id = 0;
    std::uint32_t icon = 0;
    std::string name;  // UTF-8, as stored
};

enum class TextPrivacy { Ordinary, Secret };

class CardClipboard {
public:
    // strings gives the form names and field labels of a card's text.
    CardClipboard(QClipboard& clipboard, const forms::FormCatalog& forms, ui::StringLookup strings);

    // True when the clipboard holds data in the private format, from any copy of the program.
    bool hasCardOnClipboard() const;

    // Empties the clipboard, then places the card (read deciphered) in the private format and
    // its text. True when both are placed. A card whose form is unknown goes on the clipboard
    // without text, and the result is false; a card that cannot be read leaves the clipboard
    // empty, and the result is false.
    bool copyCard(store::WalletRecords& records, std::uint32_t cardId);
    // As copyCard, and the card is remembered as cut: it is to leave its place once it is
    // pasted. False, and nothing is remembered, when no card went on the clipboard.
    bool cutCard(store::WalletRecords& records, std::uint32_t cardId);
    // The card of the last cut while the clipboard still holds that cut; 0 otherwise.
    std::uint32_t cutCardId() const;
    // Whether the cut card in the wallet is still exactly what the clipboard carries, so that
    // removing it after the paste loses nothing (it may have been edited since the cut).
    bool cutCardUnchanged(store::WalletRecords& records) const;
    // Forgets the cut (the card stays where it is); the clipboard is left as it is.
    void endCut();

    // Adds the card on the clipboard to the category as a new card under a name unique there;
    // the payload is enciphered when the category is protected, so a paste into a protected
    // category of a locked wallet must be preceded by its unlocking. Data that is not a whole
    // card in the private format is refused and nothing is written. None when nothing was added.
    std::optional<PastedCard> pasteCard(store::WalletRecords& records, std::uint32_t categoryId);

    // Places the text alone; an empty text places nothing and gives false.
    bool copyText(const QString& text, TextPrivacy privacy = TextPrivacy::Ordinary);
    // Places a hidden field's value as a secret text, its placement named by the field's label
    // for the status bar. An empty value places nothing and gives false.
    bool copySecret(const QString& value, const std::string& fieldLabel);

    // Empties the clipboard if, and only if, it holds data in the private format; for the
    // program's end. Anything else on the clipboard is left alone.
    void clearCardFromClipboard();

    // From now on every card and text placed is stamped for that expiry and starts its
    // countdown. Null stops it.
    void setExpiry(ClipboardExpiry* expiry) { expiry_ = expiry; }

private:
    std::optional<std::string> textOf(const store::CardContent& card) const;
    // Places the card, with the cut token when one is given; none when it cannot be read.
    std::optional<bool> placeCard(store::WalletRecords& records, std::uint32_t cardId, const QByteArray& cutToken);
    void place(std::unique_ptr<QMimeData> data, std::string what = {});

    QClipboard& clipboard_;
    const forms::FormCatalog& forms_;
    ui::StringLookup strings_;
    ClipboardExpiry* expiry_ = nullptr;
    std::uint32_t cutId_ = 0;
    QByteArray cutToken_;
};

}  // namespace stashfolio::interchange
