#pragma once

namespace tv::gui {

class TMainWindow;

// The commands of the "General" category that belong to no tab: undo, the
// backup copies, the settings, the download-time calculator and the help.
void UndoExecute(TMainWindow& window);
void OpenDatabaseCopyExecute(TMainWindow& window);
void SaveDatabaseCopyExecute(TMainWindow& window);
void SettingsExecute(TMainWindow& window);
void CalculateDownloadTimeExecute(TMainWindow& window);
void ShowHelpExecute(TMainWindow& window);
void AboutExecute(TMainWindow& window);

} // namespace tv::gui
