#pragma once

#include <QWidget>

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

// The "Application Info" tab: the current application's details. It edits the
// record only through fill() and store(); nothing is written while typing.
class TApplicationTab : public QWidget
{
    Q_OBJECT
public:
    explicit TApplicationTab(IUserInterface& ui, QWidget* parent = nullptr);

    void fill(const TSharewareApp* app);
    void store(TSharewareApp* app) const;
    // When the tab is shown: a status must be chosen, the short description has focus.
    void prepareShow();

    QToolBar* toolBar() const { return m_toolBar; }
    QLabel* nameLabel() const { return m_name; }
    QLineEdit* versionEdit() const { return m_version; }
    QLineEdit* downloadSizeEdit() const { return m_downloadSize; }
    QLineEdit* keyGeneratorEdit() const { return m_keyGenerator; }
    QToolButton* keyGeneratorButton() const { return m_chooseKeyGenerator; }

signals:
    // The version field was entered: the version history takes over.
    void versionFieldEntered();
    // The button beside "Keygenerator DLL:": the window chooses the library.
    void keyGeneratorButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* line(const char* name, int helpContext = 2400);
    QPlainTextEdit* memo(const char* name);
    void integerField(QLineEdit* edit, bool wide);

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
