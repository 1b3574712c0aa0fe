#pragma once

namespace tv::gui {

class TMainWindow;

// The customer exchange commands: the delimited import into the current
// application, the delimited customer export and the mailing list export.
void ImportFromOtherDatabaseExecute(TMainWindow& window);
void ExportCustomersExecute(TMainWindow& window);
void ExportMailingListExecute(TMainWindow& window);

} // namespace tv::gui
