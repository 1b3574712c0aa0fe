#pragma once

#include "gui/app/Page.h"

class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace tv {
class IMacroSkipDialog;
class TKunde;
class TStationery;
} // namespace tv

namespace tv::gui {

class TEditStationeryForm;
class TMakroSkipForm;
class TOutboxView;
class TStationeryEditor;
class TStationeryMacros;

// The "EMail Stationeries" tab: the stationery list and its editing panel
// ("Write New Mails"), queueing, and the "Outgoing Box". The panel's changes
// serve the next queue run only; the stationery dialog changes a stationery.
class TMailPage : public TPage
{
    Q_OBJECT
public:
    explicit TMailPage(TMainWindow& window);
    ~TMailPage() override;

    QString caption() const override;
    void refresh(TChange change) override;
    void releaseRecords() override;
    void tabChanged(bool active) override;

    // The commands' states.
    bool hasStationeries() const;
    bool canDeleteMessage() const;
    bool canSendEMail() const;
    bool canDownloadStationeries() const { return false; }

    // The commands.
    void AddStationeryExecute();
    void EditStationeryExecute();
    void DeleteStationeryExecute();
    void QueueMailExecute();
    void LoadStationeryExecute();
    void SaveStationeryExecute();
    void DownloadStationeryExecute();
    void DeleteMessageExecute();
    void EMailSendExecute();

    // The selected stationery, none while the list is empty.
    TStationery* selectedStationery() const;
    // Selects the stationery at this position and shows it in the panel.
    void selectStationery(int index);
    // Shows the outbox anew (after queueing, deleting and sending).
    void refreshOutbox();
    // The values a queue run would use now: the panel's over the stored ones.
    TStationery panelValues() const;

    // For tests and the window's helpers.
    QTabWidget* subTabs() const { return m_subTabs; }
    QWidget* writePage() const { return m_writePage; }
    QListWidget* stationeryList() const { return m_list; }
    QPlainTextEdit* excludedAddresses() const { return m_excluded; }
    TStationeryEditor* panel() const { return m_panel; }
    TOutboxView* outboxView() const { return m_outbox; }
    TStationeryMacros* macroPalette() const { return m_palette; }
    TMakroSkipForm* skipForm() const { return m_skipForm; }
    // The stationery dialog, made on first use.
    TEditStationeryForm& stationeryForm();
    // Tests answer the macro question from a script; none: the dialog.
    void setSkipDialog(IMacroSkipDialog* dialog) { m_skipOverride = dialog; }
    // The first-change hint shows at most once a run; tests mark it shown.
    static void setHintShown(bool shown);

private:
    void fillList();
    void showSelected();
    void showWritePage();
    void panelChanged();
    void updateScopeText();
    // Runs the queue with the panel's values; true when a message was queued.
    bool queueCurrent(TKunde* customer);

    QTabWidget* m_subTabs;
    QWidget* m_writePage;
    QListWidget* m_list;
    QPlainTextEdit* m_excluded;
    TStationeryMacros* m_palette;
    TStationeryEditor* m_panel;
    TOutboxView* m_outbox;
    TMakroSkipForm* m_skipForm;
    TEditStationeryForm* m_form = nullptr;
    IMacroSkipDialog* m_skipOverride = nullptr;
    bool m_filling = false;
};

} // namespace tv::gui
