#pragma once

#include <string>

namespace tv {

enum class TIcon
{
    None,
    Information,
    Warning,
    Error,
    Question
};

enum TButtons : unsigned
{
    kButtonOk = 1,
    kButtonCancel = 2,
    kButtonYes = 4,
    kButtonNo = 8
};

enum class TAnswer
{
    Ok,
    Cancel,
    Yes,
    No
};

// How the libraries talk to the user. The GUI shows Qt dialogs; the CLI prints
// to stderr; tests script the answers. Texts are UTF-8.
class IUserInterface
{
public:
    virtual ~IUserInterface() = default;
    virtual void showMessage(const std::string& title, const std::string& text, TIcon icon) = 0;
    virtual TAnswer ask(const std::string& title, const std::string& text, TIcon icon, unsigned buttons) = 0;
};

// Progress of long work: the status bar text, the progress window's label and
// gauge, its Cancel button, and a chance to let the window repaint.
class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void setStatusText(const std::string& /*text*/) {}
    virtual std::string statusText() const { return {}; }
    virtual void begin(bool /*cancellable*/) {}
    virtual void setCaption(const std::string& /*text*/) {}
    virtual void setLabel(const std::string& /*text*/) {}
    virtual void setGaugeVisible(bool /*visible*/) {}
    virtual void setGauge(long long /*position*/, long long /*maximum*/) {}
    virtual bool cancelled() const { return false; }
    virtual void end() {}
    virtual void processEvents() {}
};

// Says nothing and answers No/Cancel: for scratch work and tools without a user.
class TSilentUserInterface : public IUserInterface
{
public:
    void showMessage(const std::string&, const std::string&, TIcon) override {}
    TAnswer ask(const std::string&, const std::string&, TIcon, unsigned buttons) override
    {
        return (buttons & kButtonNo) ? TAnswer::No : TAnswer::Cancel;
    }
};

} // namespace tv
