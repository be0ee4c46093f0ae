/*
 * Passes paths to openDocument with an opener that records each address, and compares both the
 * results and the addresses handed over. A last call checks what is returned when the opener
 * declines.
 */
#include "interchange/document_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/temp_folder.h"

namespace stashfolio::interchange {
namespace {

TEST(DocumentViewer, HandsAnExistingFileToTheDesktopAsAFileUrl) {
    testing::TempFolder folder;
    const QString guide = QString::fromStdString(folder.file("guide.pdf"));
    std::ofstream(guide.toStdString()) << "%PDF";
    std::vector<QUrl> opened;
    bool accepts = true;
    // Holds accepts by reference, so changing the variable later changes the answer of this same
    // opener.
    const UrlOpener opener = [&](const QUrl& url) {
        opened.push_back(url);
        return accepts;
    };
    struct Case {
        QString path;
        DocumentResult result;
    };
    const std::vector<Case> cases = {
        {guide, DocumentResult::Opened},
        {"\"" + guide + "\"", DocumentResult::Opened},  // a quoted setting names the same file
        {"", DocumentResult::Missing},
        {QString::fromStdString(folder.file("missing.pdf")), DocumentResult::Missing},
        {QString::fromStdString(folder.path().string()), DocumentResult::Missing},  // a folder
    };
    for (const auto& c : cases) EXPECT_EQ(openDocument(opener, c.path), c.result) << c.path.toStdString();
    // Of the five paths only the plain and the quoted guide reach the opener; a missing one is
    // turned away before it.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(guide));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(guide));

    // The file still exists, so the result must be NotOpened and not Missing.
    accepts = false;
    EXPECT_EQ(openTextFile(opener, guide), DocumentResult::NotOpened);
}

}  // namespace
}  // namespace stashfolio::interchange
