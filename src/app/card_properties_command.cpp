// The card properties command of the application: the sheet over the working copy, with the
// program's texts, pictures, file dialog folder, custom colours and inactivity lock.

#include <QGuiApplication>
#include <QScreen>

#include "app/application.h"
#include "ui/message_layer.h"
#include "app/wallet_views.h"
#include "media/media_set.h"
#include "store/wallet_host.h"
#include "views/card_pane.h"
#include "views/card_properties.h"
#include "views/card_properties_sheet.h"
#include "views/colour_chooser.h"

namespace stashfolio::app {

// The colour chooser's custom colours, made for the display on first use and kept for the run.
views::CustomColours& Application::customColours() {
    if (!customColours_) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        customColours_ = std::make_unique<views::CustomColours>(screen ? screen->depth() : 24);
    }
    return *customColours_;
}

void Application::cardProperties(QWidget* owner, std::uint32_t cardId) {
    if (!views_) return;
    const views::CardPropertiesServices services{
        *library_, *fonts_, media_->artwork(), dialogFolder_, customColours(), [this] { recordActivity(); },
        [this](QWidget* over, const store::Message& why) {
            messages_->show(over, why.textId, why.titleId, {ui::MessageButtons::Ok, why.icon}, why.args);
        }};
    views::CardPropertiesRun run{
        views_->records(),
        forms_,
        views_->cardPane().propertiesPane(),
        media_->workingCardPicture(),
        media_->workingCardSound(),
        [&](views::OpenCard& copy) {
            auto sheet = views::CardPropertiesSheet::create(
                services, owner, {copy, media_->workingCardPicture(), media_->workingCardSound()});
            return sheet && sheet->exec(registration());
        },
        [this](const store::Message& message) { host_->show(message); },
        [this](const views::CardStoreResult& stored) { views_->showStoredCard(stored.id, stored.isNew, false); }};
    views::editCardProperties(run, cardId);
}

}  // namespace stashfolio::app
