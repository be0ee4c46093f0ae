#include "app/menu_builder.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <utility>

#include "ui/commands/command_tables.h"

namespace stashfolio::app {

namespace cmd = ui::commands;

namespace {

// Enables or greys an entry of the menu-state list; other commands' entries stay as they are.
void applyEntryState(QAction& entry, int command, const AvailabilityTest& isAvailable,
                     int notesTextLevel) {
    // No state means the command is not in the list, and the entry is left alone. A state without
    // a check value leaves the mark as it is. setChecked does not emit triggered, so refreshing a
    // menu never runs a command.
    const auto state = cmd::menuEntryState(command, isAvailable(command), notesTextLevel);
    if (!state) return;
    entry.setEnabled(state->enabled);
    if (state->checked) entry.setChecked(*state->checked);
}

}  // namespace

CommandActions::CommandActions(TextLookup texts, CommandRouter router)
    : texts_(std::move(texts)), router_(std::move(router)) {}

CommandActions::~CommandActions() = default;

QAction* CommandActions::action(int command) {
    // A second request gives the same action, which is what lets menus share it.
    if (QAction* existing = find(command)) return existing;
    auto made = std::make_unique<QAction>();
    made->setData(command);
    // A string id of 0 means the command has no such text.
    if (const int help = cmd::statusHelpString(command)) made->setStatusTip(texts_(help));
    if (const int tip = cmd::tooltipString(command)) made->setToolTip(texts_(tip));
    if (cmd::notesTextSizeLevel(command)) made->setCheckable(true);
    // The lambda keeps a pointer to this object, so the object must stay in place as long as its
    // actions live. The action is also the connection's context, so the connection ends with it.
    QObject::connect(made.get(), &QAction::triggered, made.get(),
                     [this, command] { router_(command); });
    return actions_.emplace(command, std::move(made)).first->second.get();
}

QAction* CommandActions::find(int command) const {
    const auto it = actions_.find(command);
    return it != actions_.end() ? it->second.get() : nullptr;
}

std::vector<int> CommandActions::commands() const {
    std::vector<int> ids;
    ids.reserve(actions_.size());
    for (const auto& entry : actions_) ids.push_back(entry.first);
    return ids;
}

bool CommandActions::setText(int command, int textId) {
    // The first text id given to a command wins. If a command has text 5 and is then given 7, it
    // keeps 5 and the result is false; giving 5 again returns true.
    const auto [it, added] = textIds_.emplace(command, textId);
    if (added) action(command)->setText(texts_(textId));
    return it->second == textId;
}

void CommandActions::setRuntimeText(int command, const QString& text) {
    // Forgetting the id makes textId return 0, and lets the next setText replace the runtime text.
    textIds_.erase(command);
    action(command)->setText(text);
}

int CommandActions::textId(int command) const {
    const auto it = textIds_.find(command);
    return it != textIds_.end() ? it->second : 0;
}

void CommandActions::applyAccelerators(const std::vector<commands::Accelerator>& table) {
    std::map<int, QList<QKeySequence>> keys;
    for (const commands::Accelerator& accelerator : table) {
        keys[accelerator.command].append(
            QKeySequence::fromString(QString::fromStdString(accelerator.keys),
                                     QKeySequence::PortableText));
    }
    for (const auto& [command, existing] : actions_) {
        if (!keys.contains(command)) existing->setShortcuts({});
    }
    for (const auto& [command, sequences] : keys) action(command)->setShortcuts(sequences);
}

void CommandActions::addShortcutsTo(QWidget& window) const {
    for (const auto& entry : actions_) {
        // Qt fires a shortcut only for an action that belongs to a widget, so this makes keys work
        // for commands that are in no menu.
        if (!entry.second->shortcuts().isEmpty()) window.addAction(entry.second.get());
    }
}

void CommandActions::applyState(const AvailabilityTest& isAvailable, int notesTextLevel) const {
    for (const int command : cmd::menuStateCommands()) {
        // Uses find, so a listed command that nobody has asked for yet is skipped and no action is
        // made for it.
        if (QAction* target = find(command)) {
            applyEntryState(*target, command, isAvailable, notesTextLevel);
        }
    }
}

namespace {

// Adds the entries to a menu or a menu bar, which take entries the same way.
template <typename Container>
void addEntries(Container& container, const std::vector<commands::MenuEntry>& entries,
                CommandActions& actions) {
    for (const commands::MenuEntry& entry : entries) {
        switch (entry.kind) {
            case commands::MenuEntryKind::Item:
                actions.setText(entry.command, entry.text);
                container.addAction(actions.action(entry.command));
                break;
            case commands::MenuEntryKind::Separator:
                container.addSeparator();
                break;
            case commands::MenuEntryKind::Popup:
                addEntries(*container.addMenu(actions.text(entry.text)), entry.children, actions);
                break;
        }
    }
}

std::optional<std::string> readResourceText(const QString& path) {
    QFile file(path);
    // An empty file gives an empty string; no value means that the file could not be opened.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
}

QString resourcePath(int id, const char* extension) {
    // Id 101 with "menu" gives ":/menus/101.menu", a path in Qt's built-in resources.
    return QStringLiteral(":/menus/%1.%2").arg(id).arg(QLatin1String(extension));
}

}  // namespace

std::unique_ptr<QMenuBar> buildMenuBar(const commands::MenuDefinition& menu, CommandActions& actions,
                                       QWidget* parent) {
    auto bar = std::make_unique<QMenuBar>(parent);
    addEntries(*bar, menu.entries, actions);
    return bar;
}

std::unique_ptr<QMenu> buildPopupMenu(const commands::MenuDefinition& menu, int index,
                                      CommandActions& actions, QWidget* parent) {
    int popupIndex = 0;
    for (const commands::MenuEntry& entry : menu.entries) {
        if (entry.kind != commands::MenuEntryKind::Popup) continue;
        if (popupIndex == index) {
            auto popup = std::make_unique<QMenu>(actions.text(entry.text), parent);
            addEntries(*popup, entry.children, actions);
            return popup;
        }
        ++popupIndex;
    }
    return nullptr;
}

void applyMenuState(QMenu& menu, const AvailabilityTest& isAvailable, int notesTextLevel) {
    for (QAction* entry : menu.actions()) {
        // A submenu's own entry carries no command here, so only its contents are updated.
        if (QMenu* sub = entry->menu()) {
            applyMenuState(*sub, isAvailable, notesTextLevel);
            continue;
        }
        // An action without data has no command id; toInt would turn it into command 0.
        if (entry->isSeparator() || !entry->data().isValid()) continue;
        applyEntryState(*entry, entry->data().toInt(), isAvailable, notesTextLevel);
    }
}

std::optional<commands::MenuReadResult> readMenuResource(int menuId) {
    const auto text = readResourceText(resourcePath(menuId, "menu"));
    if (!text) return std::nullopt;
    return commands::readMenu(*text);
}

std::optional<commands::AcceleratorReadResult> readAcceleratorResource(int tableId) {
    const auto text = readResourceText(resourcePath(tableId, "accel"));
    if (!text) return std::nullopt;
    return commands::readAccelerators(*text);
}

}  // namespace stashfolio::app
