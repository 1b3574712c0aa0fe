#pragma once

#include "cli/Subcommand.h"

namespace tv::cli {

// "mail send DB [--host H] [--port P] [--tls starttls|ssl|none] [--login L]
// [--cacert FILE] [--max N] [--password-file FILE]": sends the outbox's queued
// mails with the author profile's account (options override it), saves the
// database and prints "sent: N skipped: S queued: Q". The password comes from
// TALLYVANE_SMTP_PASSWORD or the file, never from the command line.
void registerMailSendCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
