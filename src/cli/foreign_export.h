#pragma once
// Records exported by another password manager, read into plain entries: a KeePass 2 XML
// file and the comma-separated export with its header line ("Group","Title","Username",...).
// The XML is read with Qt's stream reader; a document type declaration (the only way to
// declare entities), entity references, a text above kMaxTextBytes and elements nested
// deeper than kMaxDepth are refused, as no export has them.

#include <string>

#include "cli/foreign_entries.h"
#include "cli/status.h"

namespace stashfolio::cli {

// Reads the export from its start to its end, handing each group and entry to handler as it
// comes, so that no more than one entry is held. A failure names what is wrong and, for XML,
// the line; it may come after entries were handed on.
Result<ForeignExportEnd> readForeignExport(const std::string& path, const ForeignExportHandler& handler);

}  // namespace stashfolio::cli
