#pragma once
// The code of src/ui is in namespace stashfolio::ui.
// The resource library, libstashfolioprores.so: the string table, the dialog layouts, the
// menus and the pictures of the program, all known by numeric id. The program loads it once
// at start-up and cannot run without it; the application object owns the one instance and
// hands it to whoever shows text or dialogs.
//
// Dialogs are Qt Designer files in the library's Qt resources, ":/dialogs/<id>.ui". Every
// control that code works with carries its id as object name "c<id>" (OK is "c1", Cancel
// "c2"), so code and tests find it with control<W>(dialog, id). A widget of a layout may
// carry a dynamic integer property "textId": when the dialog is loaded, that string of the
// table becomes the dialog's title, or the text of a button, label or line edit, or the
// title of a group box.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "platform/resource_strings.h"


namespace stashfolio::ui {

using platform::kResourceLibraryFileName;

class ResourceLibrary {
public:
    // Loads the library from the program's own folder, then from the installed layout's
    // lib/stashfolio folder beside it, then by name from the system's library path. Null when
    // none of them gives a usable library.
    static std::unique_ptr<ResourceLibrary> load();
    // Tries the given paths or names in order; the first usable library wins.
    static std::unique_ptr<ResourceLibrary> loadFrom(const QStringList& candidates);

    // The library stays mapped after this object goes: widgets and icons made from its
    // resources may still refer to its data. Its string table is read through the platform's
    // loader, the one the command-line tool uses too.
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    // The string of an id, or an empty string when the table has none. The three loaders
    // differ only in the role of the text: message-box texts, other texts (status bar,
    // window and control texts) and captions. Each call returns its own QString, so a caller
    // may hold any number of texts from any loader at once.
    QString messageText(std::uint32_t id) const { return string(id); }
    QString windowText(std::uint32_t id) const { return string(id); }
    QString captionText(std::uint32_t id) const { return string(id); }

    // Builds dialog layout id, its texts filled in from the string table. Null when the
    // library has no such layout. A parent given makes the dialog a window over it; the
    // pointer must then not outlive the parent.
    std::unique_ptr<QWidget> loadDialog(int id, QWidget* parent) const;

    // The path the library was loaded from.
    QString fileName() const;

private:
    explicit ResourceLibrary(std::unique_ptr<platform::ResourceStrings> strings);
    QString string(std::uint32_t id) const;
    void applyTextIds(QWidget& dialog) const;

    std::unique_ptr<platform::ResourceStrings> strings_;
};

// "c<id>", the object name of the control with that id.
QString controlName(int id);

// The control with that id in a dialog, or null when it has none of that type.
template <typename W>
W* control(QWidget* dialog, int id) {
    return dialog ? dialog->findChild<W*>(controlName(id)) : nullptr;
}

// The box shown when the resource library is missing. Its texts cannot come from the
// library, so they are fixed here.
QString missingResourceLibraryText();
QString missingResourceLibraryCaption();

}  // namespace stashfolio::ui
