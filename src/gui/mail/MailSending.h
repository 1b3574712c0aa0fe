#pragma once

#include "mail/SmtpSendRun.h"

namespace tv::gui {

class TMainWindow;

// The request for the window's database and mail account: the password from
// the desktop keyring where it is kept there, and the certificates named by
// TALLYVANE_SMTP_CACERT (a PEM file) for servers with a private authority.
TSendRequest sendRequestFor(TMainWindow& window);

// "Send Queued Messages": shows the Outgoing Box and sends every queued mail
// with the progress window; the transfer runs off the window's thread.
void SendMailExecute(TMainWindow& window);

// The mail page calls this once after each queue run: when the author has
// switched on sending after queueing and the mail server answers on its port,
// the queued mails go out at once; otherwise nothing happens and nothing is
// said.
void sendQueuedMailsAfterQueueing(TMainWindow& window);

} // namespace tv::gui
