#pragma once

#include <QCommandLineOption>

class QCommandLineParser;

namespace tv {
class IUserInterface;
} // namespace tv

namespace tv::gui {

class IPasswordStore;
class TMainWindow;

// Pictures of the window, a tab or a dialog, for the documentation and for
// comparing two builds: --screenshot FILE saves one after start-up and quits.
class TScreenshotHarness
{
public:
    // Adds the options to the parser.
    explicit TScreenshotHarness(QCommandLineParser& parser);

    // After start-up; false when no picture was asked for. Shows what is to be
    // pictured, saves it a moment later and closes the window.
    bool shoot(TMainWindow& window, IUserInterface& ui, IPasswordStore* passwords);
    // Before start-up: "--screenshot-dialog screen" pictures the whole screen
    // a moment after the start, whatever dialog is up then (a first start
    // waits in its name dialog), and ends the program at once.
    void shootScreenSoon();

private:
    QCommandLineParser& m_parser;
    QCommandLineOption m_file;
    QCommandLineOption m_size;
    QCommandLineOption m_tab;
    QCommandLineOption m_dialog;
};

} // namespace tv::gui
