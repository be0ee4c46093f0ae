#pragma once
// Tools > Wallet health…: the health report of the open wallet, one tab per kind of finding
// (expiring, weak, reused, breached), each row naming the category, the card and the field,
// never a value. A double click on a row goes to its card.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

#include "health/health_check.h"
#include "store/wallet_host.h"
#include "ui/string_lookup.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace stashfolio::app {

class HealthReportDialog final : public QDialog {
public:
    static constexpr std::uint32_t kTitle = 25492;
    static constexpr std::uint32_t kExpiringTab = 25493;
    static constexpr std::uint32_t kWeakTab = 25494;
    static constexpr std::uint32_t kReusedTab = 25495;
    static constexpr std::uint32_t kBreachedTab = 25496;
    static constexpr std::uint32_t kCategoryColumn = 25497;
    static constexpr std::uint32_t kCardColumn = 25498;
    static constexpr std::uint32_t kFieldColumn = 25499;
    static constexpr std::uint32_t kFindingColumn = 25500;
    static constexpr std::uint32_t kExpired = 25501;
    static constexpr std::uint32_t kExpires = 25502;
    static constexpr std::uint32_t kUnreadableDate = 25503;
    static constexpr std::uint32_t kFirstPinReason = 25504;       // repeated, in a row, a year
    static constexpr std::uint32_t kFirstPasswordReason = 25507;  // common word ... too short
    static constexpr std::uint32_t kSharedBy = 25515;
    static constexpr std::uint32_t kTimesSeen = 25516;
    static constexpr std::uint32_t kSummary = 25517;
    static constexpr std::uint32_t kNotChecked = 25485;
    static constexpr std::uint32_t kCheckButton = 25486;
    static constexpr std::uint32_t kListRefused = 25487;
    static constexpr std::uint32_t kCheckedAgainst = 25488;
    static constexpr std::uint32_t kCloseButton = 51804;
    static constexpr std::uint32_t kFirstListName = 25557;  // one per tab, in the tabs' order
    static constexpr std::uint32_t kTabsName = 25561;

    enum Tab { kExpiringPage, kWeakPage, kReusedPage, kBreachedPage, kPages };

    struct Actions {
        std::function<void(std::uint32_t cardId)> goToCard;
        // Check against a list…: the user picks a list and the report is made anew.
        std::function<void()> checkBreaches;
    };

    HealthReportDialog(ui::StringLookup strings, Actions actions, QWidget* owner);
    void setActions(Actions actions) { actions_ = std::move(actions); }

    // Shows these findings, replacing what was shown; breachList names the list checked.
    void show(const health::HealthFindings& findings, const QString& breachList);

    QTabWidget* tabs() const { return tabs_; }
    QTreeWidget* list(Tab tab) const { return lists_[tab]; }
    QLabel* summary() const { return summary_; }
    QLabel* breachState() const { return breachState_; }
    QPushButton* checkButton() const { return check_; }

private:
    QString text(std::uint32_t id) const;
    QString format(std::uint32_t id, const std::vector<store::MessageArg>& args) const;
    QTreeWidget* makeList();
    QTreeWidgetItem* addRow(QTreeWidget& list, const health::HealthFindings& findings, std::size_t card,
                            const forms::FormField& field, const QString& finding);
    QString expiryText(const health::ExpiryFinding& finding) const;
    QString weakText(const health::WeakFinding& finding) const;
    void fillExpiring(const health::HealthFindings& findings);
    void fillWeak(const health::HealthFindings& findings);
    void fillReused(const health::HealthFindings& findings);
    void fillBreached(const health::HealthFindings& findings, const QString& breachList);
    void rowActivated(QTreeWidgetItem* item);

    ui::StringLookup strings_;
    Actions actions_;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* lists_[kPages] = {};
    QLabel* breachState_ = nullptr;
    QPushButton* check_ = nullptr;
    QLabel* summary_ = nullptr;
};

}  // namespace stashfolio::app
