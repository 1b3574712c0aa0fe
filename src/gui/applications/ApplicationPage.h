#pragma once

#include "gui/app/Page.h"

#include <optional>
#include <string>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace tv {
class IUserInterface;
class TSharewareApp;
} // namespace tv

namespace tv::gui {

class TNewStationery;

// The "Application Info" tab: the current application's details and the
// application commands. It edits the record only through fill() and store();
// nothing is written while typing.
class TApplicationPage : public TPage
{
    Q_OBJECT
public:
    explicit TApplicationPage(TMainWindow& window);

    QString caption() const override;
    void refresh(TChange change) override;
    void storeEdits() override;
    void tabChanged(bool active) override;

    void fill(const TSharewareApp* app);
    void store(TSharewareApp* app) const;
    // When the tab is shown: a status must be chosen, the short description has focus.
    void prepareShow();
    // The version field shows the current version of the history.
    void showCurrentVersion();

    // Asks for the name of a new application and adds it as the current one;
    // false when cancelled. The autosave waits while the dialog is open.
    // `cancelEndsProgram`: offer Cancel even for the first application.
    bool AddApplicationByDialog(bool cancelEndsProgram = false);

    // The commands' state: an application is current.
    bool hasCurrentApplication() const;
    void AddApplicationExecute();
    void EditAppNameExecute();
    void DeleteApplicationExecute();
    void GenerateRegKeyExecute();
    // The button beside "Keygenerator DLL:".
    void chooseKeyGenerator();

    QToolBar* toolBar() const { return m_toolBar; }
    QLabel* nameLabel() const { return m_name; }
    QLineEdit* versionEdit() const { return m_version; }
    QLineEdit* downloadSizeEdit() const { return m_downloadSize; }
    QLineEdit* keyGeneratorEdit() const { return m_keyGenerator; }
    QToolButton* keyGeneratorButton() const { return m_chooseKeyGenerator; }
    QComboBox* statusCombo() const { return m_status; }
    QLineEdit* platformsEdit() const { return m_platforms; }
    QLineEdit* shortDescriptionEdit() const { return m_shortDescription; }
    QPlainTextEdit* longDescriptionMemo() const { return m_longDescription; }
    QSpinBox* usDollarsEdit() const { return m_usDollars; }
    QSpinBox* usCentsEdit() const { return m_usCents; }
    QSpinBox* eurosEdit() const { return m_euros; }
    QSpinBox* euroCentsEdit() const { return m_euroCents; }

signals:
    // The version field was entered: the version history takes over.
    void versionFieldEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* line(const char* name, THelpContext help = THelpContext::ApplicationTab);
    QPlainTextEdit* memo(const char* name);
    void integerField(QLineEdit* edit, const char* field, bool wide);
    // The name dialog until it is cancelled or gives a name the rule accepts.
    std::optional<std::string> askName(TNewStationery& dialog, const TSharewareApp* renamed);

    IUserInterface& m_ui;
    QToolBar* m_toolBar;
    QLabel* m_name;
    QLineEdit* m_version;
    QLineEdit* m_keyGenerator;
    QToolButton* m_chooseKeyGenerator;
    QComboBox* m_status;
    QLineEdit* m_platforms;
    QLineEdit* m_shortDescription;
    QPlainTextEdit* m_longDescription;
    QPlainTextEdit* m_restrictions;
    QLineEdit* m_homepage;
    QPlainTextEdit* m_downloadLinks;
    QLineEdit* m_padFile;
    QLineEdit* m_screenshot;
    QLineEdit* m_icon;
    QLineEdit* m_supportEmail;
    QDateEdit* m_releaseDate;
    QLineEdit* m_requirements;
    QLineEdit* m_downloadSize;
    QLineEdit* m_installedSize;
    QDateEdit* m_expirationDate;
    QLineEdit* m_evaluationPeriod;
    QSpinBox* m_usDollars;
    QSpinBox* m_usCents;
    QSpinBox* m_euros;
    QSpinBox* m_euroCents;
    QPlainTextEdit* m_registrationInfo;
};

} // namespace tv::gui
