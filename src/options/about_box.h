#pragma once
// The about box (dialog 562): the program's name, version and copyright, with links to its
// web site and support address and a button that looks for updates on the web site.

#include <QWidget>

#include <memory>

#include "ui/modal_dialog.h"

namespace stashfolio::ui {
class ResourceLibrary;
}
namespace stashfolio::interchange {
class ExternalViewers;
}

namespace stashfolio::options {

class AboutBox {
public:
    static constexpr int kDialogId = 562;
    static constexpr int kCaption = 203;
    static constexpr int kProductControl = 1006;  // shows its text, a blank and that of 1007
    static constexpr int kProductSuffixControl = 1007;
    static constexpr int kCopyrightControl = 1072;
    static constexpr int kCopyright = 25018;
    static constexpr int kDescriptionControl = 1000;
    static constexpr int kDescription = 112;
    static constexpr int kVersionControl = 1076;
    static constexpr const char* kVersion = "v3.6";
    static constexpr int kWebLink = 1057;
    static constexpr int kWebAddress = 25025;
    static constexpr int kEmailLink = 1058;
    static constexpr int kEmailAddress = 25017;
    static constexpr int kUpdatesButton = 1079;
    static constexpr int kUpdatesAddress = 25027;

    // The box filled in, not yet shown; null when the layout is missing or lacks a control.
    // library and viewers must outlive it.
    static std::unique_ptr<AboutBox> create(const ui::ResourceLibrary& library,
                                            const interchange::ExternalViewers& viewers,
                                            QWidget* owner);
    ~AboutBox();
    AboutBox(const AboutBox&) = delete;
    AboutBox& operator=(const AboutBox&) = delete;

    QDialog& dialog() const { return *dialog_; }
    // Shows the box until OK, Cancel or Escape closes it.
    void exec(const ui::DialogOpenHook& onOpen = {});

private:
    explicit AboutBox(std::unique_ptr<QDialog> dialog);

    std::unique_ptr<QDialog> dialog_;
};

}  // namespace stashfolio::options
