#pragma once
// The KeePass 2 XML reader behind readForeignExport.

#include <QIODevice>

#include "cli/foreign_entries.h"
#include "cli/status.h"

namespace stashfolio::cli {

Result<ForeignExportEnd> readKeePassXml(QIODevice& device, const std::string& path, const ForeignExportHandler& handler);

}  // namespace stashfolio::cli
