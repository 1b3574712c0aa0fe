#pragma once

#include <string>

namespace tv {

// Whether a TCP connection to the mail server's port opens within
// `timeoutMs`: the test for "the mail server can be reached" before sending
// automatically. (An ICMP echo needs privileges, is often filtered, and says
// nothing about the mail port.)
bool CanReachServer(const std::string& host, int port, int timeoutMs);

} // namespace tv
